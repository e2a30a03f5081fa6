// What the speech of incoming game text decides without the speech
// service: which line is said next, what a flood skips, and the last lines
// kept for saying again. The service is handed one line at a time and
// reports when it has finished, so lines wait here, in one capped queue:
// a flood costs at most max_pending lines, and the player hears how many
// were left out ("... N lines skipped") before the newest ones.
#pragma once

#include <cstdint>

// The speech service as the queue sees it.
class pelk_speech_engine {
 public:
  virtual ~pelk_speech_engine() = default;
  // Connected and able to take text.
  virtual bool ready() = 0;
  // Starts saying text; false when the service refused it.
  virtual bool say(const char* text) = 0;
  // Stops what is being said at once.
  virtual void cancel() = 0;
};

class pelk_speech_queue {
 public:
  static constexpr int max_pending = 16;   // lines waiting to be said
  static constexpr int max_text = 1024;    // bytes of one line that are said
  static constexpr int recent_count = 10;  // lines kept for saying again
  // A line not reported finished after this long (plus per_byte_ms for
  // each of its bytes) counts as finished, so a lost report never
  // silences speech for good.
  static constexpr int64_t base_wait_ms = 10000;
  static constexpr int64_t per_byte_ms = 150;

  explicit pelk_speech_queue(pelk_speech_engine& engine) : engine_(engine) {}

  // A new line of game text: said at once when nothing is being said,
  // otherwise queued; a full queue drops its oldest line. Blank lines are
  // neither said nor kept.
  void add_line(const char* text, int length);
  // The service finished (or cancelled) what it was saying.
  void finished();
  // Says the next waiting line when nothing is being said and the service
  // is ready (after it connected).
  void kick();
  // Silence now: what is being said stops, the queue empties.
  void stop();
  // Says the n-th latest line again (1 the latest) in place of what is
  // being said; the queue goes on after it. False when there is none.
  bool reread(int n);
  // The clock, in milliseconds; also ends a line whose report is overdue.
  void tick(int64_t now_ms);

  bool speaking() const { return speaking_; }
  int pending() const { return pending_count_; }
  int skipped() const { return skipped_; }
  // The n-th latest line (1 the latest), or null.
  const char* recent(int n) const;
  int recent_lines() const { return recent_count_; }

 private:
  bool start(const char* text, int length);

  pelk_speech_engine& engine_;
  char pending_[max_pending][max_text + 1] = {};
  int pending_length_[max_pending] = {};
  int pending_first_ = 0;
  int pending_count_ = 0;
  int skipped_ = 0;
  char scratch_[max_text + 1] = {};
  char recent_[recent_count][max_text + 1] = {};
  int recent_next_ = 0;
  int recent_count_ = 0;
  bool speaking_ = false;
  int64_t now_ms_ = 0;
  int64_t deadline_ms_ = 0;
};
