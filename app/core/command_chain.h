// The program's own "//" commands beyond the session's: each feature that
// has commands (the session log, reconnect, aliases...) answers them
// through a handler, tried in the order added, after every command the
// session itself knows, so no existing abbreviation changes meaning.
#pragma once

class pelk_program_command {
 public:
  virtual ~pelk_program_command() = default;
  // 1 when text was this handler's command (it is then never sent).
  virtual int run_command(const char* text) = 0;
};

class pelk_program_commands {
 public:
  static constexpr int max_handlers = 16;

  // False when full.
  bool add(pelk_program_command* handler) {
    if (!handler || count_ == max_handlers) return false;
    handlers_[count_++] = handler;
    return true;
  }
  // 1 when a handler took the line.
  int run(const char* text) {
    for (int i = 0; i < count_; ++i)
      if (handlers_[i]->run_command(text)) return 1;
    return 0;
  }

 private:
  pelk_program_command* handlers_[max_handlers] = {};
  int count_ = 0;
};
