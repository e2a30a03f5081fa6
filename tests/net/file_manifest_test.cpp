// Manifest lines, the file-name rule, the manifest file and the server's
// gzip list with its caps.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "net/file_manifest.h"
#include "net/file_updater.h"
#include "net/remote_manifest.h"
#include "tests/support/log_capture.h"

namespace {

// Compresses text in one go for the list tests. The default window_bits of 31 writes a gzip
// header, 15 a zlib one. The buffer is sized from deflateBound, which needs the initialised
// stream, so that a single Z_FINISH call can complete; the string is then cut to the bytes
// produced.
std::string gzip(const std::string& text, int window_bits = 31) {
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, (uLong)text.size()) + 64, 0);
  z.next_in = (Bytef*)text.data();
  z.avail_in = (uInt)text.size();
  z.next_out = (Bytef*)&out[0];
  z.avail_out = (uInt)out.size();
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Leading blanks are skipped, but the name is the rest of the line as it stands, with double and
// trailing spaces. Nine hash digits are too few and twelve are enough; after those, other
// characters are taken into the hash. A size of 99999999999 does not fit an int and counts as an
// error, as does a missing name.
TEST(ManifestLine, EntriesCommentsAndSyntaxErrors) {
  log_capture log;
  struct row {
    const char* line;
    int result;
    const char* hash;
    int size;
    const char* name;
  };
  const row rows[] = {
      {"0123456789abcdef0123456789abcdef01234567         12 bell.ogg", MANIFEST_LINE_ENTRY,
       "0123456789abcdef0123456789abcdef01234567", 12, "bell.ogg"},
      {" \t0123456789ab 7 rooms/old  oak.ogg ", MANIFEST_LINE_ENTRY, "0123456789ab", 7,
       "rooms/old  oak.ogg "},
      {"0123456789abXYZ +3 a", MANIFEST_LINE_ENTRY, "0123456789abXYZ", 3, "a"},
      {"", MANIFEST_LINE_COMMENT, "", 0, ""},
      {"   # comment", MANIFEST_LINE_COMMENT, "", 0, ""},
      {"ABCDEF0123456789 5 upper.ogg", MANIFEST_LINE_ERROR, "", 0, ""},
      {"012345678 5 short.ogg", MANIFEST_LINE_ERROR, "", 0, ""},
      {"0123456789abcdef five x.ogg", MANIFEST_LINE_ERROR, "", 0, ""},
      {"0123456789abcdef 99999999999 x.ogg", MANIFEST_LINE_ERROR, "", 0, ""},
      {"0123456789abcdef 5", MANIFEST_LINE_ERROR, "", 0, ""},
  };
  for (const row& r : rows) {
    std::string hash, name;
    int size = 0;
    EXPECT_EQ(r.result, parse_manifest_line("file manifest", r.line, &hash, &size, &name))
        << r.line;
    // Hash, size and name are compared for entries only; for comments and errors the parser's
    // outputs are left unchecked.
    if (r.result == MANIFEST_LINE_ENTRY) {
      EXPECT_EQ(r.hash, hash);
      EXPECT_EQ(r.size, size);
      EXPECT_EQ(r.name, name);
    }
  }
  // The log repeats the offending line in full, so a broken manifest can be mended from the
  // message alone.
  EXPECT_TRUE(log.contains(
      "Syntax error in file manifest - bad or missing hash field for line:\nABCDEF0123456789 5 upper.ogg\n"));
  EXPECT_TRUE(log.contains("Syntax error in file manifest - bad or missing file size for line:\n"));
  EXPECT_TRUE(log.contains(
      "Syntax error in file manifest - missing file name for line:\n0123456789abcdef 5\n"));
}

// Names are judged by component: a whole "." or ".." is refused wherever it stands, while
// "..hidden" and ".x" pass. Empty components, backslashes and control characters are refused, but
// bytes above 0x7f are not.
TEST(ManifestNames, OnlyPlainRelativeNamesMayBeWritten) {
  const char* refused[] = {
      "",          "/etc/passwd", "../escape.ogg", "a/../../x.ogg", "a/..", "..",
      ".",         "./a.ogg",     "a/./b.ogg",     "a//b.ogg",      "dir/", "a\\b.ogg",
      "..\\x.ogg", "tab\t.ogg",   "nl\n.ogg",      "del\x7f.ogg"};
  for (const char* name : refused)
    EXPECT_FALSE(is_safe_relative_name(name)) << printable_name(name);
  // The explicit length of 8 keeps the zero byte and what follows it; built from the plain
  // literal, the string would end at "nul" and be an acceptable name.
  EXPECT_FALSE(is_safe_relative_name(std::string("nul\0.ogg", 8)));
  EXPECT_FALSE(is_safe_relative_name(std::string(1024, 'a')));
  const char* accepted[] = {"bell.ogg",    "rooms/old oak.ogg", "..hidden", ".x",
                            "a/b/c/d.ogg", "caf\xc3\xa9.ogg",   "C:x.ogg"};
  for (const char* name : accepted) EXPECT_TRUE(is_safe_relative_name(name)) << name;
}

TEST(ManifestFile, SavesTheFormatAndReplacesTheOldFileOnlyWhenWhole) {
  log_capture log;
  test_dir dir;
  const std::string path = dir / "update_manifest.lst";
  fenu_file_manifest m;
  // append adds at the tail. The later set_entry for the same name changes that entry where it is,
  // from size 5 to 6, so the saved file lists it once, behind the new head.
  m.append("b.ogg", "0123456789abcdef0123", 5);
  m.set_entry("a b.ogg", "0123456789ab", 123);  // new entries go to the head
  m.set_entry("b.ogg", "fedcba98765432100000", 6);
  ASSERT_EQ(1, m.save_file(path.c_str()));
  EXPECT_EQ(
      "# This is an automatically generated file - do not modify\n"
      "# It contains a list of the files currently managed by the\n"
      "# updater.  Changing or deleting it may cause your next\n"
      "# update to download far more things than it needs.\n"
      "\n"
      "0123456789ab        123 a b.ogg\n"
      "fedcba98765432100000          6 b.ogg\n",
      read_file(path));
  // A hash of 12 characters is reported but still written, as the expected text above shows, and
  // the save succeeds.
  EXPECT_TRUE(log.contains(
      "Error in fenu_file_manifest::save_file(), file 'a b.ogg' had short hash len of 12.\n"));
  EXPECT_FALSE(exists(path + ".tmp"));

  // The temporary file cannot be made: the old manifest stays as it was.
  const std::string before = read_file(path);
  // A directory in place of the temporary file makes opening it for writing fail. The save must
  // then return 0 before it touches the real manifest, so c.ogg does not appear in it.
  ASSERT_EQ(0, mkdir((path + ".tmp").c_str(), 0700));
  m.set_entry("c.ogg", "0123456789abcdef0123", 1);
  EXPECT_EQ(0, m.save_file(path.c_str()));
  EXPECT_EQ(before, read_file(path));
  EXPECT_TRUE(log.contains("Error in fenu_file_manifest::save_file() - unable to save file '" +
                           path + "'.\n"));
}

// n characters starting with first, in components of 200 (a file system
// takes no longer ones).
std::string long_name(char first, size_t n) {
  std::string name(n, 'x');
  name[0] = first;
  // Slashes go to 200, 401, 602 and so on, leaving 200 characters between them. The bound i + 1 <
  // n keeps the last character from becoming a slash, which the name rule would refuse.
  for (size_t i = 200; i + 1 < n; i += 201) name[i] = '/';
  return name;
}

// A list line fits in 1,023 characters with a one-digit size; the saved
// line, its size padded to ten columns, would not. The save must keep
// every line readable so that the next load keeps it and what follows.
TEST(ManifestFile, LongNamesAreSavedSoTheNextLoadKeepsThemAndWhatFollows) {
  log_capture log;
  test_dir dir;
  const std::string hash = "0123456789abcdef0123";
  // Around the name, a padded line has the 20 hash characters, a space, ten size columns and
  // another space: 32 in all, leaving 991 for the name. Unpadded, a one-digit size takes 23,
  // leaving 1,000, and one character more gives the name that cannot be saved at all.
  const std::string padded_edge = long_name('p', 1023 - 20 - 12);  // padded line of 1,023
  const std::string list_edge = long_name('l', 1023 - 20 - 3);     // list line of 1,023
  const std::string over = long_name('o', 1023 - 20 - 2);          // 1,024 even unpadded
  fenu_file_manifest m;
  for (const std::string& name :
       {std::string("first.ogg"), padded_edge, list_edge, over, std::string("last.ogg")}) {
    // The overlong name is accepted into memory here; the limit applies only when the line is
    // written.
    ASSERT_EQ(1, m.append(name, hash, 1));
    const std::filesystem::path file = dir / ("pack/" + name);
    // The long names contain slashes, so their directories must exist before the file can be
    // written.
    std::filesystem::create_directories(file.parent_path());
    write_file(file.string(), "x");  // a load forgets entries of missing files
  }
  const std::string path = dir / "update_manifest.lst";
  ASSERT_EQ(1, m.save_file(path.c_str()));
  const std::string text = read_file(path);
  // The first edge case keeps its padded size column; the second is written with single spaces
  // because padding would push it past the limit. The third is left out and logged, and the save
  // still returns 1.
  EXPECT_NE(std::string::npos, text.find(hash + "          1 " + padded_edge + "\n"));
  EXPECT_NE(std::string::npos, text.find(hash + " 1 " + list_edge + "\n"));
  EXPECT_EQ(std::string::npos, text.find(over));
  EXPECT_TRUE(log.contains("the line of file '" + over + "' would be longer than 1023"));

  fenu_file_updater u;
  // The destination has to be set before loading, since the load looks for the listed files below
  // it.
  ASSERT_TRUE(u.set_destination_path((dir / "pack").c_str()));
  EXPECT_EQ(1, u.load_manifest(path.c_str()));
  std::vector<std::string> loaded;
  for (const fenu_manifest_entry* e = u.manifest().first(); e; e = e->next)
    loaded.push_back(e->name);
  const std::vector<std::string> expected = {"first.ogg", padded_edge, list_edge, "last.ogg"};
  EXPECT_EQ(expected, loaded);
  EXPECT_FALSE(log.contains("Syntax error")) << log.text();
}

// ---------------------------------------------------------------------------
// The server's list

int parse_list(http_fetch_remote_manifest_data& list, const std::string& compressed, size_t piece) {
  // Runs one list through start, feed and finish, and turns a failure at any step into -1. The
  // count is read only after finish has succeeded, because a last line without a line end or a
  // stream cut short is settled there.
  if (!list.start()) return -1;
  for (size_t at = 0; at < compressed.size(); at += piece) {
    if (!list.feed(compressed.data() + at, (int)std::min(piece, compressed.size() - at))) return -1;
  }
  return list.finish() ? list.count() : -1;
}

// The text mixes both kinds of line end, a comment and a blank line, and must give three entries.
// Pieces of one byte split the compressed header and each line, so the parser has to carry
// unfinished state from feed to feed.
TEST(RemoteList, InflatesInAnyPiecesAndKeepsALastLineWithoutLineEnd) {
  const std::string text =
      "# sound pack\r\n0123456789abcdef0123 10 a.ogg\r\n\n0123456789abcdef0124 20 dir/b c.ogg\n"
      "0123456789abcdef0125 30 last.ogg";
  for (int bits : {31, 15}) {  // gzip and zlib headers are both taken
    const std::string z = gzip(text, bits);
    for (size_t piece : {(size_t)1, (size_t)7, z.size()}) {
      http_fetch_remote_manifest_data list;
      // Ends the test unless there are exactly three entries, so the next pointers below are not
      // followed into null.
      ASSERT_EQ(3, parse_list(list, z, piece)) << piece;
      const fenu_manifest_entry* e = list.first();
      EXPECT_EQ("a.ogg", e->name);
      EXPECT_EQ("dir/b c.ogg", e->next->name);
      EXPECT_EQ(20, e->next->size);
      EXPECT_EQ("last.ogg", e->next->next->name);
    }
  }
}

// Most cases start with a valid entry, so the list has something to discard when the failure comes
// later. A caller must not be left with a partial list that looks like a short but complete one.
TEST(RemoteList, BrokenOrHostileListsFailWithNoEntriesLeft) {
  log_capture log;
  const std::string good = "0123456789abcdef0123 10 a.ogg\n";
  struct bad_case {
    const char* name;
    std::string compressed;
    const char* log_line;
  };
  std::string truncated = gzip(good + good + good);
  // Six bytes fall within the eight-byte gzip trailer, so the compressed data itself is whole and
  // only the end of the stream is missing. Finish has to notice this.
  truncated.resize(truncated.size() - 6);
  // Comment lines just past the inflated size cap of the test (1 MiB).
  const int64_t cap = 1 << 20;
  std::string bomb;
  // Each comment line is 1,000 bytes with its line end, below the line limit, so just the size cap
  // can trip. The loop stops at 1,049 lines, or 1,049,000 bytes against a cap of 1,048,576.
  const std::string comment = "#" + std::string(998, 'c') + "\n";
  while ((int64_t)bomb.size() <= cap) bomb += comment;
  const std::vector<bad_case> cases = {
      {"upper-case hash", gzip(good + "ABCDEF0123456789abcd 10 b.ogg\n"),
       "bad or missing hash field"},
      {"not compressed", good, "ZLip inflate failed?"},
      {"compressed stream cut short", truncated, "ends before its compressed stream does"},
      {"line too long", gzip(good + "0123456789abcdef0123 10 " + std::string(2000, 'n') + "\n"),
       "line longer than 1023 characters"},
      {"zero byte", gzip(good + std::string("0123456789abcdef0123 10 a\0b\n", 28)), "zero byte"},
      {"inflates too large", gzip(bomb), "file list too large."},
  };
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.name);
    http_fetch_remote_manifest_data list;
    // The cap is set before parse_list calls start, so it holds from the first byte.
    list.set_inflated_cap(cap);
    EXPECT_EQ(-1, parse_list(list, c.compressed, 4096));
    EXPECT_EQ(0, list.count());
    EXPECT_EQ(nullptr, list.first());
    // One log serves all the cases, so each expected fragment has to be unique to its row to prove
    // anything.
    EXPECT_TRUE(log.contains(c.log_line)) << log.text();
  }
}

}  // namespace
