// The framed panel around the input line: places the line edit inside a
// one-pixel frame and flashes the frame on the server's request.
#pragma once

#include "input/line_edit.h"
#include "panels/embedded_window.h"

class pelk_input_window : public pelk_embedded_window {
 public:
  // The line edit's window name is name + " input window".
  pelk_input_window(wxWindow* parent, pelk_input_host* host, const wxString& name);

  pelk_line_edit& line_edit() { return *edit_; }
  void start_flash_frame() { start_flash(); }

  void resize_internal(bool size_changed) override;
  void repaint_internal(pelk_bitmap& back_buffer) override;
  int animation_callback(int elapsed_ms) override;

 private:
  pelk_line_edit* edit_;
};
