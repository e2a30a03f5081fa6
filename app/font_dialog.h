// A small font chooser that is not modal: a face list and a point size,
// preset with a font; OK hands the chosen font to a callback. The toolkit's
// own font dialog only runs modally (a nested event loop that would hold up
// everything the main window's timers drive), so the main window uses this.
#pragma once

#include <wx/dialog.h>
#include <wx/font.h>

#include <functional>

class wxListBox;
class wxSpinCtrl;

class pelk_font_dialog : public wxDialog {
 public:
  // fixed_pitch_only: list only fixed-pitch faces (the main text font).
  pelk_font_dialog(wxWindow* parent, const wxString& title, bool fixed_pitch_only);

  // Selects font's face and size and sets what OK calls.
  void preset(const wxFont& font, std::function<void(const wxFont&)> on_ok);
  // The font the controls describe now.
  wxFont chosen() const;

  static constexpr int min_point_size = 3;
  static constexpr int max_point_size = 150;

 private:
  void on_ok(wxCommandEvent& event);

  wxListBox* faces_ = nullptr;
  wxSpinCtrl* size_ = nullptr;
  wxFont base_;
  std::function<void(const wxFont&)> on_ok_;
};
