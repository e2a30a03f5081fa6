// main() for GUI tests: starts the toolkit on the display in $DISPLAY
// (the test command runs a private Xvfb), then runs the tests.
#include <gtest/gtest.h>
#include <wx/wx.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Listing tests (ctest's discovery) needs no display.
  if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  wxApp::SetInstance(new wxApp());
  if (!wxEntryStart(argc, argv)) {
    fprintf(stderr, "gui test: cannot start the toolkit (no display?)\n");
    return 1;
  }
  wxTheApp->CallOnInit();
  int result = RUN_ALL_TESTS();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}
