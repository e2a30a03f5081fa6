// The configuration files' XML dialect: writer output, reading it back,
// the declaration check and damaged input.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "support/xml/xml_reader.h"
#include "support/xml/xml_writer.h"
#include "tests/config/config_test_util.h"

namespace {

// The number given to write_tag() and end_tag() sets the layout: 1 puts the children on lines of
// their own, indented two spaces per level, while 0 keeps value and closing tag on the opening
// tag's line. The double quote in the value stays unescaped; only the angle brackets and the
// ampersand are replaced.
TEST(XmlWriter, WritesTheDialectLineByLine) {
  log_capture log(1);
  pelk_xml_string_writer w;
  w.write_header();
  w.write_tag("root", 1, nullptr);
  w.write_tag("value", 0, nullptr);
  w.write_string("a<b&c>d\"e");
  w.end_tag("value", 0);
  w.write_tag("group", 1, "kind=\"x\"");
  w.write_empty_tag("leaf", "n=\"1\"");
  w.end_tag("group", 1);
  w.end_tag("root", 1);
  EXPECT_EQ(w.text(),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
            "<root>\n"
            "  <value>a&lt;b&amp;c&gt;d\"e</value>\n"
            "  <group kind=\"x\">\n"
            "    <leaf n=\"1\" />\n"
            "  </group>\n"
            "</root>\n");
  EXPECT_EQ(w.depth(), 0);
}

TEST(XmlWriter, MisuseWritesPlaceholdersAndLogs) {
  log_capture log(3);
  pelk_xml_string_writer w;
  w.write_tag("outer", 1, nullptr);
  // The closing tag is written from the writer's own stack, so the output says </outer> and the
  // stack is empty for the next call.
  w.end_tag("other", 1);  // wrong name: the open tag is closed anyway
  w.end_tag("outer", 0);  // nothing open
  // The two null calls add nothing to the text; they show up in the log alone.
  w.write_tag(nullptr, 0, nullptr);
  w.write_string(nullptr);
  EXPECT_EQ(w.text(), "<outer>\n</outer>\n</_BOGUS_ENDING_TAG_>\n");
  EXPECT_TRUE(log.contains("Warning in pelk_xml_writer::end_tag(), tried to close wrong tag."));
  EXPECT_TRUE(log.contains("Error in pelk_xml_writer::end_tag(), tag stack empty."));
  EXPECT_TRUE(log.contains("Error in pelk_xml_writer::write_tag(), NULL tag."));
  EXPECT_TRUE(log.contains("Error in pelk_xml_writer::write_string(), NULL data."));
}

TEST(XmlWriter, CdataIsHexWith32BytesPerLine) {
  pelk_xml_string_writer w;
  const unsigned char three[] = {0x00, 0xAB, 0xFF};
  w.write_cdata(three, 3);
  EXPECT_EQ(w.text(), "<![CDATA[\n00abff\n]]>\n");

  pelk_xml_string_writer w2;
  // Exactly one full line: 32 bytes give 64 hex digits, and no empty line may follow before the
  // closing brackets.
  unsigned char bytes[32];
  for (int i = 0; i < 32; i++) bytes[i] = (unsigned char)i;
  w2.write_cdata(bytes, 32);
  EXPECT_EQ(w2.text(),
            "<![CDATA[\n000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f\n]]>\n");
}

TEST(XmlReader, ReadsBackWhatTheWriterWrote) {
  pelk_xml_string_writer w;
  w.write_tag("root", 1, nullptr);
  w.write_tag("text", 0, nullptr);
  w.write_string("a<b&c");
  w.end_tag("text", 0);
  w.write_tag("number", 0, nullptr);
  w.write_string("-42");
  w.end_tag("number", 0);
  w.write_tag("blob", 1, nullptr);
  unsigned char bytes[70];
  // The cast keeps the product modulo 256. As 37 is odd, the 70 values all differ, so a lost or
  // swapped byte shows up. At 32 bytes per line the block spans three lines: 32, 32 and 6.
  for (int i = 0; i < 70; i++) bytes[i] = (unsigned char)(i * 37);
  w.write_cdata(bytes, 70);
  w.end_tag("blob", 1);
  w.write_tag("ignored", 1, nullptr);
  w.write_tag("deep", 0, nullptr);
  w.write_string("x");
  w.end_tag("deep", 0);
  w.end_tag("ignored", 1);
  w.end_tag("root", 1);

  const std::string& doc = w.text();
  pelk_xml_memory_reader r(doc.data(), doc.size());
  char tag[100], text[100];
  ASSERT_EQ(r.read_tag(tag, sizeof(tag)), 1);
  EXPECT_STREQ(tag, "root");
  ASSERT_EQ(r.read_tag(tag, sizeof(tag)), 1);
  EXPECT_STREQ(tag, "text");
  // Reading a value also consumes its closing tag, which is why the following read_tag() returns
  // the next opening tag and not </text>.
  ASSERT_EQ(r.read_data(text, sizeof(text)), 1);
  EXPECT_STREQ(text, "a<b&c");
  ASSERT_EQ(r.read_tag(tag, sizeof(tag)), 1);
  int n = 0;
  ASSERT_EQ(r.read_data(&n), 1);
  EXPECT_EQ(n, -42);
  ASSERT_EQ(r.read_tag(tag, sizeof(tag)), 1);
  EXPECT_STREQ(tag, "blob");
  unsigned char back[100];
  // The result is the number of bytes decoded, not a success flag. As with read_data(), the
  // closing tag is consumed too.
  ASSERT_EQ(r.read_cdata(back, sizeof(back)), 70);
  EXPECT_EQ(memcmp(back, bytes, 70), 0);
  ASSERT_EQ(r.read_tag(tag, sizeof(tag)), 1);
  EXPECT_STREQ(tag, "ignored");
  // Skips the rest of the innermost open element, nested elements included: "deep" and its value
  // go by unread, and the depth falls back to 1, for root.
  r.skip_data();
  EXPECT_EQ(r.open_depth(), 1);
  // A result of 0 stands for a closing tag as well as for the end of input. Here the depth drops
  // from 1 to 0; the second 0 below leaves it unchanged, and at_end() tells the two apart.
  EXPECT_EQ(r.read_tag(tag, sizeof(tag)), 0);  // </root>
  EXPECT_EQ(r.open_depth(), 0);
  EXPECT_EQ(r.read_tag(tag, sizeof(tag)), 0);
  EXPECT_TRUE(r.at_end());
}

TEST(XmlReader, CdataOfThreeBytes) {
  const std::string doc = "<b>\n<![CDATA[\n00abff\n]]>\n</b>\n";
  pelk_xml_memory_reader r(doc.data(), doc.size());
  char tag[10];
  ASSERT_EQ(r.read_tag(tag, sizeof(tag)), 1);
  // The buffer must also have room to check the 8-byte block header.
  unsigned char back[16];
  ASSERT_EQ(r.read_cdata(back, sizeof(back)), 3);
  EXPECT_EQ(back[0], 0x00);
  EXPECT_EQ(back[1], 0xAB);
  EXPECT_EQ(back[2], 0xFF);
}

// Values the reader cannot, or only partly, take back.
TEST(XmlReader, DamagedValues) {
  // A null value or log means that column is not checked. A tab or a byte outside ASCII refuses
  // the whole value, whereas a stray '>' keeps what came before it. In the fourth row &amp;lt;
  // becomes &lt; and stays so, because the text is decoded in a single pass.
  struct row {
    const char* doc;
    int result;
    const char* value;
    const char* log;
  } rows[] = {
      {"<v>a\tb</v>", 0, nullptr, nullptr},
      {"<v>caf\xe9</v>", 0, nullptr, nullptr},
      {"<v>say &quot;hi&quot;</v>", 1, "say &quot;hi&quot;", "unknown '&' conversion found?"},
      {"<v>a&lt;&gt;&amp;&amp;lt;</v>", 1, "a<>&&lt;", nullptr},
      {"<v>a>b</v>", 1, "a", "got second closing bracket?"},
      {"<v>unterminated", 0, nullptr, "got EOF before trailing bracket."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.doc);
    log_capture log(3);
    std::string doc = row.doc;
    pelk_xml_memory_reader r(doc.data(), doc.size());
    char tag[10], value[100];
    ASSERT_EQ(r.read_tag(tag, sizeof(tag)), 1);
    EXPECT_EQ(r.read_data(value, sizeof(value)), row.result);
    if (row.value) {
      EXPECT_STREQ(value, row.value);
    }
    if (row.log) {
      EXPECT_TRUE(log.contains(row.log)) << log.text();
    }
  }
}

TEST(XmlReader, RefusedValueDoesNotDerailTheNextElement) {
  std::string doc = "<r><a>x\ty</a><b>2</b></r><c>";
  pelk_xml_memory_reader r(doc.data(), doc.size());
  char tag[10], value[10];
  ASSERT_EQ(r.read_tag(tag, sizeof(tag)), 1);
  ASSERT_EQ(r.read_tag(tag, sizeof(tag)), 1);
  EXPECT_EQ(r.read_data(value, sizeof(value)), 0);
  // After a refusal the reader still stands inside <a>. This call moves past </a>, leaving only r
  // open, so the next tag read is b. Without it the rest of the refused value would still be
  // ahead.
  EXPECT_EQ(r.finish_refused_data(), 1);
  EXPECT_EQ(r.open_depth(), 1);
  ASSERT_EQ(r.read_tag(tag, sizeof(tag)), 1);
  EXPECT_STREQ(tag, "b");
  int n = 0;
  EXPECT_EQ(r.read_data(&n), 1);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(r.read_tag(tag, sizeof(tag)), 0);
  EXPECT_EQ(r.open_depth(), 0);
  ASSERT_EQ(r.read_tag(tag, sizeof(tag)), 1);
  EXPECT_STREQ(tag, "c");
}

TEST(XmlReader, NumbersAndLongValues) {
  log_capture log(3);
  std::string doc = "<n>12abc</n><n>x1</n><n>+</n><s>0123456789</s>";
  pelk_xml_memory_reader r(doc.data(), doc.size());
  char tag[10];
  int n = 7;
  ASSERT_EQ(r.read_tag(tag, sizeof(tag)), 1);
  // Leading digits are enough: "12abc" gives 12, and the remainder is dropped along with the
  // closing tag.
  EXPECT_EQ(r.read_data(&n), 1);
  EXPECT_EQ(n, 12);
  ASSERT_EQ(r.read_tag(tag, sizeof(tag)), 1);
  // Reset to a value the input does not contain, to show that a refused number leaves the caller's
  // variable untouched.
  n = 7;
  EXPECT_EQ(r.read_data(&n), 0);
  EXPECT_EQ(n, 7);
  EXPECT_TRUE(log.contains("Warning in pelk_xml_reader::read_data(int) - got non-number'x1'."));
  ASSERT_EQ(r.read_tag(tag, sizeof(tag)), 1);
  // A lone sign is accepted as a number. n still held 7, so the 0 was written by this call.
  EXPECT_EQ(r.read_data(&n), 1);
  EXPECT_EQ(n, 0);
  // A value longer than the buffer is cut, the rest dropped.
  ASSERT_EQ(r.read_tag(tag, sizeof(tag)), 1);
  char small[5];
  // Five bytes hold four characters and the terminator, so "0123" is kept. The result is still 1,
  // and the depth of 0 shows that the closing tag was consumed despite the cut.
  EXPECT_EQ(r.read_data(small, sizeof(small)), 1);
  EXPECT_STREQ(small, "0123");
  EXPECT_EQ(r.open_depth(), 0);
}

// The read limit counts the characters of a value, not its escaped form:
// 999 '&' are written as 4995 bytes and still read back whole.
TEST(XmlReader, LimitCountsDecodedCharacters) {
  log_capture log(2);
  // The buffer below has 1000 bytes, room for 999 characters. The second value has 1000, so its
  // final '>' is lost; the third keeps 999 of its 1200, although the escaped text is four times as
  // long.
  struct row {
    std::string value;
    std::string read;
  } rows[] = {
      {std::string(999, '&'), std::string(999, '&')},
      {std::string(998, 'x') + "<>", std::string(998, 'x') + "<"},
      {std::string(1200, '>'), std::string(999, '>')},
  };
  for (const auto& row : rows) {
    pelk_xml_string_writer w;
    w.write_tag("v", 0, nullptr);
    w.write_string(row.value.c_str());
    w.end_tag("v", 0);
    // A following element shows that the dropped part of a long value was read past and not left
    // to be taken for markup.
    w.write_tag("next", 0, nullptr);
    w.end_tag("next", 0);
    pelk_xml_memory_reader r(w.text().data(), w.text().size());
    char tag[20], value[1000];
    ASSERT_EQ(r.read_tag(tag, sizeof(tag)), 1);
    ASSERT_EQ(r.read_data(value, sizeof(value)), 1);
    EXPECT_EQ(std::string(value), row.read);
    EXPECT_EQ(r.open_depth(), 0);
    ASSERT_EQ(r.read_tag(tag, sizeof(tag)), 1);
    EXPECT_STREQ(tag, "next");
  }
  // A cut in the middle of an escape such as &gt; would leave a fragment and raise this warning,
  // so its absence shows that escapes are counted whole.
  EXPECT_FALSE(log.contains("unknown '&' conversion"));
}

TEST(XmlReader, UnknownEntitiesAreKeptAsTheyAre) {
  log_capture log(2);
  // An '&' that starts no known escape is kept, and decoding resumes at the very next character:
  // in "&&lt;" the first '&' stays and the rest still becomes '<'. "a&" and "&l" check that an
  // escape broken off by the end of the text is kept as well.
  struct row {
    const char* escaped;
    const char* read;
  } rows[] = {
      {"&quot;", "&quot;"}, {"&&lt;", "&<"},      {"&am&amp;", "&am&"},
      {"a&", "a&"},         {"&amp;lt;", "&lt;"}, {"&l", "&l"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.escaped);
    std::string doc = std::string("<v>") + row.escaped + "</v>";
    pelk_xml_memory_reader r(doc.data(), doc.size());
    char tag[10], value[20];
    ASSERT_EQ(r.read_tag(tag, sizeof(tag)), 1);
    ASSERT_EQ(r.read_data(value, sizeof(value)), 1);
    EXPECT_STREQ(value, row.read);
    // compact_string() edits its argument in place, so it needs a writable copy. The longest row
    // has 8 characters. Its result must equal what read_data() gave for the same text.
    char copy[20];
    strcpy(copy, row.escaped);
    pelk_xml_reader::compact_string(copy);
    EXPECT_STREQ(copy, row.read);
  }
  EXPECT_TRUE(
      log.contains("Warning in pelk_xml_reader::compact_string(), unknown '&' conversion found?"));
}

TEST(XmlReader, SelfClosingTagIsAnOpeningTagEndingInSlash) {
  pelk_xml_string_writer w;
  w.write_empty_tag("leaf", nullptr);
  pelk_xml_memory_reader r(w.text().data(), w.text().size());
  char tag[20];
  ASSERT_EQ(r.read_tag(tag, sizeof(tag)), 1);
  // The slash stays part of the tag text, and the element counts as open although no closing tag
  // will follow. A caller must recognise the ending itself.
  EXPECT_STREQ(tag, "leaf /");
  EXPECT_EQ(r.open_depth(), 1);
}

TEST(XmlReader, ArgumentErrors) {
  log_capture log(3);
  // With empty input these calls could return 0 merely for lack of data, so the log lines below
  // are what prove that the arguments were checked.
  pelk_xml_memory_reader r("", 0);
  char buf[4];
  EXPECT_EQ(r.read_tag(nullptr, 4), 0);
  EXPECT_EQ(r.read_tag(buf, 0), 0);
  EXPECT_EQ(r.read_data(nullptr, 4), 0);
  EXPECT_EQ(r.read_data(buf, -1), 0);
  // With a single argument, nullptr selects the int overload, as the expected message for
  // read_data(int) confirms.
  EXPECT_EQ(r.read_data(nullptr), 0);
  EXPECT_EQ(r.read_cdata(nullptr, 4), 0);
  r.skip_data();
  for (const char* line :
       {"Error in pelk_xml_reader::read_tag(), NULL dest?",
        "Error in pelk_xml_reader::read_tag(), dest is too small?",
        "Error in pelk_xml_reader::read_data(char[]), NULL dest?",
        "Error in pelk_xml_reader::read_data(char[]), dest is too small?",
        "Error in pelk_xml_reader::read_data(int), NULL dest?",
        "Error in pelk_xml_reader::read_cdata(), NULL dest?",
        "Error in pelk_xml_reader::skip_data() - you must read at least the opening tag"}) {
    EXPECT_TRUE(log.contains(line)) << line;
  }
}

TEST(XmlReader, MismatchedClosingTagIsOnlyAWarning) {
  log_capture log(3);
  std::string doc = "<a><b>1</c></a>";
  pelk_xml_memory_reader r(doc.data(), doc.size());
  char tag[10], v[10];
  ASSERT_EQ(r.read_tag(tag, sizeof(tag)), 1);
  ASSERT_EQ(r.read_tag(tag, sizeof(tag)), 1);
  EXPECT_EQ(r.read_data(v, sizeof(v)), 1);
  EXPECT_TRUE(log.contains("popped tag 'c' did not match expected tag 'b'."));
  // The wrong closing tag still pops b, leaving a open. The reader does not search the stack for a
  // matching name.
  EXPECT_EQ(r.open_depth(), 1);
}

TEST(XmlHeader, DeclarationCheck) {
  const std::string prefix = "Warning in pelk_xml_reader::check_xml_header_string(), ";
  // The accepted rows show that case, extra spaces and the order of the two attributes do not
  // matter, and that the closing "?>" is not required. An unknown attribute fails the check even
  // when version and encoding are both present.
  struct row {
    const char* line;
    int ok;
    const char* warning;
  } rows[] = {
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", 1, nullptr},
      {"<?XML   encoding = \"x\"   version=\"\" ?>", 1, nullptr},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"", 1, nullptr},
      {"<system_config_list>", 0, "missing opening '<?xml' tag."},
      {"", 0, "missing opening '<?xml' tag."},
      {"<?xml ?>", 0, "didn't get either version or encoding."},
      {"<?xml encoding=\"a\"?>", 0, "didn't get version."},
      {"<?xml version=\"1.0\"?>", 0, "didn't get encoding."},
      {"<?xml version=\"1.0\" standalone=\"yes\" encoding=\"a\"?>", 0, "unknown tag found."},
      {"<?xml version \"1.0\" encoding=\"a\"?>", 0, "'version' tag found, but no version."},
      {"<?xml version=1.0 encoding=\"a\"?>", 0,
       "'version' tag found, but no opening version quote."},
      {"<?xml version=\"1.0", 0, "'version' tag found, but no closing version quote."},
      {"<?xml version=\"1\" encoding\"a\"?>", 0, "'encoding' tag found, but no encoding."},
      {"<?xml version=\"1\" encoding=a?>", 0,
       "'encoding' tag found, but no opening encoding quote."},
      {"<?xml version=\"1\" encoding=\"a?>", 0,
       "'encoding' tag found, but no closing encoding quote."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    log_capture log(2);
    EXPECT_EQ(pelk_xml_reader::check_xml_header_string(row.line), row.ok);
    if (row.warning) {
      EXPECT_TRUE(log.contains(prefix + row.warning)) << log.text();
    }
  }
}

// Random damage to a real document, and random bytes: every read step must
// end without a crash, a hang or unbounded growth.
TEST(XmlReaderFuzz, RandomInputNeverCrashes) {
  pelk_xml_string_writer w;
  w.write_tag("single_config", 1, nullptr);
  for (const char* key : {"name", "font", "font_size", "x"}) {
    w.write_tag(key, 0, nullptr);
    w.write_string("v<&>1");
    w.end_tag(key, 0);
  }
  unsigned char bytes[40] = {1, 2, 3};
  w.write_tag("blob", 1, nullptr);
  w.write_cdata(bytes, sizeof(bytes));
  w.end_tag("blob", 1);
  w.end_tag("single_config", 1);
  const std::string base = w.text();

  int saved = debug_level;
  debug_level = 0;
  library_log_set_enabled(0);
  // A fixed seed gives the same documents and the same calls on each run, so a failure can be
  // repeated.
  std::mt19937 rng(20261215);
  const char alphabet[] = "<>/&!?[]=\"ltgamp; \t\nCDATA0af";
  for (int iter = 0; iter < 3000; iter++) {
    std::string doc;
    // One document in four is built from scratch, alternating between arbitrary bytes (iter 0, 8,
    // 16) and characters of the dialect (iter 4, 12, 20). The others are the valid document with
    // one to eight edits, which get deeper into the reader.
    if (iter % 4 == 0) {
      size_t n = rng() % 300;
      for (size_t i = 0; i < n; i++)
        doc += (char)(iter % 8 == 0 ? rng() % 256 : alphabet[rng() % (sizeof(alphabet) - 1)]);
    } else {
      doc = base;
      int edits = 1 + (int)(rng() % 8);
      // Erasing can empty the document, and the modulo below needs a size above zero.
      for (int e = 0; e < edits && !doc.empty(); e++) {
        size_t at = rng() % doc.size();
        switch (rng() % 3) {
          case 0: doc[at] = alphabet[rng() % (sizeof(alphabet) - 1)]; break;
          // Up to five bytes go; erase() stops at the end of the string by itself, so a position
          // near the end is fine.
          case 1: doc.erase(at, 1 + rng() % 5); break;
          default: doc.insert(at, 1, (char)(rng() % 256)); break;
        }
      }
    }
    pelk_xml_memory_reader r(doc.data(), doc.size());
    // The buffers are small on purpose: the blob's 40 bytes do not fit into data, so the limits
    // are exercised too.
    char tag[64], value[16];
    unsigned char data[8];
    int number = 0;
    // Every call consumes input or stops; the bound is only a safety net.
    for (int step = 0; step < 2000 && !r.at_end(); step++) {
      switch (rng() % 5) {
        case 0: r.read_tag(tag, sizeof(tag)); break;
        case 1:
          // Follows the reader's calling rule: a refused value is finished before anything else is
          // read.
          if (!r.read_data(value, sizeof(value))) r.finish_refused_data();
          break;
        case 2: r.read_data(&number); break;
        case 3: r.read_cdata(data, sizeof(data)); break;
        default:
          // skip_data() needs an open element and otherwise just logs an error, so a tag is read
          // instead.
          if (r.open_depth() > 0) r.skip_data();
          else r.read_tag(tag, sizeof(tag));
          break;
      }
      ASSERT_LE(r.open_depth(), pelk_xml_reader::max_depth);
    }
    // Unlike the reader, which is given a length, this takes a C string, so a random zero byte
    // ends the text early.
    pelk_xml_reader::check_xml_header_string(doc.c_str());
  }
  library_log_set_enabled(1);
  debug_level = saved;
}

TEST(XmlReader, NestingIsBounded) {
  log_capture log(2);
  std::string doc;
  for (int i = 0; i < 1000; i++) doc += "<a>";
  pelk_xml_memory_reader r(doc.data(), doc.size());
  char tag[8];
  while (!r.at_end()) r.read_tag(tag, sizeof(tag));
  // With 1000 tags opened and none closed, the depth stops exactly at the limit, and the loop
  // above still reaches the end of the input.
  EXPECT_EQ(r.open_depth(), pelk_xml_reader::max_depth);
}

}  // namespace
