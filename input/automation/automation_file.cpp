/*
 * Turns a character's separator, aliases and triggers into XML text and back, and keeps that text
 * on disk. Saving builds the whole text in memory before it opens the output. Loading checks the
 * kind and size of the file, reads it in one go and hands the bytes to the parser, where one
 * generic walk over child elements calls a handler per tag to fill the data. The first problem
 * ends the parse, with the reason in *why. Whether an alias or a pattern is usable is not judged
 * here.
 */
#include "input/automation/automation_file.h"

#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "config/atomic_file.h"
#include "support/files.h"
#include "support/xml/xml_reader.h"
#include "support/xml/xml_writer.h"

namespace {

// A value of up to 1,001 characters reads back whole, so one over the
// limits is seen as too long rather than cut to fit.
constexpr int value_size = 1002;

// The value passes as a C string, so it ends at its first zero byte.
void put_value(pelk_xml_writer& w, const char* key, const std::string& value) {
  w.write_tag(key, 0, nullptr);
  w.write_string(value.c_str());
  w.end_tag(key, 0);
}

// Nested walks share one XML reader and one reason string; both belong to the caller and must
// outlive this object.
struct reader {
  pelk_xml_reader& r;
  std::string* why;

  // Walks the children of the element just opened.
  template <typename Handler>
  bool children(Handler handle) {
    // Taken while the parent is open; the walk ends once the depth falls below it. With an <alias>
    // open at depth 2, its <name> makes 3, reading the name returns to 2, and </alias> gives 1,
    // which ends the alias walk.
    const int depth = r.open_depth();
    char tag[value_size];
    for (;;) {
      if (r.read_tag(tag, sizeof(tag))) {
        if (r.open_depth() > depth + 1) {
          *why = "nested too deep";
          return false;
        }
        if (!handle(tag)) return false;
        // A handler must consume its element up to the end tag, or the next round would take the
        // remainder for siblings.
        if (r.open_depth() > depth) {
          *why = std::string("the value of <") + tag + "> cannot be read";
          return false;
        }
        continue;
      }
      // A false read_tag is no error by itself, since a closing tag also leads here. Without this
      // test, text cut off inside an element would keep the loop going.
      if (r.at_end() && r.open_depth() >= depth) {
        *why = "the file ends inside an element";
        return false;
      }
      if (r.open_depth() < depth) return true;
    }
  }

  bool text(std::string* out) {
    char value[value_size];
    if (!r.read_data(value, sizeof(value))) {
      *why = "a value cannot be read";
      return false;
    }
    *out = value;
    return true;
  }

  bool flag(bool* out) {
    int v = 0;
    // Numbers such as 2 are refused rather than taken as on, and *out keeps its earlier value.
    if (!r.read_data(&v) || (v != 0 && v != 1)) {
      *why = "an <enabled> value is not 0 or 1";
      return false;
    }
    *out = v == 1;
    return true;
  }
};

}  // namespace

std::string pelk_automation_file_path(const char* config_directory, const char* character) {
  return std::string(config_directory) + "/char_configs/" + character + ".auto.xml";
}

// The element names must match those the parser compares, because it refuses the whole text over
// an unknown one.
std::string pelk_automation_to_xml(const pelk_automation_data& data) {
  pelk_xml_string_writer w;
  w.write_header();
  w.write_tag("automation", 1, nullptr);
  put_value(w, "separator", data.separator);
  for (const pelk_alias& a : data.aliases) {
    w.write_tag("alias", 1, nullptr);
    put_value(w, "name", a.name);
    put_value(w, "expansion", a.expansion);
    put_value(w, "enabled", a.enabled ? "1" : "0");
    w.end_tag("alias", 1);
  }
  for (const pelk_trigger& t : data.triggers) {
    w.write_tag("trigger", 1, nullptr);
    put_value(w, "pattern", t.pattern);
    put_value(w, "action", t.action);
    put_value(w, "enabled", t.enabled ? "1" : "0");
    w.end_tag("trigger", 1);
  }
  w.end_tag("automation", 1);
  return w.text();
}

bool pelk_automation_from_xml(const char* text, size_t length, pelk_automation_data* data,
                              std::string* why) {
  *data = pelk_automation_data();
  // The header is the first line, checked without its newline; the XML reader starts behind it.
  // Without a newline the reader gets nothing to read.
  const char* newline = (const char*)memchr(text, '\n', length);
  const std::string header(text, newline ? (size_t)(newline - text) : length);
  if (!pelk_xml_reader::check_xml_header_string(header.c_str())) {
    *why = "no XML header";
    return false;
  }
  const size_t skip = newline ? (size_t)(newline - text) + 1 : length;
  pelk_xml_memory_reader r(text + skip, length - skip);
  reader in{r, why};
  char tag[value_size];
  bool seen = false;
  // Ends after the first <automation> element; what follows it is not looked at.
  while (!seen) {
    if (!r.read_tag(tag, sizeof(tag))) {
      if (r.at_end()) break;
      continue;
    }
    if (strcasecmp(tag, "automation") != 0) {
      *why = std::string("unknown element <") + tag + ">";
      return false;
    }
    seen = true;
    const bool ok = in.children([&](const char* child) {
      if (!strcasecmp(child, "separator")) return in.text(&data->separator);
      if (!strcasecmp(child, "alias")) {
        // Tested before the element is read, so the list cannot pass its maximum. The message
        // spells the number out and has to follow the constant.
        if (data->aliases.size() >= pelk_alias_table::max_aliases) {
          *why = "more than 500 aliases";
          return false;
        }
        pelk_alias a;
        bool named = false;
        if (!in.children([&](const char* f) {
              // Assigns and returns at once: a failed read ends the walk, a good one marks the
              // alias as named.
              if (!strcasecmp(f, "name")) return named = in.text(&a.name);
              if (!strcasecmp(f, "expansion")) return in.text(&a.expansion);
              if (!strcasecmp(f, "enabled")) return in.flag(&a.enabled);
              *why = std::string("unknown element <") + f + ">";
              return false;
            }))
          return false;
        if (!named) {
          *why = "an alias without a name";
          return false;
        }
        data->aliases.push_back(a);
        return true;
      }
      if (!strcasecmp(child, "trigger")) {
        if (data->triggers.size() >= pelk_trigger_set::max_triggers) {
          *why = "more than 500 triggers";
          return false;
        }
        // Unlike an alias's name, no field is required here; an absent one keeps the default from
        // pelk_trigger.
        pelk_trigger t;
        if (!in.children([&](const char* f) {
              if (!strcasecmp(f, "pattern")) return in.text(&t.pattern);
              if (!strcasecmp(f, "action")) return in.text(&t.action);
              if (!strcasecmp(f, "enabled")) return in.flag(&t.enabled);
              *why = std::string("unknown element <") + f + ">";
              return false;
            }))
          return false;
        data->triggers.push_back(t);
        return true;
      }
      *why = std::string("unknown element <") + child + ">";
      return false;
    });
    if (!ok) return false;
  }
  if (!seen) {
    *why = "no <automation> element";
    return false;
  }
  return true;
}

bool pelk_save_automation_file(const std::string& path, const pelk_automation_data& data,
                               std::string* why) {
  const std::string text = pelk_automation_to_xml(data);
  pelk_atomic_file out(path);
  if (!out.file()) {
    *why = std::string("cannot create ") + out.temporary_path() + ": " + strerror(errno);
    return false;
  }
  // The commit is reached only when all bytes were accepted, so a short write does not replace the
  // old file.
  if (fwrite(text.data(), 1, text.size(), out.file()) != text.size() || !out.commit()) {
    *why = "cannot write " + path;
    return false;
  }
  return true;
}

int pelk_load_automation_file(const std::string& path, pelk_automation_data* data,
                              std::string* why) {
  struct stat st;
  // lstat looks at the entry itself, so a symbolic link is refused below as not regular.
  if (lstat(path.c_str(), &st) != 0) return 0;
  if (!S_ISREG(st.st_mode)) {
    *why = "not a regular file";
    return -1;
  }
  if (st.st_size > pelk_automation_file_limit) {
    *why = "larger than 8 MiB";
    return -1;
  }
  FILE* f = pelk_open_settings_file(path.c_str());
  if (!f) {
    *why = "cannot be opened";
    return -1;
  }
  // One byte more than it had shows a file that grew meanwhile.
  std::vector<char> text((size_t)st.st_size + 1);
  const size_t n = fread(text.data(), 1, text.size(), f);
  fclose(f);
  if (n > (size_t)st.st_size) {
    *why = "changed while it was read";
    return -1;
  }
  // The parser clears *data first, so a failure here can leave part of the file in it; the earlier
  // returns leave it untouched.
  return pelk_automation_from_xml(text.data(), n, data, why) ? 1 : -1;
}
