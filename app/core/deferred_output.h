// Work the main frame hands to its next tick: client text shown as one
// message (the browser's failure text is queued from wherever it is found)
// and a web address to open (a link clicked in the scrollback). Both wait
// for the tick so that nothing is shown or started from inside a paint or
// a mouse handler.
#pragma once

#include <string>

#include "support/fixed_text.h"

class pelk_deferred_output {
 public:
  // Longest address kept, as the link finder hands them out.
  static constexpr int max_url_length = 1023;

  // Appended to the text the next tick shows (cut at the fixed buffer's
  // size, never overflowing).
  void print(const char* text);
  // The "Sorry" message for an address the browser could not open.
  void browser_failed(const char* url);
  // The text waiting, or false when none; the queue is empty afterwards.
  bool take_text(std::string* text);

  // The next tick opens url (a later one replaces it); longer addresses
  // are cut to max_url_length. A null url is ignored.
  void open_url(const char* url);
  const char* pending_url() const { return url_; }
  // The address waiting, or false when none; forgotten afterwards.
  bool take_url(std::string* url);

 private:
  pelk_fixed_text text_;
  bool text_pending_ = false;
  char url_[max_url_length + 1] = {0};
  bool url_pending_ = false;
};
