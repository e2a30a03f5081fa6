// A window manager's close request, for tests under an X server that runs
// none. Kept apart from the tests: the X headers' macros clash with gtest's.
#pragma once

#include <string>

namespace e2e {

// Sends WM_DELETE_WINDOW to the X window with this id (as xdotool prints
// it); false when the display or the id cannot be used.
bool request_close(const std::string& window);

}  // namespace e2e
