// The group display without the toolkit: the members of the "group"
// record, the height they need, their painting (column or overlay
// placement, normal or inverted bars) and the row under a point.
// pelk_group_display is the window around it.
#pragma once

#include <vector>

#include "panels/bitmap.h"

class pelk_glyph_set;

struct pelk_group_row {
  // Longest member name kept; longer names are cut.
  static constexpr int name_size = 80;
  enum { NORMAL = 0, MINOR = 1, AFTER_SEPARATOR = 2 };

  int values[6] = {0, 0, 0, 0, 0, 0};  // hp, max, mana, max, move, max
  int kind = NORMAL;
  char name[name_size] = {0};

  bool operator==(const pelk_group_row& o) const;
};

enum pelk_group_placement { PELK_GROUP_COLUMN = 1, PELK_GROUP_OVERLAY = 2 };

class pelk_group {
 public:
  // Rows beyond this many are dropped: more could never be seen.
  static constexpr int max_rows = 400;

  // Replaces the rows from a payload; true when they differ from before.
  // A first line that gives no row leaves the list empty.
  bool update(const char* payload);
  void clear() { rows_.clear(); }
  const std::vector<pelk_group_row>& rows() const { return rows_; }
  bool empty() const { return rows_.empty(); }

  // One line (up to its line feed) into row; false, with the "bad value"
  // log line for a bad number, when it gives no row.
  static bool parse_line(const char* line, pelk_group_row* row);

  // Row heights from the height of "Abcdefg" in the button font.
  void measure(const pelk_glyph_set& font);
  void set_row_heights(int small, int full) {
    small_ = small;
    full_ = full;
  }
  int small_height() const { return small_; }
  int full_height() const { return full_; }
  int text_height() const { return text_height_; }
  int preferred_height() const;

  // style: the setting group_status_display (1 vertical, 2 horizontal);
  // frame: the button theme's colour 1.
  void paint(pelk_bitmap& bitmap, const pelk_glyph_set& font, int placement, int style,
             int inverted, pelk_color frame) const;
  // The row under y in a display of this layout, or -1.
  int row_at(int y) const;

 private:
  void paint_row(pelk_bitmap& bitmap, const pelk_glyph_set& font, const pelk_group_row& row, int x,
                 int y, int w, int h, int placement, int style, int inverted) const;

  std::vector<pelk_group_row> rows_;
  std::vector<pelk_group_row> scratch_;
  int small_ = 13;
  int full_ = 24;
  int text_height_ = 0;
};
