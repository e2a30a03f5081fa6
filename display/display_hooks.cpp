/*
 * Defines the shared hook table and a call that tolerates unset hooks.
 */
#include "display/display_hooks.h"

pelk_display_hooks display_hooks;

int display_hook_value(int (*hook)(), int fallback) { return hook ? hook() : fallback; }
