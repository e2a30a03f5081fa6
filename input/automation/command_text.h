// The text rules shared by command stacking, aliases and trigger actions:
// splitting a line at the command separator and filling "$" markers from
// the words of a typed line or the groups of a match. No toolkit, no state.
#pragma once

#include <string>
#include <vector>

// Splits text at sep (empty: the whole text is one piece). A doubled
// separator stands for one literal separator. False, with out holding what
// was split so far, when more than max_pieces pieces would result.
bool pelk_split_commands(const std::string& text, const std::string& sep, size_t max_pieces,
                         std::vector<std::string>* out);

// The value of each "$" marker: values[0] for "$0" ... values[9] for "$9";
// rest for "$*". "$$" is one "$"; any other "$" stays as it is.
struct pelk_marker_values {
  const char* begin[10] = {};
  size_t length[10] = {};
  const char* rest = "";
  size_t rest_length = 0;
};

// Appends templ with its markers filled to *out. False once *out would pass
// max_length (it is then cut there).
bool pelk_fill_markers(const std::string& templ, const pelk_marker_values& values,
                       size_t max_length, std::string* out);

// The words of a typed line after its first: "$1".."$9" and "$*" (values[0]
// is the first word itself).
pelk_marker_values pelk_words_of(const std::string& line);

// True when text, after leading blanks, starts with "//" (a client command).
bool pelk_is_client_command(const std::string& text);
