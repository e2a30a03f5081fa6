// Streaming writer for the small XML dialect of the configuration files:
// one element per line, two blanks of indent per open element, three
// entities, hex-encoded CDATA. Not a general XML library.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

class pelk_xml_writer {
 public:
  pelk_xml_writer() = default;
  virtual ~pelk_xml_writer();
  pelk_xml_writer(const pelk_xml_writer&) = delete;
  pelk_xml_writer& operator=(const pelk_xml_writer&) = delete;

  // Outputs text unchanged.
  virtual void write_text(const char* text) = 0;

  void write_header();
  // Opens an element; attributes (may be null) are written unchanged.
  void write_tag(const char* name, int newline, const char* attributes);
  // Closes the innermost element; name (may be null) is only checked.
  void end_tag(const char* name, int indent);
  void write_empty_tag(const char* name, const char* attributes);
  // Text content with "<", ">" and "&" escaped.
  void write_string(const char* text);
  void write_cdata(const unsigned char* data, int length);
  void write_newline();
  void write_indent();

  int depth() const { return depth_; }

 private:
  // Indent, "<name" and the attributes; false (logged) for a null name.
  bool write_tag_start(const char* name, const char* attributes);

  int depth_ = 0;
  // Open tags, innermost last.
  std::vector<std::string> stack_;
};

// Writes to a C stream it does not own.
class pelk_xml_file_writer : public pelk_xml_writer {
 public:
  explicit pelk_xml_file_writer(FILE* file);
  void write_text(const char* text) override;

 private:
  FILE* file_;
};

// Collects the output in memory (tests, size checks).
class pelk_xml_string_writer : public pelk_xml_writer {
 public:
  void write_text(const char* text) override { out_ += text; }
  const std::string& text() const { return out_; }

 private:
  std::string out_;
};
