/*
 * Splits received bytes into plain text, telnet echo commands, bells and semicolon-framed records,
 * and hands them to the sink. One state machine does the work: a special byte in text leads to the
 * telnet or semicolon states, the letter after a semicolon picks the kind of tag, and the name and
 * data states fill member buffers. State, names, data and count_ stay in the parser, so a record
 * may span calls, while plain text is gathered in a local buffer that is flushed before the call
 * returns.
 */
#include "protocol/stream_parser.h"

#include <cstring>

#include "support/debug_log.h"

namespace {

constexpr unsigned char IAC = 255;
constexpr unsigned char WILL = 251;
constexpr unsigned char DO = 253;
constexpr unsigned char DONT = 254;
constexpr unsigned char TELOPT_ECHO = 1;
constexpr unsigned char BEL = 7;
constexpr unsigned char SEMI = ';';
constexpr unsigned char CR = 13;

// Pending text lives on the stack for one call; two spare bytes take the
// ";x" pair that the semicolon state may add after a flush.
struct pending_text {
  char bytes[pelk_stream_parser::text_run + 2];
  int length = 0;

  // Does nothing when empty, so callers can flush freely and the sink gets no zero-length run.
  void flush(pelk_stream_sink& sink) {
    if (length > 0) {
      sink.stream_text(bytes, length);
      length = 0;
    }
  }
};

}  // namespace

// count_ may stay as it is because open_tag and open_end_tag zero it before a name is read.
void pelk_stream_parser::reset() {
  state_ = STATE_TEXT;
  start_name_[0] = 0;
  end_name_[0] = 0;
}

// Serves both ";s" and ";t". A start name still set here means the previous record has not reached
// its end tag.
void pelk_stream_parser::open_tag() {
  if (start_name_[0] && debug_level >= 2)
    debug_log("Warning in pelk_mw::process_socket_data(), double start tags?  Previous was '%s'.\n",
              start_name_);
  count_ = 0;
  start_name_[0] = 0;
  end_name_[0] = 0;
}

// Keeps the start name, because the finished end name is compared with it.
void pelk_stream_parser::open_end_tag() {
  if (end_name_[0] && debug_level >= 2)
    debug_log("Warning in pelk_mw::process_socket_data(), double end tags?  Previous was '%s'.\n",
              end_name_);
  if (!start_name_[0] && debug_level >= 2)
    debug_log("Warning in pelk_mw::process_socket_data(), end tag '%s' without start tag.\n",
              end_name_);
  count_ = 0;
  end_name_[0] = 0;
}

void pelk_stream_parser::process_socket_data(const char* data, int length, pelk_stream_sink& sink) {
  sink.stream_chunk_begin();
  pending_text text;
  const unsigned char* in = reinterpret_cast<const unsigned char*>(data);
  int i = 0;
  if (!data) length = 0;

  while (i < length) {
    switch (state_) {
      case STATE_TEXT: {
        // Hot loop: copy ordinary bytes until a special one or a full run.
        while (i < length) {
          unsigned char b = in[i];
          if (b == IAC || b == BEL || b == SEMI) break;
          text.bytes[text.length++] = static_cast<char>(b);
          ++i;
          if (text.length >= text_run) text.flush(sink);
        }
        // The chunk ended inside plain text, so there is no byte left to classify.
        if (i >= length) break;
        unsigned char b = in[i++];
        if (b == IAC) {
          text.flush(sink);
          state_ = STATE_IAC;
        } else if (b == BEL) {
          sink.stream_bell();
        } else {
          text.flush(sink);
          state_ = STATE_SEMICOLON;
        }
        break;
      }

      case STATE_IAC: {
        unsigned char b = in[i++];
        telnet_command_ = b;
        // Commands 251 to 254 carry one option byte, which must be consumed or it would show up as
        // text. Any other byte after IAC, a second 255 included, is dropped and text resumes.
        state_ = (b >= WILL && b <= DONT) ? STATE_OPTION : STATE_TEXT;
        break;
      }

      case STATE_OPTION: {
        unsigned char b = in[i++];
        if (b == TELOPT_ECHO) {
          text.flush(sink);
          if (telnet_command_ == DONT) sink.stream_password_mode(1);
          else if (telnet_command_ == DO) sink.stream_password_mode(0);
        }
        state_ = STATE_TEXT;
        break;
      }

      case STATE_SEMICOLON: {
        unsigned char b = in[i++];
        if (b == SEMI) {
          text.bytes[text.length++] = ';';
          state_ = STATE_TEXT;
        } else if (b == 't') {
          open_tag();
          state_ = STATE_BARE_NAME;
        } else if (b == 's') {
          open_tag();
          state_ = STATE_START_NAME;
        } else if (b == 'e') {
          open_end_tag();
          state_ = STATE_END_NAME;
        } else {
          // An unknown letter does not make a tag, so both bytes go back into the text: "a;b"
          // comes out unchanged, as the runs "a" and ";b".
          if (debug_level >= 2) {
            debug_log("Warning in pelk_mw::process_socket_data(), semicolon found?\n");
            debug_log("Current string data ->%.*s<-\n", length, data);
          }
          text.bytes[text.length++] = ';';
          text.bytes[text.length++] = static_cast<char>(b);
          state_ = STATE_TEXT;
        }
        break;
      }

      case STATE_START_NAME:
      case STATE_BARE_NAME:
      case STATE_END_NAME: {
        char* name = (state_ == STATE_END_NAME) ? end_name_ : start_name_;
        unsigned char b = in[i++];
        if (b == SEMI) {
          name[count_] = 0;
          if (state_ == STATE_START_NAME) {
            count_ = 0;
            state_ = STATE_DATA;
          } else if (state_ == STATE_BARE_NAME) {
            // The state is settled before the call so that a handler that
            // resets the stream (a client message) is not overridden.
            state_ = STATE_TEXT;
            count_ = 0;
            data_[0] = 0;
            sink.stream_record(start_name_, data_, 0);
            // Cleared only after the call, since the sink is handed this very buffer; left set, it
            // would make the next tag log a double start.
            start_name_[0] = 0;
          } else {
            // A mismatch is only logged: a record with data was already delivered when its data
            // ended.
            if (debug_level >= 2 && strcmp(end_name_, start_name_) != 0)
              debug_log(
                  "Warning pelk_mw::process_socket_data(), kxe tag '%s' does not match kxs tag '%s'.\n",
                  end_name_, start_name_);
            start_name_[0] = 0;
            end_name_[0] = 0;
            count_ = 0;
            state_ = STATE_TEXT;
          }
          break;
        }
        name[count_++] = static_cast<char>(b);
        // The 64th byte makes count_ 64, and the terminator then fills index 64, the last of the
        // buffer's 65 bytes. What remains of the name is read as plain text.
        if (count_ > max_name) {
          name[count_] = 0;
          if (debug_level >= 2) {
            const char* kind = state_ == STATE_START_NAME  ? "kxs"
                               : state_ == STATE_BARE_NAME ? "kxt"
                                                           : "kxe";
            debug_log("Warning in pelk_mw::process_socket_data(), %s tag '%s' too long?\n", kind,
                      name);
          }
          name[0] = 0;
          count_ = 0;
          state_ = STATE_TEXT;
        }
        break;
      }

      case STATE_DATA: {
        // Copy data bytes in a tight loop up to the closing semicolon.
        while (i < length) {
          unsigned char b = in[i++];
          if (b == SEMI) {
            data_[count_] = 0;
            // The semicolon that ends the data also introduces the end tag, so the next byte is
            // read as its letter: ";shp;90;ehp;" delivers "hp" with "90" and then reads the end
            // name "hp".
            state_ = STATE_SEMICOLON;
            sink.stream_record(start_name_, data_, count_);
            break;
          }
          // Skipped before the store, so carriage returns count neither toward max_data nor in the
          // length the sink gets.
          if (b == CR) continue;
          data_[count_++] = static_cast<char>(b);
          if (count_ > max_data) {
            if (debug_level >= 2)
              debug_log(
                  "Warning in pelk_mw::process_socket_data(), tagged data was too long, discarding.\n");
            // The start name stays set for the end tag still to come; the rest of the data is read
            // as plain text.
            data_[0] = 0;
            count_ = 0;
            state_ = STATE_TEXT;
            break;
          }
        }
        break;
      }

      default:
        // Unknown state (memory corruption is the only way here): recover.
        state_ = STATE_TEXT;
        break;
    }
  }

  text.flush(sink);
  sink.stream_chunk_end();
}
