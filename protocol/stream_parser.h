// The inbound byte stream: plain text, a telnet subset (only ECHO matters),
// the bell, and tagged records framed with semicolons:
//   ";s" NAME ";" DATA ";" ";e" NAME ";"   record with data
//   ";t" NAME ";"                          record without data
//   ";;"                                   a literal semicolon
// The state survives between reads, so anything may be split across
// chunks. Each byte is looked at once and nothing is allocated.
#pragma once

// Receives what the parser separates out.
class pelk_stream_sink {
 public:
  virtual ~pelk_stream_sink() = default;
  // Before the first byte of a received chunk and after its last.
  virtual void stream_chunk_begin() {}
  virtual void stream_chunk_end() {}
  // One run of plain text, 1 to 2562 bytes (normally at most 2560).
  virtual void stream_text(const char* text, int length) = 0;
  // IAC DONT ECHO (on = 1; show "\n" on the text target first) or
  // IAC DO ECHO (on = 0).
  virtual void stream_password_mode(int on) = 0;
  virtual void stream_bell() = 0;
  // A complete record; name and data are zero-terminated, data is "" with
  // length 0 for a record without data. Carriage returns were dropped.
  virtual void stream_record(const char* name, const char* data, int length) = 0;
};

class pelk_stream_parser {
 public:
  enum {
    STATE_TEXT = 1,
    STATE_IAC = 10,
    STATE_OPTION = 11,
    STATE_SEMICOLON = 20,
    STATE_START_NAME = 21,
    STATE_END_NAME = 22,
    STATE_DATA = 23,
    STATE_BARE_NAME = 30,
  };
  static constexpr int max_name = 63;     // 64th character drops the tag
  static constexpr int max_data = 14999;  // 15,000th byte discards the data
  static constexpr int text_run = 2560;   // longest run passed to the sink

  pelk_stream_parser() = default;
  pelk_stream_parser(const pelk_stream_parser&) = delete;
  pelk_stream_parser& operator=(const pelk_stream_parser&) = delete;

  // Parses one received chunk.
  void process_socket_data(const char* data, int length, pelk_stream_sink& sink);
  // Back to the text state with both tag names empty (data and count stay).
  void reset();

  int state() const { return state_; }
  const char* start_tag_name() const { return start_name_; }
  const char* end_tag_name() const { return end_name_; }

 private:
  void open_tag();
  void open_end_tag();

  int state_ = STATE_TEXT;
  unsigned char telnet_command_ = 0;
  int count_ = 0;
  char start_name_[max_name + 2] = {0};
  char end_name_[max_name + 2] = {0};
  char data_[max_data + 2] = {0};
};
