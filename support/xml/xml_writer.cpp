/*
 * Turns calls for tags, text and binary data into XML and hands every piece to the virtual
 * write_text(), so a subclass decides only where the output goes. Opening a tag pushes its name
 * and raises the depth, which sets the indent; closing a tag lowers the depth and takes the name
 * to print from the stack. Calls to write_tag() and end_tag() therefore have to be paired,
 * innermost element first.
 */
#include "support/xml/xml_writer.h"

#include "support/debug_log.h"

namespace {
// Tag texts are cut to this many characters, as the reader does.
constexpr size_t max_tag_length = 999;
}  // namespace

pelk_xml_writer::~pelk_xml_writer() = default;

void pelk_xml_writer::write_header() {
  write_text("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n");
}

void pelk_xml_writer::write_newline() { write_text("\n"); }

void pelk_xml_writer::write_indent() {
  for (int i = 0; i < depth_; i++) write_text("  ");
}

bool pelk_xml_writer::write_tag_start(const char* name, const char* attributes) {
  if (!name) {
    library_log("Error in pelk_xml_writer::write_tag(), NULL tag.\n", LOG_ERROR);
    return false;
  }
  write_indent();
  write_text("<");
  // The name is escaped on its way out, but the attributes are not, so the caller has to escape
  // any special characters in them.
  write_string(name);
  if (attributes) {
    write_text(" ");
    write_text(attributes);
  }
  return true;
}

void pelk_xml_writer::write_tag(const char* name, int newline, const char* attributes) {
  if (!write_tag_start(name, attributes)) return;
  // Only the stacked copy is cut: a name of 1200 characters is written whole here, and its closing
  // tag carries the first 999.
  std::string tag(name);
  if (tag.size() > max_tag_length) tag.resize(max_tag_length);
  stack_.push_back(tag);
  write_text(newline ? ">\n" : ">");
  depth_++;
}

void pelk_xml_writer::end_tag(const char* name, int indent) {
  // Lowered before the indent is written, so that the closing tag lines up with its opening tag.
  // The test keeps an unmatched call from taking the depth below zero.
  if (depth_ > 0) depth_--;
  if (indent) write_indent();
  write_text("</");
  if (stack_.empty()) {
    library_log("Error in pelk_xml_writer::end_tag(), tag stack empty.\n", LOG_ERROR);
    write_text("_BOGUS_ENDING_TAG_");
  } else {
    std::string popped = std::move(stack_.back());
    stack_.pop_back();
    if (name && popped != name)
      library_log("Warning in pelk_xml_writer::end_tag(), tried to close wrong tag.\n",
                  LOG_TLS_WARNING);
    write_string(popped.c_str());
  }
  write_text(">\n");
}

void pelk_xml_writer::write_empty_tag(const char* name, const char* attributes) {
  if (write_tag_start(name, attributes)) write_text(" />\n");
}

void pelk_xml_writer::write_string(const char* text) {
  if (!text) {
    library_log("Error in pelk_xml_writer::write_string(), NULL data.\n", LOG_ERROR);
    return;
  }
  // Plain runs go out in pieces of a fixed buffer, entities on their own.
  char run[256];
  size_t n = 0;
  for (const char* p = text; *p; p++) {
    const char* entity = nullptr;
    if (*p == '<') entity = "&lt;";
    else if (*p == '>') entity = "&gt;";
    else if (*p == '&') entity = "&amp;";
    // The buffer holds 255 characters and the closing zero. The character that finds it full is
    // stored after the flush, at the start of the next run. The text "a<b" goes out as "a", "&lt;"
    // and "b".
    if (entity || n == sizeof(run) - 1) {
      run[n] = 0;
      if (n) write_text(run);
      n = 0;
    }
    if (entity) write_text(entity);
    else run[n++] = *p;
  }
  run[n] = 0;
  if (n) write_text(run);
}

void pelk_xml_writer::write_cdata(const unsigned char* data, int length) {
  static const char digits[] = "0123456789abcdef";
  // A null pointer with a length of zero passes and gives an empty block.
  if (!data && length > 0) {
    library_log("Error in pelk_xml_writer::write_cdata(), NULL data.\n", LOG_ERROR);
    return;
  }
  write_text("<![CDATA[\n");
  // One output line holds 32 bytes: 64 digits, the line end and the zero.
  char line[66];
  int n = 0;
  for (int i = 0; i < length; i++) {
    line[n++] = digits[data[i] >> 4];
    line[n++] = digits[data[i] & 15];
    // After 32 bytes n is 64, so the line end takes index 64 and the zero index 65, the last one.
    // With 33 bytes, the final two digits are written after the loop.
    if ((i + 1) % 32 == 0) {
      line[n++] = '\n';
      line[n] = 0;
      write_text(line);
      n = 0;
    }
  }
  if (n) {
    line[n++] = '\n';
    line[n] = 0;
    write_text(line);
  }
  write_text("]]>\n");
}

pelk_xml_file_writer::pelk_xml_file_writer(FILE* file) : file_(file) {
  if (!file_)
    library_log("Error in pelk_xml_file_writer::pelk_xml_file_writer(), NULL file handle.\n",
                LOG_STARTUP_FAILURE);
}

void pelk_xml_file_writer::write_text(const char* text) {
  // A writer built on a null handle must not be used; refusing here keeps a
  // caller's mistake from crashing the client.
  if (!file_ || !text) return;
  fputs(text, file_);
}
