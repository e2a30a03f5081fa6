// Web addresses in scrollback text: which word a click falls on, and
// whether that word is an address worth opening. Pure text functions, so
// the rules are tested without a window.
#pragma once

// Longest link opened; a longer word is refused rather than cut into a
// different address.
constexpr int pelk_link_capacity = 1023;

// '#' through '~' except the apostrophe, '*', '<', '>' and the backquote.
bool pelk_is_link_char(unsigned char c);

// 1 when text reads as a web address (see the rules in the source).
int looks_like_address(const char* text);

// The link around offset in text[0..length): 1 with the inclusive indexes
// of its first and last character, 0 when the click is on no link.
int find_link(const char* text, int length, int offset, int* first, int* last);

// The text handed to the browser for the link text[first..last]: the word
// itself with "http://" in front unless it starts with a known scheme.
// 1 on success, 0 when the result would not fit in capacity bytes.
int pelk_link_url(const char* text, int first, int last, char* out, int capacity);
