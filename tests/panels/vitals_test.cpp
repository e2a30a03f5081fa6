// The vitals display's records, layout and picture, without the toolkit:
// glyphs are solid 7 by 13 blocks, so text shows as white boxes of known
// size.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "panels/glyph_set.h"
#include "panels/status_paint.h"
#include "panels/vitals.h"
#include "tests/support/exact_cut.h"
#include "tests/support/log_capture.h"

namespace {

const pelk_color white(255, 255, 255), black(0, 0, 0), grey(128, 128, 128);
const pelk_color hp_edge(255, 32, 32), hp_body(128, 0, 0);

pelk_glyph_set block_font() {
  pelk_glyph_set f;
  f.fill_block_glyphs(7, 13);
  return f;
}

TEST(Vitals, HpRecordWholeAndCutAtEveryByte) {
  struct row {
    const char* payload;
    bool repaint;
    int values[6];
  };
  const row rows[] = {
      {"100 200 50 60 70 80", true, {100, 200, 50, 60, 70, 80}},
      {"  100\t200\n50 60 70 80 extra", true, {100, 200, 50, 60, 70, 80}},
      {"100 200", false, {100, 200, -1, 1, -1, 1}},  // stored, not repainted
      {"x 200 5y 60 -7 99999999999", true, {0, 200, 5, 60, -7, INT_MAX}},
      {"", false, {-1, 1, -1, 1, -1, 1}},
      {"-1 1 -1 1 -1 1", false, {-1, 1, -1, 1, -1, 1}},  // nothing changed
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.payload);
    pelk_vitals v;
    EXPECT_EQ(v.update_vitals(r.payload), r.repaint);
    const int got[6] = {v.hp(), v.hp_max(), v.mana(), v.mana_max(), v.move(), v.move_max()};
    for (int i = 0; i < 6; i++) EXPECT_EQ(got[i], r.values[i]) << i;
  }
  // Every prefix: a repaint only once the sixth number has begun.
  const std::string whole = "100 200 50 60 70 80";
  for (size_t n = 0; n <= whole.size(); n++) {
    pelk_vitals v;
    EXPECT_EQ(v.update_vitals(whole.substr(0, n).c_str()), n >= whole.size() - 1) << n;
  }
}

TEST(Vitals, EnemyRecords) {
  pelk_vitals v;
  v.set_switches(1, 1, 1);
  pelk_enemy_update u = v.update_enemy("45 a big rat", 1, 1, 1);
  EXPECT_EQ(v.enemy_percent(), 45);
  EXPECT_STREQ(v.enemy_name(), "a big rat");
  EXPECT_TRUE(u.repaint);
  EXPECT_EQ(u.show_window, 1);

  u = v.update_enemy("45 a big rat", 1, 1, 1);  // nothing new
  EXPECT_FALSE(u.repaint);
  u = v.update_enemy("30 a big rat", 0, 0, 0);
  EXPECT_TRUE(u.repaint);
  EXPECT_EQ(u.show_window, 0);

  u = v.update_enemy("20", 1, 1, 1);  // a percent without a name: kept, nothing else
  EXPECT_EQ(v.enemy_percent(), 20);
  EXPECT_FALSE(u.repaint);
  EXPECT_EQ(u.show_window, -1);

  // Empty: no enemy; repainted when the enemy bar is on, else its row goes.
  u = v.update_enemy("", 1, 1, 1);
  EXPECT_STREQ(v.enemy_name(), "(no enemy)");
  EXPECT_EQ(v.enemy_percent(), -1);
  EXPECT_TRUE(u.repaint);
  EXPECT_EQ(v.show_enemy(), 1);
  v.update_enemy("", 0, 1, 1);
  EXPECT_EQ(v.show_enemy(), 0);

  // A name longer than the record keeps is cut, and the same long name
  // again changes nothing.
  const std::string long_name(500, 'r');
  v.update_enemy(("50 " + long_name).c_str(), 1, 1, 1);
  EXPECT_EQ(strlen(v.enemy_name()), size_t(pelk_vitals::enemy_name_size - 1));
  EXPECT_FALSE(v.update_enemy(("50 " + long_name).c_str(), 1, 1, 1).repaint);
}

TEST(Vitals, ExperienceLayersSortedAndAtMostEight) {
  pelk_vitals v;
  EXPECT_TRUE(v.update_experience("250 900", 1));
  EXPECT_EQ(v.layer(0), 900);
  EXPECT_EQ(v.layer(1), 250);
  EXPECT_EQ(v.layer(2), 0);
  EXPECT_FALSE(v.update_experience("900 250", 1));  // same layers
  EXPECT_FALSE(v.update_experience("1", 0));        // changed, but not shown
  EXPECT_EQ(v.layer(0), 1);
  v.update_experience("1 2 3 4 5 6 7 8 999", 1);
  EXPECT_EQ(v.layer(0), 8);  // a ninth number is not read
  EXPECT_EQ(v.layer(7), 1);
}

TEST(Vitals, EnemyRecordWholeAndCutAtEveryByte) {
  struct row {
    std::string payload;
    int percent;
    std::string name;
  };
  const std::string long_name(300, 'r');
  const row rows[] = {
      {"100 a giant rat", 100, "a giant rat"},
      {"40 a giant rat", 40, "a giant rat"},
      {"0 a giant rat", 0, "a giant rat"},
      {"-5\tBryn the Bold", -5, "Bryn the Bold"},
      {"45 " + long_name, 45, long_name.substr(0, pelk_vitals::enemy_name_size - 1)},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.payload.substr(0, 20));
    pelk_vitals whole;
    EXPECT_TRUE(whole.update_enemy(r.payload.c_str(), 1, 1, 1).repaint);
    EXPECT_EQ(whole.enemy_percent(), r.percent);
    EXPECT_EQ(whole.enemy_name(), r.name);
    // A cut record never shows a byte the record did not have: the name is
    // the placeholder or the start of the real one.
    for (size_t n = 0; n <= r.payload.size(); n++) {
      pelk_vitals v;
      v.update_enemy(exact_cut(r.payload, n).get(), 1, 1, 1);
      const std::string name = v.enemy_name();
      ASSERT_LT(name.size(), size_t(pelk_vitals::enemy_name_size)) << n;
      ASSERT_TRUE(name == "(no enemy)" || r.name.compare(0, name.size(), name) == 0)
          << n << ": " << name;
    }
  }
}

TEST(Vitals, ExperienceRecordWholeAndCutAtEveryByte) {
  struct row {
    const char* payload;
    int layers[pelk_vitals::layer_count];
  };
  const row rows[] = {
      {"420 150", {420, 150}},
      {"150 540", {540, 150}},
      {"1000 250 30\n", {1000, 250, 30}},
      {"1 2 3 4 5 6 7 8 9 10", {8, 7, 6, 5, 4, 3, 2, 1}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.payload);
    const std::string payload = r.payload;
    pelk_vitals whole;
    EXPECT_TRUE(whole.update_experience(r.payload, 1));
    for (int i = 0; i < pelk_vitals::layer_count; i++) EXPECT_EQ(whole.layer(i), r.layers[i]) << i;
    // Every cut gives layers largest first, none larger than the record's.
    for (size_t n = 0; n <= payload.size(); n++) {
      pelk_vitals v;
      v.update_experience(exact_cut(payload, n).get(), 1);
      for (int i = 0; i < pelk_vitals::layer_count; i++) {
        ASSERT_LE(v.layer(i), r.layers[0]) << n;
        if (i > 0) {
          ASSERT_LE(v.layer(i), v.layer(i - 1)) << n;
        }
      }
    }
  }
}

TEST(Vitals, LabelStyleFollowsTheWidth) {
  const pelk_glyph_set font = block_font();
  struct row {
    int width, v, x, e;
    int style;
  };
  const row rows[] = {
      // Four bars in a row: the test is W / 10.
      {1200, 1, 1, 0, 0},
      {700, 1, 1, 0, 1},
      {600, 1, 1, 0, 2},
      {450, 1, 1, 0, 3},
      // Three: W / 7.
      {1200, 1, 1, 1, 0},
      {600, 1, 0, 1, 1},
      {500, 1, 0, 0, 2},
      {200, 0, 0, 1, 3},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::to_string(r.width) + " " + std::to_string(r.v) + std::to_string(r.x) +
                 std::to_string(r.e));
    pelk_vitals v;
    v.set_switches(r.v, r.x, r.e);
    v.compute_layout(r.width, 21, font);
    EXPECT_EQ(v.layout().style, r.style);
  }
  // Four bars in style 0 at 1200: probes of 16, 18, 18 and 11 characters.
  pelk_vitals v;
  v.set_switches(1, 1, 0);
  v.compute_layout(1200, 21, font);
  const pelk_vitals_layout& l = v.layout();
  EXPECT_EQ(l.bar_width, (1200 - 7 * (16 + 18 + 18 + 11) - 20) / 4);
  EXPECT_EQ(l.mana_x, 10 + l.bar_width + 7 * 16);
  EXPECT_EQ(l.exp_x, l.mana_x + l.bar_width + 7 * 18 + l.bar_width + 7 * 18);
  EXPECT_EQ(l.vital_y, 21 / 4);
  EXPECT_EQ(l.bar_height, 21 / 2);
  // Very narrow: no labels, bars at least 15 wide, 10 apart.
  v.set_switches(1, 0, 1);
  v.compute_layout(60, 42, font);
  EXPECT_EQ(v.layout().style, 3);
  EXPECT_EQ(v.layout().bar_width, 15);
  EXPECT_EQ(v.layout().mana_x, 10 + 15 + 10);
  EXPECT_EQ(v.layout().second_y, 42 / 8);
  EXPECT_EQ(v.layout().vital_y, 42 / 8 + 21);
}

TEST(Vitals, HalfHealthBarWithOneReachedTick) {
  const pelk_glyph_set font = block_font();
  pelk_vitals v;
  v.set_switches(1, 0, 0);
  v.update_vitals("100 200 50 60 70 80");
  pelk_bitmap b(1000, 21);
  v.compute_layout(1000, 21, font);
  v.paint(b, font, 0, pelk_flash_counter());
  const pelk_vitals_layout& l = v.layout();
  ASSERT_EQ(l.style, 0);
  const int bw = l.bar_width, x = l.hp_x, y = l.vital_y, h = l.bar_height;
  const int half = bw * 100 / 200;
  // Body and edges of the fill, the rounded end, the empty part's centre line.
  EXPECT_EQ(b.GetPixelColor(x + 2, y + h / 2 - 1), hp_body);
  EXPECT_EQ(b.GetPixelColor(x + 2, y), hp_edge);
  EXPECT_EQ(b.GetPixelColor(x + 2, y + h - 1), hp_edge);
  EXPECT_EQ(b.GetPixelColor(x + half - 1, y), black);
  EXPECT_EQ(b.GetPixelColor(x + half + 3, y + h / 2), white);
  EXPECT_EQ(b.GetPixelColor(x + half + 3, y + 1), black);
  // Caps one pixel outside the interior.
  EXPECT_EQ(b.GetPixelColor(x - 1, y + 1), white);
  EXPECT_EQ(b.GetPixelColor(x + bw, y + 1), white);
  // The tick at 100 is reached: coloured pixels above and below, at the
  // same column as the end of the fill.
  EXPECT_EQ(b.GetPixelColor(x + half, y - 1), hp_edge);
  EXPECT_EQ(b.GetPixelColor(x + half, y + h + 1), hp_body);
  // Mana and move have no ticks (maxima below 100).
  EXPECT_EQ(b.GetPixelColor(l.mana_x + bw * 50 / 60, y - 1), black);
  // Labels " hp: 100/200" (12 characters) drawn after the bar.
  const int lx = x + bw + 1;
  EXPECT_NE(b.GetPixelColor(lx + 7 * 11 + 3, l.vital_label_y + 3), black);
  EXPECT_EQ(b.GetPixelColor(lx + 7 * 12 + 3, l.vital_label_y + 3), black);
}

// The tick marks as drawing every hundred in turn would make them: the
// reference the column-wise drawing must match.
void naive_ticks(pelk_bitmap& b, int bar_x, int bar_y, int bw, int bh, int current, int maximum) {
  const int c = bar_y + bh / 2;
  for (int t = 100; t < maximum; t += 100) {
    const int x = int(int64_t(bw) * t / maximum) + bar_x;
    if (current < t) {
      b.DrawLine(x, c - 1, x, c + 1, white);
    } else {
      b.SetPixel(x, bar_y - 1, hp_edge);
      b.SetPixel(x, bar_y + bh + 1, hp_body);
    }
  }
}

TEST(Vitals, TickMarksMatchEveryHundredAndStayBoundedForHugeMaxima) {
  struct row {
    int width, current, maximum;
  };
  const row rows[] = {{200, 100, 200},     {200, 450, 1000}, {200, 0, 101}, {150, 5000, 12345},
                      {90, 99999, 250000}, {300, -5, 777},   {7, 300, 800}, {64, 640, 6401}};
  for (const row& r : rows) {
    SCOPED_TRACE(std::to_string(r.width) + ": " + std::to_string(r.current) + "/" +
                 std::to_string(r.maximum));
    pelk_bitmap got(r.width + 20, 20), want(r.width + 20, 20);
    draw_tick_marks(got, 10, 5, r.width, 8, r.current, r.maximum, hp_edge, hp_body);
    naive_ticks(want, 10, 5, r.width, 8, r.current, r.maximum);
    for (int y = 0; y < 20; y++)
      for (int x = 0; x < r.width + 20; x++)
        ASSERT_EQ(got.GetPixel(x, y), want.GetPixel(x, y)) << x << "," << y;
  }
  // A maximum of two billion puts a tick in every column; the drawing goes
  // by columns, so it is as quick as any other.
  pelk_bitmap b(620, 20);
  draw_tick_marks(b, 10, 5, 600, 8, 1000000000, 2000000000, hp_edge, hp_body);
  EXPECT_EQ(b.GetPixelColor(15, 4), hp_edge);
  EXPECT_EQ(b.GetPixelColor(605, 9), white);
  EXPECT_EQ(b.GetPixelColor(605, 4), black);
}

TEST(Vitals, EnemyAndExperienceOnTheSecondRow) {
  const pelk_glyph_set font = block_font();
  pelk_vitals v;
  v.set_switches(1, 1, 1);
  v.update_experience("250 900", 1);
  v.update_enemy("50 rat", 1, 1, 1);
  pelk_bitmap b(1200, 42);
  v.compute_layout(1200, 42, font);
  v.paint(b, font, 0, pelk_flash_counter());
  const pelk_vitals_layout& l = v.layout();
  const int bw = l.bar_width, y = l.second_y, h = l.bar_height;
  // Enemy: half full in its colours.
  EXPECT_EQ(b.GetPixelColor(l.hp_x + 2, y + h / 2 - 1), pelk_color(128, 64, 32));
  EXPECT_EQ(b.GetPixelColor(l.hp_x + bw * 50 / 100 + 2, y + h / 2 - 1), black);
  // Experience: the larger layer dark, the smaller one lighter on top.
  const int x = l.exp_x;
  EXPECT_EQ(b.GetPixelColor(x + bw * 250 / 1000 - 2, y + h / 2 - 1), pelk_color(80, 0, 80));
  EXPECT_EQ(b.GetPixelColor(x + bw * 500 / 1000, y + h / 2 - 1), pelk_color(48, 0, 48));
  EXPECT_EQ(b.GetPixelColor(x + bw * 500 / 1000, y), pelk_color(144, 0, 144));
  EXPECT_EQ(b.GetPixelColor(x + bw * 950 / 1000, y + h / 2 - 1), black);
}

TEST(Vitals, BorderAndItsFlash) {
  pelk_bitmap b(50, 20);
  pelk_flash_counter idle;
  draw_status_border(b, 15, idle, 50, 20);
  EXPECT_EQ(b.GetPixelColor(0, 10), white);
  EXPECT_EQ(b.GetPixelColor(1, 10), grey);
  EXPECT_EQ(b.GetPixelColor(48, 10), white);
  EXPECT_EQ(b.GetPixelColor(49, 10), white);
  EXPECT_EQ(b.GetPixelColor(25, 0), white);
  EXPECT_EQ(b.GetPixelColor(25, 19), white);

  // A flash: white on odd counts, black on even ones, top edge always.
  pelk_flash_counter flash;
  flash.start();
  flash.remaining = 15;
  b.Clear(pelk_color(9, 9, 9));
  draw_status_border(b, PELK_BORDER_LEFT, flash, 50, 20);
  EXPECT_EQ(b.GetPixelColor(1, 10), white);
  EXPECT_EQ(b.GetPixelColor(25, 0), white);
  EXPECT_EQ(b.GetPixelColor(25, 19), pelk_color(9, 9, 9));
  flash.remaining = 14;
  draw_status_border(b, PELK_BORDER_LEFT, flash, 50, 20);
  EXPECT_EQ(b.GetPixelColor(0, 10), black);
  EXPECT_EQ(b.GetPixelColor(25, 0), black);
}

TEST(Vitals, TooltipsFollowTheBars) {
  const pelk_glyph_set font = block_font();
  pelk_vitals v;
  v.set_switches(1, 1, 1);
  v.compute_layout(1200, 42, font);
  const pelk_vitals_layout& l = v.layout();
  EXPECT_STREQ(pelk_vitals::tooltip(v.bar_at(l.hp_x, l.vital_y)), "Your current health.");
  EXPECT_STREQ(pelk_vitals::tooltip(v.bar_at(l.mana_x + l.bar_width, l.vital_y + l.bar_height)),
               "Your current mana.");
  EXPECT_STREQ(pelk_vitals::tooltip(v.bar_at(l.move_x + 1, l.vital_y + 1)),
               "Your current movement.");
  EXPECT_STREQ(pelk_vitals::tooltip(v.bar_at(l.hp_x + 1, l.second_y + 1)),
               "Your current enemy's health.");
  EXPECT_STREQ(pelk_vitals::tooltip(v.bar_at(l.exp_x + 1, l.second_y + 1)),
               "Your accumulated experience towards your next level.");
  EXPECT_EQ(v.bar_at(l.hp_x - 1, l.vital_y), PELK_VITALS_NONE);
  EXPECT_EQ(pelk_vitals::tooltip(PELK_VITALS_NONE), nullptr);
  v.set_switches(0, 1, 1);
  EXPECT_EQ(v.bar_at(l.hp_x, l.vital_y), PELK_VITALS_NONE);
}

TEST(Vitals, FillsNeverOverflow) {
  EXPECT_EQ(bar_fill(500, INT_MAX, INT_MAX), 500);
  EXPECT_EQ(bar_fill(500, INT_MAX, 0), 500);
  EXPECT_EQ(bar_fill(500, INT_MIN, 1), 0);
  EXPECT_EQ(bar_fill(500, 1000000000, 2000000000), 250);
  EXPECT_EQ(bar_fill(0, 5, 5), 0);
}

}  // namespace
