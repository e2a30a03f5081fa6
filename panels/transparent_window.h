// An invisible container that lays out a group of buttons over its parent
// window. The buttons are children of the parent and die with it; the
// container never deletes them.
#pragma once

class wxWindow;

class pelk_transparent_window {
 public:
  explicit pelk_transparent_window(wxWindow* parent) : parent_(parent) {}
  virtual ~pelk_transparent_window() = default;

  // Show or hide every owned button.
  virtual void apply_visibility(bool shown) = 0;
  // Place every owned button inside the area.
  virtual void layout() = 0;
  // rebuild_images on every owned button (after a theme change).
  virtual void rebuild_buttons() = 0;

  void set_area(int x, int y, int width, int height) {
    x_ = x;
    y_ = y;
    width_ = width;
    height_ = height;
    layout();
  }
  void set_visible(bool visible) {
    visible_ = visible ? 1 : 0;
    apply_visibility(visible);
  }

  wxWindow* get_parent() const { return parent_; }
  int get_x() const { return x_; }
  int get_y() const { return y_; }
  int get_width() const { return width_; }
  int get_height() const { return height_; }
  bool is_visible() const { return visible_ != 0; }

 protected:
  wxWindow* parent_;
  int x_ = 0;
  int y_ = 0;
  int width_ = 10;
  int height_ = 10;
  int visible_ = 1;
};
