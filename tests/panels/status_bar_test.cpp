// The status bar and the sky without the toolkit: pings, the "skystate" and
// "icons" records, the strip's layout and tooltips, and the sky's picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "panels/glyph_set.h"
#include "panels/sky.h"
#include "panels/status_bar_core.h"
#include "tests/support/exact_cut.h"
#include "tests/support/log_capture.h"

namespace {

// Drives the status bar core and the sky through their public calls and judges them by return
// values, layout numbers, tooltips and single pixels read back from bitmaps. For the bar,
// compute_layout comes first, since tooltips and painting are checked against the positions it
// derives from width and font. For the sky, stars are generated, then a state is set, then it is
// painted. Fixed glyph sizes and fixed number sources replace fonts and chance, so expected
// coordinates and colours can be worked out by hand.
const pelk_color black(0, 0, 0), white(255, 255, 255);

// With every glyph 7 wide, a text's width is 7 times its length: the 56 in the layout checks is
// eight characters.
pelk_glyph_set block_font() {
  pelk_glyph_set f;
  f.fill_block_glyphs(7, 13);
  return f;
}

TEST(StatusBar, PingRingOfFourAveragesWithoutOverflow) {
  pelk_status_bar_core s;
  std::vector<int> averages;
  for (int ms : {100, 200, 300, 400, 500}) {
    s.update_ping(ms);
    averages.push_back(s.ping_average());
  }
  // The fifth ping pushes out the first: (200 + 300 + 400 + 500) / 4 = 350.
  EXPECT_EQ(averages, (std::vector<int>{100, 150, 200, 250, 350}));
  EXPECT_EQ(s.ping_count(), 4);
  // Clock jumps give nonsense round trips: kept within what can be shown.
  for (int i = 0; i < 4; i++) s.update_ping(int64_t(1) << 40);
  // Four pings replace the whole ring, so the average equals the limit only if each was clamped on
  // its way in.
  EXPECT_EQ(s.ping_average(), pelk_status_bar_core::max_ping_ms);
  s.update_ping(-5000);
  // A negative ping is stored as 0 and replaces one of the four, leaving three at the limit.
  EXPECT_EQ(s.ping_average(), (3 * pelk_status_bar_core::max_ping_ms + 0) / 4);
  s.reset();
  EXPECT_EQ(s.ping_count(), 0);
}

TEST(StatusBar, SkyRecords) {
  struct row {
    const char* payload;
    bool valid;
    int outdoors, visible, overcast, terrain, minute;
    const char* text;
    const char* logged;
  };
  // Only a '1' switches a flag on, so "1x1" reads as 1, 0, 1, and a fourth flag character is
  // ignored. Minutes run from 0 to 1439, and a missing time text is accepted as empty.
  const row rows[] = {
      {"110 3 720 12:00 pm", true, 1, 1, 0, 3, 720, "12:00 pm", nullptr},
      {"1x1 4 0 midnight", true, 1, 0, 0, 4, 0, "midnight", nullptr},
      {"0111 2 1439", true, 0, 1, 1, 2, 1439, "", nullptr},
      {"111 x 720 noon", false, 0, 0, 0, 0, 0, "", "bad value for terrain field"},
      {"111 3 noon", false, 0, 0, 0, 0, 0, "", "bad value for current_minute"},
      {"111 3 1440 late", false, 0, 0, 0, 0, 0, "", "bad value for current_minute"},
      {"111 3 -1 early", false, 0, 0, 0, 0, 0, "", "bad value for current_minute"},
      {"", false, 0, 0, 0, 0, 0, "", "bad value for terrain field"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.payload);
    log_capture log(2);
    const pelk_sky_record got = pelk_status_bar_core::parse_sky(r.payload);
    EXPECT_EQ(got.valid, r.valid);
    if (r.logged) {
      EXPECT_EQ(
          log.count(std::string("pelk_status_bar::update_sky_display() - ") + r.logged + ".\n"), 1);
      // A refused record is judged by its flag and log message alone; the zeros in its row are
      // never compared.
      continue;
    }
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(got.state.outdoors, r.outdoors);
    EXPECT_EQ(got.state.visible, r.visible);
    EXPECT_EQ(got.state.overcast, r.overcast);
    EXPECT_EQ(got.state.terrain, r.terrain);
    EXPECT_EQ(got.state.minute, r.minute);
    EXPECT_STREQ(got.time_text, r.text);
  }
  // Every prefix of a record is read safely.
  const std::string whole = "110 3 720 12:00 pm";
  for (size_t n = 0; n <= whole.size(); n++) {
    const pelk_sky_record got = pelk_status_bar_core::parse_sky(whole.substr(0, n).c_str());
    // Seven characters, "110 3 7", are the shortest prefix that holds a digit of the minute. It is
    // valid although the minute then reads 7 instead of 720.
    EXPECT_EQ(got.valid, n >= 7) << n;
  }
}

TEST(StatusBar, TimeAndIconsReportOnlyChanges) {
  pelk_status_bar_core s;
  EXPECT_EQ(s.time_color(), pelk_color(191, 191, 191));
  EXPECT_TRUE(s.set_time("6:00 am"));
  EXPECT_EQ(s.time_color(), pelk_color(192, 192, 192));
  EXPECT_FALSE(s.set_time("6:00 am"));
  EXPECT_TRUE(s.set_time(std::string(200, 'x').c_str()));
  // An overlong text is cut to leave room for the terminating zero.
  EXPECT_EQ(strlen(s.time_text()), size_t(pelk_status_bar_core::time_text_size - 1));

  struct row {
    const char* payload;
    const char* icons;
  };
  // Each position stands alone: '1' is on, anything else or a missing character is off, and a
  // sixth character is ignored. So "2a1" lights only icon 2.
  const row rows[] = {
      {"10101", "10101"}, {"1", "10000"}, {"", "00000"}, {"11111x", "11111"}, {"2a1", "00100"}};
  for (const row& r : rows) {
    s.set_icons(r.payload);
    std::string got;
    for (int i = 0; i < 5; i++) got += char('0' + s.icon(i));
    EXPECT_EQ(got, r.icons) << r.payload;
  }
  // The last row, "2a1", already left the icons at 00100, so this changes nothing.
  EXPECT_FALSE(s.set_icons("00100"));
}

TEST(StatusBar, IconsRecordWholeAndCutAtEveryByte) {
  // What the game sends: sword put away, asleep, spells taking hold.
  for (const std::string whole : {"10000", "01000", "00111", "11111", "00000"}) {
    SCOPED_TRACE(whole);
    for (size_t n = 0; n <= whole.size(); n++) {
      // A fresh core for each cut keeps icons from an earlier length out of the result.
      pelk_status_bar_core s;
      s.set_icons("11111");  // a cut switches the icons it lacks off
      s.set_icons(exact_cut(whole, n).get());
      for (int i = 0; i < 5; i++)
        ASSERT_EQ(s.icon(i), int(size_t(i) < n && whole[i] == '1')) << n << " " << i;
    }
  }
}

TEST(StatusBar, LayoutKeepsTheSkyAtLeast21Wide) {
  const pelk_glyph_set font = block_font();
  pelk_status_bar_core s;
  // Positions are worked out from the right edge: 1000 - 21 = 979 for the lock, 10 of gap, 56 of
  // ping, 10 of gap, 56 of time. That puts time_left at 847 and leaves the sky 737.
  s.compute_layout(1000, 21, font);
  pelk_status_bar_layout l = s.layout();
  EXPECT_EQ(l.lock_left, 979);
  EXPECT_EQ(l.ping_right, 969);
  EXPECT_EQ(l.ping_left, 969 - 56);
  EXPECT_EQ(l.time_right, 969 - 56 - 10);
  EXPECT_EQ(l.time_left, l.time_right - 56);
  // The sky starts at 100, clear of the fifth icon, which covers columns 74 to 90.
  EXPECT_EQ(l.sky_width, l.time_left - 10 - 100);
  EXPECT_EQ(l.sky_height, 19);
  // The text is centred: (21 - 13) / 2 = 4.
  EXPECT_EQ(l.text_y, 4);

  // Working from the right would give the sky 150 - 31 - 66 - 66 - 100 = -113, so the minimum of
  // 21 applies. The rest then follows from the left, 100 + 21 + 10 = 131, and the lock ends beyond
  // the bar's 150 pixels.
  s.compute_layout(150, 21, font);
  // l is a copy, so it has to be fetched again after each new layout.
  l = s.layout();
  EXPECT_EQ(l.sky_width, 21);
  EXPECT_EQ(l.time_left, 131);  // pushed right of the sky
  EXPECT_EQ(l.ping_left, l.time_right + 10);
  EXPECT_EQ(l.lock_right, l.ping_right + 10 + 21);
}

TEST(StatusBar, TooltipsByPosition) {
  const pelk_glyph_set font = block_font();
  pelk_status_bar_core s;
  s.compute_layout(1000, 21, font);
  s.set_icons("01000");
  const pelk_status_bar_layout& l = s.layout();
  EXPECT_EQ(s.tooltip_at(5, true), nullptr);  // icon 0 is off
  EXPECT_STREQ(s.tooltip_at(20, true), "You are asleep.");
  // Icon 1 starts at 2 + 18 = 20 and is 17 wide; the hit test includes the right edge, 37.
  EXPECT_STREQ(s.tooltip_at(37, true), "You are asleep.");
  EXPECT_STREQ(
      s.tooltip_at(l.ping_left, true),
      "This is the round trip server ping time.\nValues above 500 ms indicate network lag.");
  EXPECT_STREQ(s.tooltip_at(l.time_right, true), "This is the in-game time of day.");
  EXPECT_EQ(s.tooltip_at(l.lock_left + 3, true), nullptr);  // no lock while following
  EXPECT_STREQ(s.tooltip_at(l.lock_left + 3, false), "Scrolling is locked (click to unlock).");
  // The lock's right edge counts as inside, and following hides the lock here just as it does for
  // the tooltip.
  EXPECT_TRUE(s.on_lock(l.lock_right, false));
  EXPECT_FALSE(s.on_lock(l.lock_right, true));
  // Column 500 lies over the sky, for which the core gives no tooltip.
  EXPECT_EQ(s.tooltip_at(500, false), nullptr);
  EXPECT_STREQ(pelk_status_bar_core::icon_tooltip(4), "Spell 'sickening touch'");
}

TEST(StatusBar, PaintShowsPingTimeLockAndIcons) {
  const pelk_glyph_set font = block_font();
  pelk_status_bar_core s;
  s.compute_layout(1000, 21, font);
  s.update_ping(42);
  s.set_time("1:15 pm");
  s.set_icons("00001");
  pelk_bitmap lock(21, 21), icon(17, 17);
  lock.Clear(pelk_color(200, 100, 0));
  icon.Clear(pelk_color(0, 100, 200));
  const pelk_bitmap* icons[5] = {&icon, &icon, &icon, &icon, &icon};
  pelk_bitmap b(1000, 21);
  // Colours come out scaled by 255/256 and rounded down, so the lock's 200 is read back as 199 and
  // the time's 192 as 191.
  s.paint(b, font, false, lock, icons, 0, pelk_flash_counter());
  const pelk_status_bar_layout& l = s.layout();
  // "   42 ms" in green (block glyphs draw blanks too).
  EXPECT_EQ(b.GetPixelColor(l.ping_left + 3, l.text_y + 3), pelk_color(0, 254, 0));
  EXPECT_EQ(b.GetPixelColor(l.ping_left + 7 * 7 + 3, l.text_y + 3), pelk_color(0, 254, 0));
  EXPECT_EQ(b.GetPixelColor(l.ping_left - 3, l.text_y + 3), black);
  // The time right-aligned in its grey.
  EXPECT_EQ(b.GetPixelColor(l.time_right - 3, l.text_y + 3), pelk_color(191, 191, 191));
  // "1:15 pm" is 49 pixels wide, so 52 left of the right edge is still inside the 56-pixel slot
  // but must be empty.
  EXPECT_EQ(b.GetPixelColor(l.time_right - 7 * 7 - 3, l.text_y + 3), black);
  // Lock at the right end, one icon at 2 + 18 * 4.
  EXPECT_EQ(b.GetPixelColor(l.lock_left + 5, 5), pelk_color(199, 99, 0));
  EXPECT_EQ(b.GetPixelColor(2 + 18 * 4 + 5, 5), pelk_color(0, 99, 199));
  // All five bitmaps are passed in, yet an icon that is off must not be drawn.
  EXPECT_EQ(b.GetPixelColor(2 + 5, 5), black);
  // Painting into the same bitmap must also erase the lock drawn before.
  s.paint(b, font, true, lock, icons, 0, pelk_flash_counter());
  EXPECT_EQ(b.GetPixelColor(l.lock_left + 5, 5), black);
}

// The colour the sky is cleared to at minute m of a clear day.
pelk_color clear_sky(int m) {
  // Brightness climbs from 0 to 255 over minutes 360 to 435 and falls back over 1125 to 1200. At
  // minute 400 it is 255 * 40 / 75 = 136, giving the colour (45, 90, 136).
  int d = 0;
  if (m >= 360 && m < 435) d = 255 * (m - 360) / 75;
  else if (m >= 435 && m < 1125) d = 255;
  else if (m >= 1125 && m < 1200) d = 255 * (1200 - m) / 75;
  return pelk_color(d / 3, 2 * d / 3, d);
}

int zero_below(int) { return 0; }
float zero_unit() { return 0.9f; }  // every star outside the bar

pelk_sky sky_at(int minute, int outdoors, int visible, int overcast) {
  pelk_sky sky;
  // With the stars kept out of the bar, the pixel checks meet only sky, sun, glow and side lines.
  sky.generate_stars(zero_below, zero_unit);
  pelk_sky_state st;
  st.outdoors = outdoors;
  st.visible = visible;
  st.overcast = overcast;
  st.minute = minute;
  sky.set_state(st);
  return sky;
}

TEST(Sky, NoonIsClearDaylightWithTheSunLeftOfCentre) {
  pelk_sky sky = sky_at(720, 1, 1, 0);
  pelk_bitmap b(400, 19);
  sky.paint(b);
  const pelk_color day = clear_sky(720);
  EXPECT_EQ(day, pelk_color(85, 170, 255));
  // Sun centre at 400 * 2052 / 1440 + 400 - 800 = 170 (about 0.43 of the bar).
  EXPECT_EQ(b.GetPixelColor(170, 9), white);
  EXPECT_EQ(b.GetPixelColor(170 + 4, 9), pelk_color(255, 255, 0));
  // The sun is white at its centre, yellow 4 pixels out and gone by 6.
  EXPECT_EQ(b.GetPixelColor(170 + 6, 9), day);
  // No glow on either side; white side lines.
  EXPECT_EQ(b.GetPixelColor(3, 2), day);
  EXPECT_EQ(b.GetPixelColor(396, 2), day);
  EXPECT_EQ(b.GetPixelColor(0, 2), white);
  EXPECT_EQ(b.GetPixelColor(399, 2), white);
  EXPECT_STREQ(sky.tooltip(), "The sky is clear.");
}

TEST(Sky, DawnGlowsLeftDuskRightAndHiddenSkyIsBlack) {
  pelk_bitmap b(400, 19);
  pelk_sky dawn = sky_at(400, 1, 1, 0);
  dawn.paint(b);
  const pelk_color sky400 = clear_sky(400);
  EXPECT_GT(b.GetPixelColor(2, 2).r, sky400.r + 50);  // reddish at the left edge
  // The glow must fade before this column, leaving the plain dawn colour.
  EXPECT_EQ(b.GetPixelColor(300, 2), sky400);
  pelk_sky dusk = sky_at(1150, 1, 1, 0);
  dusk.paint(b);
  EXPECT_GT(b.GetPixelColor(396, 2).r, clear_sky(1150).r + 50);
  EXPECT_EQ(b.GetPixelColor(100, 2), clear_sky(1150));

  // Outdoors but not visible: even at noon neither daylight nor sun is drawn, and the side lines
  // turn grey.
  pelk_sky hidden = sky_at(720, 1, 0, 0);
  hidden.paint(b);
  EXPECT_EQ(b.GetPixelColor(100, 9), black);
  EXPECT_EQ(b.GetPixelColor(0, 9), pelk_color(160, 160, 160));
  EXPECT_EQ(b.GetPixelColor(399, 9), pelk_color(160, 160, 160));
  EXPECT_STREQ(hidden.tooltip(), "You can't see the sky from here.");

  // Overcast and indoor skies are dimmer, with a grey sun.
  pelk_sky dim = sky_at(720, 1, 1, 1);
  dim.paint(b);
  // Overcast daylight peaks at 208 instead of 255, with the same thirds for red and green.
  EXPECT_EQ(b.GetPixelColor(100, 2), pelk_color(208 / 3, 2 * 208 / 3, 208));
  EXPECT_EQ(b.GetPixelColor(170, 9), pelk_color(224, 224, 224));
  EXPECT_STREQ(dim.tooltip(), "It is cloudy and overcast.");
  EXPECT_STREQ(sky_at(720, 0, 1, 1).tooltip(), "You can see the overcast sky from here.");
  EXPECT_STREQ(sky_at(720, 0, 1, 0).tooltip(), "You can see the clear sky from here.");
}

// A fixed sequence standing in for the random generator.
unsigned seq = 0;
// The multiplication wraps as unsigned, and the shift leaves 24 bits, so the int is not negative
// and the remainder falls in 0 to n - 1. Both functions advance the same counter, so the stars
// depend on the order in which they are called.
int seq_below(int n) { return int((seq++ * 2654435761u) >> 8) % n; }
float seq_unit() { return float(((seq++ * 2654435761u) >> 8) % 1000) / 1000.0f; }

TEST(Sky, StarsAreBluishOrReddishAndShowAtNight) {
  pelk_sky sky;
  sky.generate_stars(seq_below, seq_unit);
  int bluish = 0;
  for (int i = 0; i < pelk_sky::star_count; i++) {
    const pelk_sky_star& s = sky.star(i);
    const int hi = std::max(s.color.r, s.color.b);
    EXPECT_GE(hi, 192);
    EXPECT_LE(hi, 255);
    // Equal channels pass as well, so a pure grey star counts as bluish.
    bluish += s.color.b >= s.color.g && s.color.g >= s.color.r;
  }
  EXPECT_GT(bluish, 100);
  pelk_sky_state st;
  st.outdoors = st.visible = 1;
  st.minute = 0;  // midnight
  sky.set_state(st);
  pelk_bitmap b(400, 19);
  sky.paint(b);
  int lit = 0;
  for (int y = 0; y < 19; y++)
    for (int x = 1; x < 399; x++) {
      const pelk_color c = b.GetPixelColor(x, y);
      // A star pixel that is white or has a red of 192 is skipped too, so the count can fall short
      // of the stars really drawn.
      lit += c != black && c != white && c.r != 192;
    }
  EXPECT_GT(lit, 5);  // some of the stars fall into the bar
}

}  // namespace
