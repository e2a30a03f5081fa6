// Word matching and bounded text helpers shared by the whole program.
// Words are separated by blanks, tabs and line feeds; quotes mean nothing.
#pragma once

#include <cstddef>
#include <string>

class pelk_fixed_text;

const char* next_arg(const char* text);
int word_equals(const char* a, const char* b);
int is_prefix(const char* word, const char* text);
int is_abbrev(const char* typed, const char* full, int minimum);
int any_word_equals(const char* word, const char* list);
int parse_int(const char* text, int* out);
int safe_strcpy(char* dest, const char* src, int size);

// Toolkit text (UTF-8) to the program's single-byte text: printable ASCII,
// tab, line feed and carriage return are kept, every other code point
// becomes one '.'.
void to_program_text(const char* utf8, size_t length, std::string& out);

int base64_append(pelk_fixed_text& buffer, const char* data);
