#include "app/system_config_seam.h"

#include <unistd.h>

#include "config/kx_config.h"
#include "support/debug_log.h"
#include "support/platform.h"

void pelk_load_system_config() {
  // Until the system file is read here, the current character record is
  // the default one, as after a first start.
  if (!kx_config().current()) kx_config().setup_default_config(nullptr);
}

void pelk_save_system_config() {
  // Saving the named character records is part of every system save.
  kx_config().save_all_named();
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
