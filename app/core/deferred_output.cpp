/*
 * Holds text and one web address until a caller takes them. Each has its own pending flag, which
 * taking clears, so nothing is delivered twice.
 */
#include "app/core/deferred_output.h"

#include "support/strings.h"

void pelk_deferred_output::print(const char* text) {
  text_.append(text);
  // Set even for empty text, so take_text can return true with an empty string.
  text_pending_ = true;
}

void pelk_deferred_output::browser_failed(const char* url) {
  print("\n");
  print("\n");
  print("Sorry, but I can't seem open your browser.\n");
  print("\n");
  print(url);
  print("\n");
  print("\n");
}

bool pelk_deferred_output::take_text(std::string* text) {
  if (!text_pending_) return false;
  text->assign(text_.c_str(), size_t(text_.length()));
  text_.clear();
  text_pending_ = false;
  return true;
}

void pelk_deferred_output::open_url(const char* url) {
  if (!url) return;
  // Text accumulates, but a second address replaces one not yet taken.
  safe_strcpy(url_, url, sizeof url_);
  url_pending_ = true;
}

bool pelk_deferred_output::take_url(std::string* url) {
  if (!url_pending_) return false;
  url_pending_ = false;
  url->assign(url_);
  return true;
}
