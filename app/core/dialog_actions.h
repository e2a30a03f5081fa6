// The five confirmation dialogs without the toolkit: their titles, texts
// and buttons, and what each button does. The toolkit dialogs (app/dialogs)
// only show these and forward the pressed button here.
#pragma once

enum pelk_dialog_kind {
  PELK_DIALOG_NEWBIE_QUIT = 0,
  PELK_DIALOG_SAVE_QUIT,
  PELK_DIALOG_PGM_EXIT,
  PELK_DIALOG_NEWBIE_DISCONNECT,
  PELK_DIALOG_DISCONNECT,
  PELK_DIALOG_COUNT,
};

enum pelk_dialog_button {
  PELK_BUTTON_AFFIRMATIVE = 0,  // wxID_OK
  PELK_BUTTON_NEGATIVE,         // wxID_NO
  PELK_BUTTON_CANCEL,           // wxID_CANCEL
};

struct pelk_dialog_text {
  const char* class_name;
  const char* title;
  const char* text;
  const char* affirmative;
  const char* negative;  // null: no such button
  const char* cancel;
  int button_border;  // border around the button row, pixels
};

const pelk_dialog_text& pelk_dialog_texts(pelk_dialog_kind kind);

// What a button reaches in the main window.
class pelk_dialog_host {
 public:
  virtual ~pelk_dialog_host() = default;
  virtual bool dialog_connected() = 0;
  virtual void dialog_command_line(const char* text, int echo) = 0;
  virtual void dialog_shutdown() = 0;
};

// Runs the button's handler (its log line first). Lines for the game are
// passed only while connected: a button pressed after the connection
// dropped does nothing but let its dialog hide, so "Logoff" can never reach
// the disconnected-mode "quit" and end the program.
void pelk_run_dialog_button(pelk_dialog_kind kind, pelk_dialog_button button,
                            pelk_dialog_host& host);

// What a confirmation flow of the File menu or the close button does,
// given the connection and the login state (creating a character, or in
// the game): ask with a dialog (after sending a line first, where one is
// given), shut down at once, or nothing.
struct pelk_flow_step {
  bool ask = false;
  pelk_dialog_kind dialog = PELK_DIALOG_COUNT;  // when ask
  const char* command = nullptr;                // sent (not echoed) before asking
  bool shutdown = false;
};

// The close button and the program's exit.
pelk_flow_step pelk_program_exit_step(bool connected, bool creating, bool playing);
// File > Disconnect while in the game or creating a character.
pelk_flow_step pelk_disconnect_step(bool connected, bool creating);
// File > Save and Quit.
pelk_flow_step pelk_save_and_quit_step(bool connected, bool creating, bool playing);
