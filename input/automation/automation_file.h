// The automation file of a character, char_configs/NAME.auto.xml beside
// the character's own file: the separator, the aliases and the triggers in
// the settings' XML dialect, replaced as a whole on every save.
#pragma once

#include <cstddef>
#include <string>

#include "input/automation/automation.h"

// Larger files are refused unread: 500 aliases and 500 triggers of 1,000
// characters each, escaped, stay far below.
constexpr long pelk_automation_file_limit = 8L << 20;

std::string pelk_automation_file_path(const char* config_directory, const char* character);

// The file's text for data.
std::string pelk_automation_to_xml(const pelk_automation_data& data);
// Reads the file's text. False, with why, when it is not one (nothing of it
// should then be used).
bool pelk_automation_from_xml(const char* text, size_t length, pelk_automation_data* data,
                              std::string* why);

// Writes data to path through a temporary file renamed over it. False with
// why when it could not.
bool pelk_save_automation_file(const std::string& path, const pelk_automation_data& data,
                               std::string* why);
// 1: read into *data; 0: there is no file; -1: refused (why says why).
int pelk_load_automation_file(const std::string& path, pelk_automation_data* data,
                              std::string* why);
