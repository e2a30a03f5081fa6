/*
 * Checks the decisions behind the quit and disconnect dialogs without opening a window. One half
 * presses buttons against a host that records what it is told to do; the other half checks which
 * dialog, if any, a request to exit, disconnect or save and quit leads to in each connection
 * state. The lines sent matter in content, order and echo flag, so they are compared as whole
 * lists.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/dialog_actions.h"
#include "tests/support/log_capture.h"

namespace {

// Stands in for the program: it keeps command lines and shutdown requests in one list, so their
// relative order can be checked too. Setting connected to false simulates a dropped connection.
struct recording_host : pelk_dialog_host {
  bool connected = true;
  std::vector<std::string> lines;  // "echo|text", or "SHUTDOWN"
  bool dialog_connected() override { return connected; }
  void dialog_command_line(const char* text, int echo) override {
    lines.push_back(std::to_string(echo) + "|" + text);
  }
  void dialog_shutdown() override { lines.push_back("SHUTDOWN"); }
};

using lines = std::vector<std::string>;
// Shared by the two dialogs that log off with "quit -f". The first entry is an empty line, and
// none of the lines is echoed. The plain disconnect dialog differs: it sends "quit" without "-f"
// and echoes the last one.
const lines forced_logoff = {"0|", "0|recall", "0|quit -f", "0|recall", "0|quit -f"};

TEST(DialogActions, EachButtonSendsItsLinesOrQuits) {
  struct {
    pelk_dialog_kind kind;
    pelk_dialog_button button;
    lines expected;
    const char* log_line;
  } cases[] = {
      {PELK_DIALOG_NEWBIE_QUIT,
       PELK_BUTTON_AFFIRMATIVE,
       {"SHUTDOWN"},
       "pelk_newbie_quit_dialog::quit_handler()\n"},
      {PELK_DIALOG_SAVE_QUIT, PELK_BUTTON_AFFIRMATIVE, forced_logoff,
       "pelk_save_quit_dialog::logoff_handler()\n"},
      {PELK_DIALOG_PGM_EXIT, PELK_BUTTON_AFFIRMATIVE, forced_logoff,
       "pelk_pgm_exit_dialog::logoff_handler()\n"},
      {PELK_DIALOG_PGM_EXIT,
       PELK_BUTTON_NEGATIVE,
       {"SHUTDOWN"},
       "pelk_pgm_exit_dialog::quit_handler()\n"},
      {PELK_DIALOG_NEWBIE_DISCONNECT,
       PELK_BUTTON_AFFIRMATIVE,
       {"0|//disconnect"},
       "pelk_newbie_disconnect_dialog::disconnect_handler()\n"},
      {PELK_DIALOG_DISCONNECT,
       PELK_BUTTON_AFFIRMATIVE,
       {"0|", "0|recall", "0|quit", "0|recall", "1|quit"},
       "pelk_disconnect_dialog::logoff_handler()\n"},
      {PELK_DIALOG_DISCONNECT,
       PELK_BUTTON_NEGATIVE,
       {"0|//disconnect"},
       "pelk_disconnect_dialog::disconnect_handler()\n"},
  };
  for (const auto& c : cases) {
    // Opened anew for each case, so a log line from an earlier button cannot satisfy the check.
    log_capture log(2);
    recording_host host;
    pelk_run_dialog_button(c.kind, c.button, host);
    EXPECT_EQ(host.lines, c.expected) << c.log_line;
    EXPECT_TRUE(log.contains(c.log_line)) << c.log_line;
  }
  // Cancel does nothing anywhere.
  for (int k = 0; k < PELK_DIALOG_COUNT; k++) {
    // The host stays connected here, so the empty list is due to the Cancel button and not to a
    // missing connection.
    recording_host host;
    pelk_run_dialog_button(pelk_dialog_kind(k), PELK_BUTTON_CANCEL, host);
    EXPECT_TRUE(host.lines.empty()) << k;
  }
}

// Runs through every dialog with both acting buttons, including pairs that have no button text,
// such as the negative one of the save and quit dialog. Just two pairs may still act, and both
// only shut down.
TEST(DialogActions, AfterTheConnectionDroppedOnlyExitProgramStillActs) {
  // The logoff lines would reach the disconnected-mode "quit" and end the
  // program; disconnect has nothing left to end.
  for (int k = 0; k < PELK_DIALOG_COUNT; k++) {
    for (auto button : {PELK_BUTTON_AFFIRMATIVE, PELK_BUTTON_NEGATIVE}) {
      recording_host host;
      host.connected = false;
      pelk_run_dialog_button(pelk_dialog_kind(k), button, host);
      const bool quits = (k == PELK_DIALOG_NEWBIE_QUIT && button == PELK_BUTTON_AFFIRMATIVE) ||
                         (k == PELK_DIALOG_PGM_EXIT && button == PELK_BUTTON_NEGATIVE);
      EXPECT_EQ(host.lines, quits ? lines{"SHUTDOWN"} : lines{}) << k << " " << button;
    }
  }
}

TEST(DialogActions, TextsAndButtons) {
  const pelk_dialog_text& exit = pelk_dialog_texts(PELK_DIALOG_PGM_EXIT);
  EXPECT_STREQ(exit.title, "Logoff Warning");
  EXPECT_STREQ(exit.negative, "&Exit Program");
  EXPECT_EQ(exit.button_border, 10);
  EXPECT_EQ(pelk_dialog_texts(PELK_DIALOG_SAVE_QUIT).button_border, 10);
  EXPECT_EQ(pelk_dialog_texts(PELK_DIALOG_DISCONNECT).button_border, 0);
  // A null text marks a dialog that has no such button.
  EXPECT_EQ(pelk_dialog_texts(PELK_DIALOG_SAVE_QUIT).negative, nullptr);
  EXPECT_STREQ(pelk_dialog_texts(PELK_DIALOG_NEWBIE_DISCONNECT).title, "Disconnect Warning");
}

// Each row gives the expected answers of the three flows for one state. At the name prompt, for
// example, exiting shuts down at once although a connection exists, while disconnecting still
// asks.
TEST(DialogActions, FlowsAskOnlyWhileAChangeCouldBeLost) {
  enum { OFF, IDLE, CREATING, PLAYING };  // not connected / connected at the name prompt / ...
  struct {
    int state;
    pelk_dialog_kind exit_dialog;        // PELK_DIALOG_COUNT: shut down at once
    pelk_dialog_kind disconnect_dialog;  // PELK_DIALOG_COUNT: nothing
    pelk_dialog_kind save_quit_dialog;   // PELK_DIALOG_COUNT: shut down at once
  } cases[] = {
      {OFF, PELK_DIALOG_COUNT, PELK_DIALOG_COUNT, PELK_DIALOG_COUNT},
      {IDLE, PELK_DIALOG_COUNT, PELK_DIALOG_DISCONNECT, PELK_DIALOG_COUNT},
      {CREATING, PELK_DIALOG_NEWBIE_QUIT, PELK_DIALOG_NEWBIE_DISCONNECT, PELK_DIALOG_NEWBIE_QUIT},
      {PLAYING, PELK_DIALOG_PGM_EXIT, PELK_DIALOG_DISCONNECT, PELK_DIALOG_SAVE_QUIT},
  };
  for (const auto& c : cases) {
    // The single state is spread over the flags the functions take, so creating and playing are
    // never set together, and neither is set without a connection.
    const bool connected = c.state != OFF, creating = c.state == CREATING,
               playing = c.state == PLAYING;
    const pelk_flow_step exit = pelk_program_exit_step(connected, creating, playing);
    EXPECT_EQ(exit.ask, c.exit_dialog != PELK_DIALOG_COUNT) << c.state;
    // Exiting either asks or shuts down, never both and never neither.
    EXPECT_EQ(exit.shutdown, !exit.ask) << c.state;
    EXPECT_EQ(exit.dialog, c.exit_dialog) << c.state;
    // Only the logoff warning has the game check what quitting costs first.
    EXPECT_STREQ(exit.command, c.state == PLAYING ? "quit -check" : nullptr) << c.state;

    const pelk_flow_step disconnect = pelk_disconnect_step(connected, creating);
    EXPECT_EQ(disconnect.ask, c.disconnect_dialog != PELK_DIALOG_COUNT) << c.state;
    // Disconnecting must not end the program in any state, even when there is nothing to ask.
    EXPECT_FALSE(disconnect.shutdown || disconnect.command) << c.state;
    EXPECT_EQ(disconnect.dialog, c.disconnect_dialog) << c.state;

    const pelk_flow_step save_quit = pelk_save_and_quit_step(connected, creating, playing);
    EXPECT_EQ(save_quit.ask, c.save_quit_dialog != PELK_DIALOG_COUNT) << c.state;
    EXPECT_EQ(save_quit.shutdown, !save_quit.ask) << c.state;
    // Unlike a program exit, this flow sends no check command while playing, although it asks
    // there as well.
    EXPECT_EQ(save_quit.command, nullptr) << c.state;
    EXPECT_EQ(save_quit.dialog, c.save_quit_dialog) << c.state;
  }
}

}  // namespace
