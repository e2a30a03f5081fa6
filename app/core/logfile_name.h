// What File > Save Logfile suggests: the file name (the character and the
// day, with the extension of the dialog's filter) and the folder it opens
// in (the one used last time, else the documents folder, else home).
#pragma once

#include <string>

// The dialog's filters, in its order.
enum pelk_logfile_filter { PELK_LOGFILE_HTML = 0, PELK_LOGFILE_TEXT = 1 };

// "vornhold-NAME-YYYY-MM-DD.html" or ".txt"; without a character name
// "vornhold-YYYY-MM-DD...". Bytes of the name a file name should not hold
// (separators, blanks, control and non-ASCII bytes) become '_', and a long
// name is cut.
std::string pelk_logfile_name(const std::string& character, int year, int month, int day,
                              int filter);

// The name with the extension of the other filter in place of its own
// (".html", ".htm" or ".txt", any case); a name without one of them is
// the player's own and stays.
std::string pelk_logfile_name_for_filter(const std::string& name, int filter);

// The first of last, documents and home that is a folder now; "" when
// none is.
std::string pelk_logfile_start_folder(const std::string& last, const std::string& documents,
                                      const std::string& home);

// The folder part of a chosen file's path ("/" for a file at the root, ""
// for a bare name).
std::string pelk_logfile_folder_of(const std::string& path);
