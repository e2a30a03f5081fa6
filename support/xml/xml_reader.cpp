/*
 * Reads a simple XML stream forward, one character at a time, through the get_char of a derived
 * class. read_tag opens an element and pushes its name on stack_; read_data, read_cdata or
 * skip_data then consumes the content and the closing tag, which pops it. All of them rest on
 * read_block, which decodes text up to the next bracket and records that bracket in last_stop_.
 * Nothing is pushed back, so each method relies on the previous one having stopped just past a
 * bracket.
 */
#include "support/xml/xml_reader.h"

#include <cstring>

#include "support/debug_log.h"
#include "support/fixed_text.h"
#include "support/strings.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool starts_with_nocase(const char* text, const char* prefix) {
  // A text shorter than the prefix fails at its terminator, so nothing beyond it is read.
  for (; *prefix; text++, prefix++) {
    char a = *text, b = *prefix;
    if (a >= 'A' && a <= 'Z') a = (char)(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = (char)(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

void header_warning(const char* what) {
  pelk_fixed_text t;
  t.append("Warning in pelk_xml_reader::check_xml_header_string(), ");
  t.append(what);
  library_log(t.c_str(), LOG_TLS_WARNING2);
}

// Parses one `key = "value"` attribute at p (just past the key). Returns the
// position after it, or null after logging which part was missing.
const char* parse_quoted_attribute(const char* p, const char* key) {
  pelk_fixed_text t;
  while (is_blank(*p)) p++;
  if (*p != '=') {
    t.appendf("'%s' tag found, but no %s.", key, key);
    header_warning(t.c_str());
    return nullptr;
  }
  p++;
  while (is_blank(*p)) p++;
  if (*p != '"') {
    t.appendf("'%s' tag found, but no opening %s quote.", key, key);
    header_warning(t.c_str());
    return nullptr;
  }
  // The value isn't examined; only its closing quote is looked for.
  p = strchr(p + 1, '"');
  if (!p) {
    t.appendf("'%s' tag found, but no closing %s quote.", key, key);
    header_warning(t.c_str());
    return nullptr;
  }
  p++;
  while (is_blank(*p)) p++;
  return p;
}

int hex_value(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

pelk_xml_reader::~pelk_xml_reader() = default;

int pelk_xml_reader::next_char() {
  int c = get_char();
  if (c < 0) ended_ = true;
  return c;
}

int pelk_xml_reader::check_xml_header_string(const char* line) {
  if (!line) line = "";
  const char* p = line;
  while (is_blank(*p)) p++;
  // The first word must be "<?xml" exactly (any case).
  if (!starts_with_nocase(p, "<?xml") ||
      (p[5] && !is_blank(p[5]) && p[5] != '\n' && p[5] != '\r')) {
    header_warning("missing opening '<?xml' tag.");
    return 0;
  }
  p += 5;
  bool got_version = false, got_encoding = false;
  for (;;) {
    while (is_blank(*p) || *p == '\r' || *p == '\n') p++;
    // The end of the string finishes the scan just as "?>" does. The attributes may come in either
    // order.
    if (!*p || (p[0] == '?' && p[1] == '>')) break;
    if (starts_with_nocase(p, "version")) {
      p = parse_quoted_attribute(p + 7, "version");
      if (!p) return 0;
      got_version = true;
    } else if (starts_with_nocase(p, "encoding")) {
      p = parse_quoted_attribute(p + 8, "encoding");
      if (!p) return 0;
      got_encoding = true;
    } else {
      header_warning("unknown tag found.");
      return 0;
    }
  }
  if (got_version && got_encoding) return 1;
  if (!got_version && !got_encoding) header_warning("didn't get either version or encoding.");
  else if (!got_version) header_warning("didn't get version.");
  else header_warning("didn't get encoding.");
  return 0;
}

namespace {

// Decodes the three entities while a block is read, so that the size limit
// counts the characters of the value and not its escaped form: whatever the
// writer wrote for a value that fits is read back whole. An '&' that does not
// start one of the three is kept as it is.
class entity_decoder {
 public:
  entity_decoder(char* out, int capacity) : out_(out), capacity_(capacity) {}

  bool full() const { return n_ >= capacity_; }
  int length() const { return n_; }

  void feed(char c) {
    if (pending_ == 0) {
      if (c == '&') entity_[pending_++] = c;
      else put(c);
      return;
    }
    // pending_ can't pass 5 here: five characters either complete "&amp;" or match no entity, and
    // both cases empty the buffer. That leaves the sixth place for the terminator.
    entity_[pending_++] = c;
    entity_[pending_] = 0;
    for (const auto& e : entities) {
      if (strcmp(entity_, e.text) == 0) {
        pending_ = 0;
        put(e.value);
        return;
      }
      if (strncmp(e.text, entity_, pending_) == 0) return;  // still a prefix
    }
    unknown();
  }

  // The block ended; a started entity is not one.
  void finish() {
    while (pending_ > 0 && !full()) unknown();
  }

 private:
  struct entity {
    const char* text;
    char value;
  };
  static constexpr entity entities[3] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}};

  void put(char c) {
    if (n_ < capacity_) out_[n_++] = c;
  }

  // Keeps the '&' and decodes what followed it again.
  void unknown() {
    library_log("Warning in pelk_xml_reader::compact_string(), unknown '&' conversion found?",
                LOG_TLS_WARNING);
    // A copy is needed because feed may start filling entity_ again. For "&a&lt;" the text "&a&"
    // matches nothing, so '&' is put out and "a&" is fed again: 'a' goes out, the second '&'
    // becomes pending, and "lt;" completes it, giving "&a<".
    char rest[sizeof(entity_)];
    int count = pending_ - 1;
    memcpy(rest, entity_ + 1, count);
    pending_ = 0;
    put('&');
    for (int i = 0; i < count; i++) feed(rest[i]);
  }

  char* out_;
  int capacity_;
  int n_ = 0;
  // The longest entity is five characters; one more for the terminator.
  char entity_[6] = {0};
  int pending_ = 0;
};

}  // namespace

void pelk_xml_reader::compact_string(char* text) {
  if (!text) return;
  // Decoding never writes ahead of what it has read, so it works in place.
  const size_t length = strlen(text);
  entity_decoder decoded(text, (int)length);
  for (size_t i = 0; i < length; i++) decoded.feed(text[i]);
  decoded.finish();
  text[decoded.length()] = 0;
}

int pelk_xml_reader::read_block(char* buffer, int size, int is_tag) {
  if (!buffer) {
    library_log("Error in pelk_xml_reader::read_block(), NULL dest?", LOG_ERROR);
    return 0;
  }
  if (size <= 0) {
    library_log("Error in pelk_xml_reader::read_block(), dest is too small?", LOG_ERROR);
    return 0;
  }
  // One byte is kept for the terminator. With size 5, "a&lt;bc" fits, because it decodes to the
  // four characters "a<bc".
  entity_decoder decoded(buffer, size - 1);
  bool bad = false;
  for (;;) {
    int c = next_char();
    // finish_refused_data uses this to tell whether the input now stands just inside a tag.
    if (c < 0 || c == '<' || c == '>') last_stop_ = c;
    if (c < 0) {
      buffer[decoded.length()] = 0;
      library_log(
          "Warning in pelk_xml_reader::read_block(), file corruption - got EOF before trailing bracket.",
          LOG_TLS_WARNING);
      return 0;
    }
    // Either bracket ends either kind of block. The unexpected one only adds a warning, and the
    // text read so far is still returned.
    if (c == '<') {
      if (is_tag)
        library_log("Warning in pelk_xml_reader::read_block(), got second open bracket?",
                    LOG_TLS_WARNING);
      break;
    }
    if (c == '>') {
      if (!is_tag)
        library_log("Warning in pelk_xml_reader::read_block(), got second closing bracket?",
                    LOG_TLS_WARNING);
      break;
    }
    // Bytes beyond the buffer are read and dropped.
    if (!decoded.full()) {
      // A line feed or a byte above 126 is stored but makes the result 0. Reading still goes on to
      // the bracket, so the caller knows where the input stands.
      if (c < 32 || c > 126) bad = true;
      decoded.feed((char)c);
    }
  }
  decoded.finish();
  buffer[decoded.length()] = 0;
  return bad ? 0 : 1;
}

// Consumes the '<' as well, so that a following read_block starts at the first character of the
// tag.
bool pelk_xml_reader::skip_to_open() {
  for (;;) {
    int c = next_char();
    if (c < 0) return false;
    if (c == '<') return true;
  }
}

int pelk_xml_reader::skip_chunk() {
  for (;;) {
    int c = next_char();
    if (c < 0) return 0;
    if (c == '<') return 1;
    if (c == '>')
      library_log("Warning in pelk_xml_reader::skip_chunk(), got closing bracket?",
                  LOG_TLS_WARNING);
  }
}

// Expects the closing tag with its slash, as in "/name". A missing slash or a different name is
// only logged; one entry is popped regardless, unless the stack is already empty.
void pelk_xml_reader::pop_stack_entry(const char* tag) {
  if (!tag) tag = "";
  if (tag[0] != '/') {
    pelk_fixed_text t;
    t.append("Warning in pelk_xml_reader::pop_stack_entry() - got bad closing tag '");
    t.append(tag);
    t.append("'?");
    library_log(t.c_str(), LOG_TLS_WARNING);
  } else {
    tag++;
  }
  if (stack_.empty()) return;
  std::string entry = std::move(stack_.back());
  stack_.pop_back();
  if (entry != tag) {
    pelk_fixed_text t;
    t.append("Warning in pelk_xml_reader::pop_stack_entry() - popped tag '");
    t.append(tag);
    t.append("' did not match expected tag '");
    t.append(entry.c_str());
    t.append("'.");
    library_log(t.c_str(), LOG_TLS_WARNING);
  }
}

int pelk_xml_reader::read_tag(char* buffer, int size) {
  if (!buffer) {
    library_log("Error in pelk_xml_reader::read_tag(), NULL dest?", LOG_ERROR);
    return 0;
  }
  if (size <= 0) {
    library_log("Error in pelk_xml_reader::read_tag(), dest is too small?", LOG_ERROR);
    return 0;
  }
  // Leaves an empty string for the caller when the input ends before another '<'.
  buffer[0] = 0;
  if (!skip_to_open()) return 0;
  if (!read_block(buffer, size, 1)) return 0;
  // A closing tag also returns 0, after popping its element, so a loop reading child tags ends at
  // the parent's end. The buffer then holds "/name", which tells this case from the end of the
  // input. It is handled before the depth test, so elements can still be closed at max_depth.
  if (buffer[0] == '/') {
    pop_stack_entry(buffer);
    return 0;
  }
  if ((int)stack_.size() >= max_depth) {
    library_log("Warning in pelk_xml_reader::read_tag(), tags nested too deep.", LOG_TLS_WARNING);
    return 0;
  }
  std::string entry(buffer);
  // Only the remembered name is shortened; the caller's buffer keeps what was read.
  if ((int)entry.size() > max_tag_length) entry.resize(max_tag_length);
  stack_.push_back(std::move(entry));
  return 1;
}

int pelk_xml_reader::read_data(char* buffer, int size) {
  if (!buffer) {
    library_log("Error in pelk_xml_reader::read_data(char[]), NULL dest?", LOG_ERROR);
    return 0;
  }
  if (size <= 0) {
    library_log("Error in pelk_xml_reader::read_data(char[]), dest is too small?", LOG_ERROR);
    return 0;
  }
  // For "<a>5</a>" read_tag has stopped before the 5. This call reads "5" and consumes the '<',
  // and the next read_block takes "/a" and the '>'. When the value is refused, the closing tag is
  // left unread for finish_refused_data.
  if (!read_block(buffer, size, 0)) return 0;
  char tag[1000];
  if (read_block(tag, sizeof(tag), 1)) pop_stack_entry(tag);
  return 1;
}

// Completes an element whose value read_block refused, for instance because of a line feed in it.
// This works only directly after the refusal, while the input stands just past the '<' of the
// closing tag. A tag without a slash is consumed but pops nothing, and the result is 0.
int pelk_xml_reader::finish_refused_data() {
  if (last_stop_ != '<' || stack_.empty()) return 0;
  char tag[1000];
  if (!read_block(tag, sizeof(tag), 1) || tag[0] != '/') return 0;
  pop_stack_entry(tag);
  return 1;
}

int pelk_xml_reader::read_data(int* out) {
  if (!out) {
    library_log("Error in pelk_xml_reader::read_data(int), NULL dest?", LOG_ERROR);
    return 0;
  }
  char text[100];
  if (!read_block(text, sizeof(text), 0)) return 0;
  int value = 0;
  // Text that is no number leaves *out unchanged, yet the closing tag below is still read and
  // popped, so the caller can go on with the next element.
  int result = parse_int(text, &value);
  if (result) {
    *out = value;
  } else {
    pelk_fixed_text t;
    t.append("Warning in pelk_xml_reader::read_data(int) - got non-number'");
    t.append(text);
    t.append("'.");
    library_log(t.c_str(), LOG_TLS_WARNING);
  }
  char tag[1000];
  if (read_block(tag, sizeof(tag), 1)) pop_stack_entry(tag);
  return result ? 1 : 0;
}

int pelk_xml_reader::read_cdata(unsigned char* buffer, int size) {
  if (!buffer) {
    library_log("Error in pelk_xml_reader::read_cdata(), NULL dest?", LOG_ERROR);
    return 0;
  }
  if (size <= 0) {
    library_log("Error in pelk_xml_reader::read_cdata(), dest is too small?", LOG_ERROR);
    return 0;
  }
  if (!skip_to_open()) return 0;
  static const char header[] = "![CDATA[";
  // The header has 8 characters, so a buffer of fewer than 9 bytes is refused even if the part
  // compared matches.
  int want = size - 1 < 8 ? size - 1 : 8;
  for (int i = 0; i < want; i++) {
    int c = next_char();
    if (c < 0) return 0;
    if (c != header[i]) {
      library_log("Warning in pelk_xml_reader::read_cdata(), did not get ![CDATA[ header.",
                  LOG_TLS_WARNING);
      return 0;
    }
  }
  if (want < 8) {
    library_log("Warning in pelk_xml_reader::read_cdata(), did not get ![CDATA[ header.",
                LOG_TLS_WARNING);
    return 0;
  }
  int count = 0;
  int high = -1;
  while (count < size) {
    int c = next_char();
    if (c < 0) return 0;
    if (c == '<' || c == '>') break;
    int v = hex_value(c);
    // Anything but a hex digit is passed over, including line breaks and the "]]" before the final
    // '>'. So "4A 6f" gives the bytes 4 * 16 + 10 = 74 and 6 * 16 + 15 = 111. A last digit without
    // a partner is dropped.
    if (v < 0) continue;
    if (high < 0) {
      high = v;
    } else {
      buffer[count++] = (unsigned char)(high * 16 + v);
      high = -1;
    }
  }
  // Reads on through the element's closing tag and pops it. This also discards whatever data is
  // left when the buffer filled first.
  skip_data();
  return count;
}

void pelk_xml_reader::skip_data() {
  if (stack_.empty()) {
    library_log(
        "Error in pelk_xml_reader::skip_data() - you must read at least the opening tag before skipping data.",
        LOG_ERROR);
    return;
  }
  // The loop ends when the remembered element itself is popped.
  const size_t remembered = stack_.size();
  char tag[1000];
  for (;;) {
    if (!skip_chunk()) {
      library_log("Warning in pelk_xml_reader::skip_data() - unable to read chunk?",
                  LOG_TLS_WARNING);
      return;
    }
    if (!read_block(tag, sizeof(tag), 1)) {
      library_log("Warning in pelk_xml_reader::skip_data() - unable to read block?",
                  LOG_TLS_WARNING);
      return;
    }
    // A "<!" section has no closing tag, so pushing it would leave the stack one entry too deep.
    if (tag[0] == '!') continue;
    if (tag[0] == '/') {
      pop_stack_entry(tag);
      // With only "a" open, remembered is 1. In "<b>x</b></a>", b raises the size to 2, "/b"
      // returns it to 1 and the loop goes on; "/a" makes it 0 and ends the skip.
      if (stack_.size() < remembered) return;
      continue;
    }
    if ((int)stack_.size() >= max_depth) {
      library_log("Warning in pelk_xml_reader::read_tag(), tags nested too deep.", LOG_TLS_WARNING);
      return;
    }
    stack_.emplace_back(tag);
  }
}

pelk_xml_file_reader::pelk_xml_file_reader(FILE* file) : file_(file) {
  if (!file_)
    library_log("Error in pelk_xml_file_reader::pelk_xml_file_reader(), NULL file handle.",
                LOG_STARTUP_FAILURE);
}

// fgetc returns bytes as 0 to 255, so a byte of 255 isn't mistaken for the negative end mark. A
// null file reads as one that has already ended.
int pelk_xml_file_reader::get_char() { return file_ ? fgetc(file_) : -1; }
