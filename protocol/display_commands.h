// The automap toggle shared by the server's display command "automap" and
// the "&Automap" menu item: store the setting, follow it in the menus,
// show or hide the automap (docked or in its own frame), lay out again.
#pragma once

class KxConfig;

void pelk_automap_toggle(KxConfig& config, int value);
