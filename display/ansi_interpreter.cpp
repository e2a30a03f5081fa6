// The ANSI interpreter and render list of a text display.
#include <cstdio>
#include <cstring>
#include <random>

#include "display/ansi_display_core.h"
#include "display/ansi_palette.h"
#include "display/byte_scan.h"
#include "support/debug_log.h"

namespace {

const pelk_color reverse_background{64, 64, 64};
const pelk_color black{0, 0, 0};

// A rerender appends stored runs in pieces small enough that tab expansion
// (at most 8 characters per byte) never reaches the append limit.
constexpr int rerender_piece = pelk_text_buffer::max_append / 8;

// What the colour codes of one number do, so the stream's codes need no
// switch (its colours change too often for the branches to be guessed):
// the attributes and the colour code they set, -1 for unchanged; codes
// not in the table take the general path.
struct sgr_effect {
  signed char attributes;
  signed char code;
  bool known;
};
constexpr int sgr_table_size = 0x38;

struct sgr_tables {
  sgr_effect effect[sgr_table_size];
  // Palette entry of each colour code and attribute flag (-1 for none).
  signed char palette_index[sgr_table_size][32];
  constexpr sgr_tables() : effect{}, palette_index{} {
    for (int v = 0; v < sgr_table_size; v++) {
      effect[v] = {-1, -1, false};
      for (int a = 0; a < 32; a++) palette_index[v][a] = (signed char)ansi_palette_index(v, a);
    }
    effect[0] = {0, 0, true};
    effect[1] = {ANSI_ATTR_BRIGHT, -1, true};
    effect[2] = {ANSI_ATTR_DIM, -1, true};
    effect[5] = {ANSI_ATTR_BLINK, -1, true};
    effect[7] = {ANSI_ATTR_REVERSE, -1, true};
    effect[0x22] = {0, -1, true};
    for (int v = 0x31; v <= 0x37; v++) effect[v] = {-1, (signed char)v, true};
  }
};
// Made by the compiler, so ready before any display is made.
constexpr sgr_tables sgr;

}  // namespace

// text must not be null: the render list takes its store from it, and reset_colors already sends
// it the first colours.
pelk_ansi_display_core::pelk_ansi_display_core(pelk_text_buffer* text)
    : text_(text), render_list_(&text->store()) {
  text_->set_owner_display(this);
  reset_colors();
}

void pelk_ansi_display_core::flush_output(char* buffer, int* used, bool* tab) {
  if (*used == 0) return;
  const int n = *used;
  buffer[n] = 0;
  *used = 0;
  // A newline ends the output buffer, so one can only be its last byte;
  // bytes >= 0x80 became '.', so only a tab needs the buffer's translation.
  const int column_after = buffer[n - 1] == '\n' ? 0 : -1;
  add_run(buffer, n, *tab ? run_translated : column_after);
  *tab = false;
}

void pelk_ansi_display_core::flush_runs() {
  if (!batch_count_) return;
  text_->append_stored_runs(batch_, batch_count_);
  batch_count_ = 0;
  batch_bytes_ = 0;
}

void pelk_ansi_display_core::display_ansi_text(const char* bytes, int length) {
  if (!bytes || length <= 0) return;
  got_data_ = 1;
  const int outer_origin = origin_;
  origin_ = pelk_origin_server;
  char out[output_buffer_size + 1];
  int used = 0;
  bool tab = false;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
  const unsigned char* end = p + length;
  while (p < end) {
    if (parser_state_ == 1 && *p != 27) {
      // Plain text is the bulk of what arrives: copy a run of it at once,
      // up to where the output buffer fills (an escape, often the second
      // code in a row, is not plain).
      const size_t room = (size_t)(output_buffer_size - used);
      const size_t left = (size_t)(end - p);
      const size_t k = display_copy_run(p, left < room ? left : room, 28, 126, out + used);
      if (k) {
        used += (int)k;
        p += k;
        if (used == output_buffer_size) flush_output(out, &used, &tab);
        // What follows is read below at once (not scanned again).
        if (p == end) break;
      }
    }
    unsigned char c = *p++;
    if (parser_state_ == 1) {
      // An escape is the commonest byte that is not plain text.
      if (c == 27) {
        flush_output(out, &used, &tab);
        // A whole code in this chunk is read at once: ESC '[' digits, then
        // the byte that ends it, as the states below would read it.
        const unsigned char* q = p;
        if (q < end && *q == '[') {
          unsigned value = 0;
          for (q++; q < end && *q >= '0' && *q <= '9'; q++)
            value = value * 16 + (unsigned)(*q - '0');
          if (q < end) {
            p = q + 1;
            if (*q == 'm' && value < (unsigned)sgr_table_size && sgr.effect[value].known) {
              const sgr_effect e = sgr.effect[value];
              if (e.attributes >= 0) attributes_ = e.attributes;
              if (e.code >= 0) color_code_ = e.code;
              // The colour is looked up when text comes: the stream often
              // sets attribute and colour in two codes, and only the last
              // state counts (resolve_codes).
              codes_changed_ |= attributes_ != applied_attributes_ || color_code_ != applied_code_;
            } else {
              resolve_codes();
              process_ansi_code((int)value, *q);
            }
            continue;
          }
        }
        parser_state_ = 2;
        csi_stage_ = 0;
        csi_value_ = 0;
      } else if (c >= 28 && c <= 126) {
        out[used++] = (char)c;
        if (used == output_buffer_size) flush_output(out, &used, &tab);
      } else if (c >= 128) {
        out[used++] = '.';
        if (used == output_buffer_size) flush_output(out, &used, &tab);
      } else if (c == '\t') {
        tab = true;
        out[used++] = (char)c;
        if (used == output_buffer_size) flush_output(out, &used, &tab);
      } else if (c == '\n') {
        out[used++] = (char)c;
        flush_output(out, &used, &tab);
      }
      // Every other control byte (carriage return included) is dropped.
    } else if (csi_stage_ == 0) {
      resolve_codes();
      parser_state_ = 1;
      if (c == '[') {
        parser_state_ = 2;
        csi_stage_ = 1;
      } else {
        single_character_code(c);
      }
    } else if (c >= '0' && c <= '9') {
      csi_value_ = csi_value_ * 16 + (unsigned)(c - '0');
    } else {
      resolve_codes();
      parser_state_ = 1;
      process_ansi_code((int)csi_value_, c);
    }
  }
  flush_output(out, &used, &tab);
  flush_runs();
  resolve_codes();
  apply_deferred_colors();
  origin_ = outer_origin;
  show_memory_notice();
}

pelk_line_assembler& pelk_ansi_display_core::line_tap() {
  if (!tap_) tap_ = std::make_unique<pelk_line_assembler>();
  return *tap_;
}

void pelk_ansi_display_core::single_character_code(int c) {
  if (c == 'c') {
    reset_colors();
    // The newlines go in pieces so no allocation can fail here.
    char newlines[65];
    memset(newlines, '\n', 64);
    newlines[64] = 0;
    // With 40 visible lines this makes 81 newlines: one piece of 64, then 17 taken from the tail
    // of the same array, where the terminator already stands.
    for (int left = 2 * text_->get_visible_line_count() + 1; left > 0; left -= 64)
      add_text(left >= 64 ? newlines : newlines + 64 - left);
    return;
  }
  if (debug_level >= 2) debug_log("process_ansi_code(1) - got unhandled code %d.\n", c);
}

void pelk_ansi_display_core::process_ansi_code(int value, int final_char) {
  if (final_char != 'm') {
    if (debug_level >= 2)
      debug_log("process_ansi_code(2) - ignoring unhandled code %d.\n", final_char);
    return;
  }
  switch (value) {
    case 0:
      attributes_ = 0;
      color_code_ = 0;
      break;
    case 1: attributes_ = ANSI_ATTR_BRIGHT; break;
    case 2: attributes_ = ANSI_ATTR_DIM; break;
    case 5: attributes_ = ANSI_ATTR_BLINK; break;
    case 7: attributes_ = ANSI_ATTR_REVERSE; break;
    case 0x22: attributes_ = 0; break;
    case 0x31:
    case 0x32:
    case 0x33:
    case 0x34:
    case 0x35:
    case 0x36:
    case 0x37: color_code_ = value; break;
    default:
      if (debug_level >= 2)
        debug_log("error in pelk_ansi_display::process_ansi_code() - bad value '%d'.\n", value);
      break;
  }
  process_ansi_color();
}

void pelk_ansi_display_core::apply_colors_to_text(int rgb, int attributes) {
  text_->set_colors_rgb((uint32_t)rgb,
                        attributes == ANSI_ATTR_REVERSE ? reverse_background : black);
}

void pelk_ansi_display_core::process_ansi_color() {
  if (!choose_color() || updates_suspended_) return;
  colors_deferred_ = false;
  apply_colors_to_text(next_color_, next_attributes_);
}

void pelk_ansi_display_core::resolve_codes() {
  if (!codes_changed_) return;
  codes_changed_ = false;
  // One of the codes left the colour last applied: as if each had been
  // looked up in turn, the last state is (even when back where it began).
  if (choose_color(true) && !updates_suspended_) colors_deferred_ = true;
}

void pelk_ansi_display_core::apply_deferred_colors() {
  if (!colors_deferred_) return;
  colors_deferred_ = false;
  apply_colors_to_text(next_color_, next_attributes_);
}

inline bool pelk_ansi_display_core::choose_color(bool again) {
  // What is applied already came from a valid palette entry.
  if (!again && attributes_ == applied_attributes_ && color_code_ == applied_code_) return false;
  int index = (unsigned)color_code_ < (unsigned)sgr_table_size && (unsigned)attributes_ < 32
                  ? sgr.palette_index[color_code_][attributes_]
              : color_code_ > 0x37 ? -1
                                   : ansi_palette_index(color_code_, attributes_);
  if (index < 0) {
    if (debug_level >= 2)
      debug_log("error in pelk_ansi_display::process_ansi_color() - bad color '%d'?\n",
                color_code_);
    return false;
  }
  int rgb = ansi_current_palette()[index];
  next_color_ = rgb;
  next_code_ = color_code_;
  next_attributes_ = attributes_;
  if (render_list_.pending_empty()) {
    temp_color_ = rgb;
    temp_code_ = color_code_;
    temp_attributes_ = attributes_;
  }
  applied_attributes_ = attributes_;
  applied_code_ = color_code_;
  return true;
}

void pelk_ansi_display_core::add_text(const char* text) {
  if (!text || !*text) return;
  add_run(text, (int)strlen(text), run_translated);
  show_memory_notice();
}

void pelk_ansi_display_core::add_run(const char* text, int length, int column_after) {
  resolve_codes();
  apply_deferred_colors();
  if (next_attributes_ != temp_attributes_ || next_color_ != temp_color_) rerender_flush();
  if (tap_) tap_->add(text, length, (uint32_t)temp_color_, (uint32_t)temp_attributes_, origin_);
  const uint32_t style = pelk_render_list::style_of(temp_color_, temp_attributes_, temp_code_);
  if (updates_suspended_) {
    render_list_.append_styled(text, length, style);
    return;
  }
  // The buffer takes its memory first (for the runs still waiting too), so
  // that storing the text for the render list cannot take it away; then
  // both keep the one stored copy.
  const bool plain = column_after != run_translated;
  if (!plain) flush_runs();
  const size_t runs = batch_count_ + 1, bytes = batch_bytes_ + (size_t)length;
  const bool show = text_->has_room_for(runs, bytes) || text_->reserve_runs(runs, bytes);
  const uint64_t pos = render_list_.append_styled(text, length, style);
  if (!show) return;
  if (pos == pelk_text_store_user::nothing) {
    flush_runs();
    text_->append_text(text, length);
  } else if (!plain) {
    text_->append_stored_text(text, length, pos);
  } else {
    // Shown with the others of this chunk: one lock and one layout pass.
    batch_[batch_count_++] = {pos, (uint32_t)length, text_->foreground_rgb(), column_after};
    batch_bytes_ += (size_t)length;
    if (batch_count_ == batch_size) flush_runs();
  }
}

void pelk_ansi_display_core::show_memory_notice() {
  if (memory_notice_shown_ || text_->store().releases() == 0) return;
  memory_notice_shown_ = true;
  const int attributes = attributes_, code = color_code_;
  char notice[160];
  snprintf(
      notice, sizeof notice,
      "\nThe scrollback reached its memory limit of %llu MB: the oldest lines are released from now on.\n",
      (unsigned long long)(display_memory_limit() >> 20));
  set_text_style(1, 0x33);
  add_text(notice);
  // The stream goes on in the colour it had.
  attributes_ = attributes;
  color_code_ = code;
  process_ansi_color();
}

void pelk_ansi_display_core::rerender_flush() {
  if (render_list_.pending_empty()) {
    if (debug_level >= 2)
      debug_log("pelk_ansi_display - rerender_flush() - temp space was empty, WTF?\n");
    return;
  }
  render_list_.flush();
  temp_color_ = next_color_;
  temp_attributes_ = next_attributes_;
  temp_code_ = next_code_;
}

void pelk_ansi_display_core::reset_colors() {
  attributes_ = 0;
  // The detour through 0x33 makes sure that 0x37 differs from the code last applied. Without it
  // process_ansi_color could return early and leave the next_ fields unset, which clear relies on
  // having refilled.
  color_code_ = 0x33;
  process_ansi_color();
  color_code_ = 0x37;
  process_ansi_color();
}

void pelk_ansi_display_core::set_text_style(int a, int b) {
  process_ansi_code(a, 'm');
  process_ansi_code(b, 'm');
}

void pelk_ansi_display_core::reapply_colors() {
  // No real attribute value is -1, so the early return in process_ansi_color cannot be taken.
  applied_attributes_ = -1;
  process_ansi_color();
}

void pelk_ansi_display_core::rerender() {
  if (!render_list_.pending_empty()) rerender_flush();
  text_->clear();
  // Stored runs can be longer than one append takes; they are handed on in
  // pieces, each still the one stored copy.
  render_list_.replay(
      rerender_piece, [&](const pelk_render_node& node, const char* text, int n, uint64_t pos) {
        text_->set_colors(node.color,
                          node.attributes == ANSI_ATTR_REVERSE ? reverse_background : black);
        text_->append_stored_text(text, n, pos);
      });
  // Text that arrives next keeps the colour currently in force, not the
  // colour of the last stored run.
  apply_colors_to_text(next_color_, next_attributes_);
  scroll_to_end();
}

void pelk_ansi_display_core::resume_updates() {
  if (!updates_suspended_) {
    if (debug_level >= 2)
      debug_log("Error in pelk_ansi_display::resume_updates(), updates were not suspended?\n");
    return;
  }
  updates_suspended_ = 0;
  rerender();
  repaint_all();
}

void pelk_ansi_display_core::clear() {
  display_block_batch batch;
  if (!render_list_.pending_empty()) rerender_flush();
  render_list_.clear();
  if (!updates_suspended_) text_->clear();
  temp_attributes_ = next_attributes_ = next_code_ = temp_color_ = next_color_ = 0;
  reset_colors();
  if (tap_) tap_->cleared();
}

void pelk_ansi_display_core::debug_fill() {
  std::minstd_rand random(std::random_device{}());
  auto uniform = [&](int n) { return (int)(random() % (unsigned)n); };
  long long written = 0;
  char word[16];
  for (int line = 0; line < 100000; line++) {
    int words = uniform(50);
    for (int w = 0; w < words; w++) {
      int n = 1 + uniform(10);
      int k = 0;
      for (int c = n; c >= 1; c--) word[k++] = (char)('a' + c);
      word[k++] = ' ';
      word[k] = 0;
      text_->set_colors(pelk_color{uniform(255), uniform(255), uniform(255)},
                        pelk_color{uniform(255), uniform(255), uniform(255)});
      text_->append_text(word);
      written += k;
    }
    text_->append_text("\n");
  }
  char summary[128];
  snprintf(summary, sizeof summary, "%d characters written (%d kb).\n", (int)written,
           (int)(written / 1000));
  text_->append_text(summary);
  // The chunk is a run record now and a render node one or more records.
  printf("size of pelk_textctrl_chunk %5d\n", (int)sizeof(pelk_text_run));
  printf("size of pelk_textctrl_line  %5d\n", (int)sizeof(pelk_textctrl_line));
  printf("size of wxString            %5d\n", (int)sizeof(std::string));
  printf("size of pelk_render_list    %5d\n", (int)sizeof(pelk_render_record));
  printf("entries in render list   %8d\n", render_list_.count());
  fflush(stdout);
}
