// Every record the writer can produce survives a save and a load: a
// character record of any names, texts and numbers is made current and
// saved with the system file, then a fresh start loads both files. The
// record must come back as the load check would leave it, texts the reader
// cannot take (bytes outside printable ASCII) as their defaults, under its
// own name when that name may be a file name, and not at all otherwise.
#include <cstdint>
#include <cstring>
#include <string>

#include "config/kx_config.h"
#include "config/system_config.h"
#include "fuzz/config_files.h"

namespace {

// Longest text either settings file reads back.
constexpr size_t text_limit = 999;

std::string text(fuzz::input& in, size_t max) {
  std::string s = in.piece(max);
  s.resize(strlen(s.c_str()));  // texts are C strings in the client
  return s;
}

bool readable(const std::string& s) {
  for (unsigned char c : s)
    if (c < 32 || c > 126) return false;
  return true;
}

// What the reader gives back for a text written by the writer.
std::string read_back(const std::string& s, size_t limit) {
  return readable(s) ? s.substr(0, limit) : std::string();
}

int* int_field(char_config& c, int index) {
  // Every int setting, in declaration order, after the fonts.
  int* fields[] = {&c.keypad_walking,
                   &c.url_hotlinking,
                   &c.compact_mode,
                   &c.cmd_pushthrough,
                   &c.local_echo,
                   &c.cmd_separator,
                   &c.hint_button_enable,
                   &c.direction_button_enable,
                   &c.fkey_button_display,
                   &c.button_tooltips,
                   &c.status_bar,
                   &c.sky_bar,
                   &c.exp_display,
                   &c.hpbar_enable,
                   &c.hp_display,
                   &c.enemy_hpbar_enable,
                   &c.enemy_hp_display,
                   &c.group_status_display,
                   &c.group_status_inverted_bars,
                   &c.popup_display,
                   &c.locking_scrollback_enable,
                   &c.mw_scrollbar_enable,
                   &c.current_layout,
                   &c.current_theme,
                   &c.current_background_theme,
                   &c.font_colors_setting,
                   &c.theme_bg_setting,
                   &c.automap_docked,
                   &c.automap_display,
                   &c.automap_size,
                   &c.input_height,
                   &c.channel_window_enable,
                   &c.channel_window_height,
                   &c.channel_window_dupe,
                   &c.colorflash_enable,
                   &c.speak_incoming_text,
                   &c.font_size,
                   &c.button_font_size};
  return index < (int)(sizeof(fields) / sizeof(fields[0])) ? fields[index] : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quiet_logs();
  fuzz::config_dir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::input in(data, size);
  fuzz::empty_config_dir();

  char_config record;
  record.name = text(in, 255);
  record.font = text(in, 255) + std::string(in.byte() % 4 == 0 ? 1000 : 0, '&');
  record.button_font = text(in, 255);
  for (int i = 0; int* field = int_field(record, i); i++) *field = (int)in.u32();
  for (int n = in.byte() % 6; n > 0; n--) {
    single_popup_window p;
    p.name = text(in, 120);
    p.x = (int)in.u32();
    p.y = (int)in.u32();
    p.width = (int)in.u32();
    p.height = (int)in.u32();
    record.popup_window_list.push_back(p);
  }
  const int audio = (int)in.u32();

  {
    KxConfig cfg;
    kx_system_config sys(cfg);
    cfg.setup_default_config(nullptr);
    *cfg.current() = record;
    cfg.load_system_audio(audio);
    if (!sys.save_system_config_file()) __builtin_trap();
  }

  KxConfig cfg;
  kx_system_config sys(cfg);
  sys.load_system_config_file();
  if (cfg.get_system_audio() != audio) __builtin_trap();
  if (sys.curr_config() != read_back(record.name, text_limit)) __builtin_trap();
  const char_config* loaded = cfg.current();
  if (!loaded) __builtin_trap();
  if (!char_config_name_is_safe(record.name)) {
    // Kept in memory only: nothing was written, the fresh start has a blank
    // record.
    if (!loaded->name.empty()) __builtin_trap();
    return 0;
  }
  char_config expected = record;
  expected.apply_load_check();
  expected.font = read_back(record.font, text_limit);
  expected.button_font = read_back(record.button_font, text_limit);
  for (auto& p : expected.popup_window_list)
    p.name = read_back(p.name, single_popup_window::max_name_length);
  if (fuzz::file_form(*loaded) != fuzz::file_form(expected)) __builtin_trap();
  return 0;
}
