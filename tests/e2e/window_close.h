// A window manager's close request, for tests under an X server that runs
// none, and the maximise request to one that runs. Kept apart from the tests: the X headers' macros
// clash with gtest's.
#pragma once

#include <string>

namespace e2e {

// Sends WM_DELETE_WINDOW to the X window with this id (as xdotool prints
// it); false when the display or the id cannot be used.
bool request_close(const std::string& window);

// Asks the window manager to maximise the window (or to stop maximising
// it), as its title bar's button does; false when the request could not
// be sent.
bool request_maximize(const std::string& window, bool maximize);

}  // namespace e2e
