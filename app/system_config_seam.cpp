#include "app/system_config_seam.h"

#include <unistd.h>

#include "config/kx_config.h"
#include "config/system_config.h"
#include "config/wx_config_store.h"
#include "config/wx_fonts.h"
#include "display/memory_blocks.h"
#include "panels/font.h"
#include "support/debug_log.h"
#include "support/platform.h"

void pelk_load_system_config() {
  // A fresh record starts with the fonts the client made at start-up.
  char_config_font_defaults defaults;
  if (pelk_main_font) {
    defaults.font = kx_font_description(*pelk_main_font);
    defaults.font_size = pelk_main_font->GetPointSize();
  }
  if (pelk_small_font) {
    defaults.button_font = kx_font_description(*pelk_small_font);
    defaults.button_font_size = pelk_small_font->GetPointSize();
  }
  kx_config().set_font_defaults(defaults);
  kx_system().set_registry_opener(kx_open_wx_config_store);
  kx_system().load_system_config();
  // The file step chooses the current record; make sure there is one even
  // when the configuration directory is missing.
  if (!kx_config().current()) kx_config().setup_default_config(nullptr);
  display_set_memory_limit((size_t)kx_system().scrollback_limit_mb() << 20);
}

void pelk_save_system_config() {
  // Also saves every named character record.
  kx_system().save_system_config();
}

namespace {
void forced_exit_thread(void*) {
  sleep_ms(2 * 20);
  if (debug_level >= 2) debug_log("pelk_mw::shutdown - exit forced.\n");
  _exit(0);
}
}  // namespace

void pelk_arm_forced_exit() {
  static bool armed = false;
  if (armed) return;
  armed = true;
  pelk_thread_create("forced exit", forced_exit_thread, nullptr);
}
