// Streaming reader for the XML dialect that pelk_xml_writer produces. It
// reads element by element; anything it cannot read back (control bytes,
// bytes above 126 in a tag or a value) makes the read fail, never crash.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class pelk_xml_reader {
 public:
  // Tag texts longer than this are cut.
  static constexpr int max_tag_length = 999;
  // Deeper nesting than this is refused; it only happens in damaged files
  // and would otherwise let a file grow the stack without bound.
  static constexpr int max_depth = 256;

  pelk_xml_reader() = default;
  virtual ~pelk_xml_reader();
  pelk_xml_reader(const pelk_xml_reader&) = delete;
  pelk_xml_reader& operator=(const pelk_xml_reader&) = delete;

  // Next byte (0..255) or -1 at the end.
  virtual int get_char() = 0;

  // 1 when line is an XML declaration with a version and an encoding.
  static int check_xml_header_string(const char* line);

  // 1 when an opening tag (with any attributes) was read into buffer;
  // 0 at a closing tag (which is popped), at the end or on a bad block.
  int read_tag(char* buffer, int size);
  // Text content; consumes the element's closing tag. 1 on success.
  int read_data(char* buffer, int size);
  // Number content; consumes the closing tag. 1 on success, out untouched
  // on failure.
  int read_data(int* out);
  // Bytes of a hex CDATA block; returns the count decoded.
  int read_cdata(unsigned char* buffer, int size);
  // Skips to the end of the innermost open element.
  void skip_data();

  // Steps of the above, public for the tests. read_block decodes the three
  // entities as it reads, so size bounds the decoded text: a value of up to
  // size - 1 characters reads back whole however long its escaped form is.
  int read_block(char* buffer, int size, int is_tag);
  int skip_chunk();
  void pop_stack_entry(const char* tag);
  static void compact_string(char* text);

  // After a read_data() that refused a value (control bytes, bytes above
  // 126): when the value ended at the "<" of its closing tag, reads and pops
  // that tag so the next read starts at the following element. 1 when it
  // did.
  int finish_refused_data();

  int open_depth() const { return (int)stack_.size(); }
  // True once get_char() has reported the end of the input.
  bool at_end() const { return ended_; }

 private:
  int next_char();
  // Reads past the next '<'; false at the end of input.
  bool skip_to_open();

  // Open tags, innermost last.
  std::vector<std::string> stack_;
  bool ended_ = false;
  // The byte that ended the last block: '<', '>' or -1.
  int last_stop_ = -1;
};

// Reads from a C stream it does not own.
class pelk_xml_file_reader : public pelk_xml_reader {
 public:
  explicit pelk_xml_file_reader(FILE* file);
  int get_char() override;

 private:
  FILE* file_;
};

// Reads from a memory buffer it does not own (tests, fuzzing).
class pelk_xml_memory_reader : public pelk_xml_reader {
 public:
  pelk_xml_memory_reader(const char* data, size_t length) : data_(data), length_(length) {}
  int get_char() override { return pos_ < length_ ? (unsigned char)data_[pos_++] : -1; }

 private:
  const char* data_;
  size_t length_;
  size_t pos_ = 0;
};
