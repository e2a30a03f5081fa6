// Painting of the automap's visible view and of its display's title band.
// Each frame only copies the finished map bitmap and draws the marker and,
// while hovered, the direction overlay, whose arrow shapes are computed once
// per scale.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "panels/automap_core.h"
#include "panels/automap_terrain.h"
#include "panels/glyph_set.h"

namespace {

const pelk_color black(0, 0, 0);
const pelk_color white(255, 255, 255);

// sin of multiples of 45 degrees, exactly.
const double r2 = 0.70710678118654752440;
const double sines[8] = {0, r2, 1, r2, 0, -r2, -1, -r2};

int round_half_up(double v) { return int(std::floor(v + 0.5)); }

void diamond(pelk_bitmap& b, int c, int half, pelk_color colour) {
  b.DrawLine(c, c - half, c + half, c, colour);
  b.DrawLine(c + half, c, c, c + half, colour);
  b.DrawLine(c, c + half, c - half, c, colour);
  b.DrawLine(c - half, c, c, c - half, colour);
}

}  // namespace

void pelk_automap_core::compute_arrows() {
  const int v = view_size();
  const int c = v / 2;
  const int d = 41 * v / 100;
  const int dd = d * 71 / 100;
  const int straight = 20 * v / 250, diagonal = v / 10;
  // Position, size, angle in 45-degree steps clockwise from north, the zone
  // it stands for, the exit bit that lights it, the label.
  struct arrow_place {
    int x, y, size, eighths, zone, exit_bit;
    const char* label;
  };
  const arrow_place places[10] = {
      {c, c - d, straight, 0, 7, 1, "N"},
      {c + dd, c - dd, diagonal, 1, 8, 2, "NE"},
      {c + d, c, straight, 2, 1, 4, "E"},
      {c + dd, c + dd, diagonal, 3, 2, 8, "SE"},
      {c, c + d, straight, 4, 3, 16, "S"},
      {c - dd, c + dd, diagonal, 5, 4, 32, "SW"},
      {c - d, c, straight, 6, 5, 64, "W"},
      {c - dd, c - dd, diagonal, 7, 6, 128, "NW"},
      {92 * v / 100, 92 * v / 100, straight, 4, 9, 512, "D"},
      {92 * v / 100, 8 * v / 100, straight, 0, 10, 256, "U"},
  };
  // The arrow in units of u, pointing north.
  static const int shape[7][2] = {{0, -4}, {4, 0}, {2, 0}, {2, 3}, {-2, 3}, {-2, 0}, {-4, 0}};
  for (int i = 0; i < 10; ++i) {
    const arrow_place& s = places[i];
    arrow& a = arrows_[i];
    a.x = s.x;
    a.y = s.y;
    a.zone = s.zone;
    a.exit_bit = s.exit_bit;
    a.label = s.label;
    const int u = s.size / 4;
    const double sn = sines[s.eighths], cs = sines[(s.eighths + 2) % 8];
    // The two unit axes turned clockwise on screen (y grows downwards).
    const int ex_x = round_half_up(u * cs), ex_y = round_half_up(u * sn);
    const int ey_x = round_half_up(-u * sn), ey_y = round_half_up(u * cs);
    for (int p = 0; p < 7; ++p) {
      a.points[p].x = shape[p][0] * ex_x + shape[p][1] * ey_x;
      a.points[p].y = shape[p][0] * ex_y + shape[p][1] * ey_y;
    }
  }
}

void pelk_automap_core::paint_view(pelk_bitmap& out, const pelk_glyph_set* label_font) const {
  if (!connected_) {
    out.Clear(black);
    return;
  }
  const int s = scale_;
  const int v = view_size();
  const int c = v / 2;
  if (square_count_ != 0) {
    out.Clear(black);
    for (int i = 0; i < 3; ++i) {
      const int half = square_count_ * s - i;
      out.DrawLine(c - half, c - half, c + half, c - half, white);
      out.DrawLine(c - half, c + half, c + half, c + half, white);
      out.DrawLine(c - half, c - half, c - half, c + half, white);
      out.DrawLine(c + half, c - half, c + half, c + half, white);
    }
  } else {
    const int m = 23 * s;
    const int x = c - m / 2 - offset_x_ - 1, y = c - m / 2 - offset_y_ - 1;
    // The map is larger than the view; only a slide past its edge (a scale
    // changed mid-slide) would leave a margin to clear.
    if (x > 0 || y > 0 || x + map_.GetWidth() < out.GetWidth() ||
        y + map_.GetHeight() < out.GetHeight())
      out.Clear(black);
    out.DrawBitmap(map_, x, y);
  }

  // The player: two nested diamonds in a colour that stands out from the
  // centre room's terrain.
  pelk_color marker = white;
  const int centre = pelk_automap_grid::centre;
  if (grid_.room_exists(centre, centre)) {
    const pelk_color m = terrain_colours(grid_.terrain(centre, centre)).main;
    marker = pelk_color(m.r < 176 ? 255 : 0, m.g < 176 ? 255 : 0, m.b < 176 ? 255 : 0);
  }
  diamond(out, c, s / 2, marker);
  diamond(out, c, s / 2 - 1, marker);

  if (hovered_) paint_overlay(out, label_font);
}

void pelk_automap_core::paint_overlay(pelk_bitmap& out, const pelk_glyph_set* font) const {
  int one_w = 0, one_h = 0, two_w = 0, two_h = 0;
  if (font) {
    font->GetTextExtent("W", &one_w, &one_h);
    font->GetTextExtent("NW", &two_w, &two_h);
  }
  for (const arrow& a : arrows_) {
    const bool exit = (exits_ & a.exit_bit) != 0;
    const bool hot = hover_zone_ == a.zone;
    pelk_color outline, fill, label;
    if (exit && hot) {
      outline = white, fill = pelk_color(64, 160, 64), label = white;
    } else if (exit) {
      outline = white, fill = pelk_color(32, 64, 32), label = white;
    } else if (hot) {
      outline = pelk_color(128, 128, 128), fill = pelk_color(64, 32, 32), label = white;
    } else {
      outline = pelk_color(96, 96, 96), fill = pelk_color(32, 32, 32),
      label = pelk_color(96, 96, 96);
    }
    // A black halo keeps the arrow readable over any terrain.
    for (int oy = -1; oy <= 1; ++oy)
      for (int ox = -1; ox <= 1; ++ox) {
        if (ox == 0 && oy == 0) continue;
        for (int p = 0; p < 7; ++p) {
          const pelk_bitmap::point& p1 = a.points[p];
          const pelk_bitmap::point& p2 = a.points[(p + 1) % 7];
          out.DrawLine(a.x + p1.x + ox, a.y + p1.y + oy, a.x + p2.x + ox, a.y + p2.y + oy, black);
        }
      }
    out.DrawPolygon(7, a.points, a.x, a.y, outline, fill);
    if (font) {
      const bool two = a.label[1] != 0;
      const int w = two ? two_w : one_w, h = two ? two_h : one_h;
      out.DrawTextTransparent(*font, a.label, a.x - w / 2, a.y - h / 2, label);
    }
  }
}

void paint_automap_title(pelk_bitmap& b, const pelk_glyph_set* font, bool connected, bool combat,
                         const char* area, pelk_color frame) {
  const int w = b.GetWidth(), h = b.GetHeight();
  b.DrawFilledRectangle(1, 1, w - 2, 20, black);
  if (font) {
    int tw = 0, th = 0;
    font->GetTextExtent("Combat!", &tw, &th);
    const int ty = (20 - th) / 2 + 1;
    const int cx = std::max(5, w / 2 - tw / 2);
    if (!connected) {
      b.DrawTextTransparent(*font, "  Map  ", cx, ty, white);
    } else if (combat) {
      b.DrawTextTransparent(*font, "Combat!", cx, ty, pelk_color(255, 128, 128));
    } else if (area && *area) {
      // Only what fits inside the frame.
      const int room = w - 6;
      const int n = std::min(int(strlen(area)), fit_chars(*font, area, room + 2));
      int aw = 0, ah = 0;
      font->GetTextExtent(area, n, &aw, &ah);
      if (aw <= room) b.DrawTextTransparent(*font, area, n, 4, ty, white);
    }
  }
  b.DrawLine(0, 0, w - 1, 0, frame);
  b.DrawLine(0, h - 1, w - 1, h - 1, frame);
  b.DrawLine(0, 0, 0, h - 1, frame);
  b.DrawLine(w - 1, 0, w - 1, h - 1, frame);
  b.DrawLine(0, 21, w - 1, 21, frame);
  b.SetPixel(0, 0, black);
  b.SetPixel(w - 1, 0, black);
  b.SetPixel(0, h - 1, black);
  b.SetPixel(w - 1, h - 1, black);
}
