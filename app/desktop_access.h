// The desktop's accessibility, the only place that speaks GTK and GIO: the
// accessible name and description a screen reader reads for a window, and
// whether the desktop says its screen reader is running.
#pragma once

class wxWindow;

// Sets the accessible object's name and description of window (either may
// be null: left as it is).
void pelk_set_accessible_text(wxWindow* window, const char* name, const char* description);
// The accessible description of window as set ("" when none); for tests.
const char* pelk_accessible_description(wxWindow* window);
// True when org.gnome.desktop.a11y.applications screen-reader-enabled is
// set; false when that schema or key is not installed.
bool pelk_desktop_screen_reader_enabled();
