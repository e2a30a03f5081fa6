// Small pieces shared by the character and system settings files: one-line
// value elements and the walk over an element's children.
#pragma once

#include <cstdio>

#include "support/xml/xml_reader.h"
#include "support/xml/xml_writer.h"

// Longest tag or value either settings file reads in one piece.
constexpr int config_xml_text_limit = 1000;

// <key>value</key> on one line, the value escaped.
inline void write_text_value(pelk_xml_writer& w, const char* key, const char* value) {
  w.write_tag(key, 0, nullptr);
  w.write_string(value);
  w.end_tag(key, 0);
}

inline void write_int_value(pelk_xml_writer& w, const char* key, int value) {
  char number[16];
  snprintf(number, sizeof(number), "%d", value);
  write_text_value(w, key, number);
}

// Reads the children of the element just opened; calls handle(tag) for each
// child tag. Stops at the element's own closing tag or the end of input; a
// child whose value could not be read does not end the element early.
template <typename Handler>
void read_children(pelk_xml_reader& r, Handler handle) {
  const int depth = r.open_depth();
  char tag[config_xml_text_limit];
  for (;;) {
    if (r.read_tag(tag, sizeof(tag))) {
      handle(tag);
      if (r.open_depth() > depth) r.finish_refused_data();
      continue;
    }
    if (r.at_end() || r.open_depth() < depth) return;
  }
}
