// Themes, button art and the flash counter: everything of the button family
// that needs no window.
#include <gtest/gtest.h>

#include "panels/bitmap.h"
#include "panels/drawing.h"
#include "panels/flash_counter.h"
#include "panels/glyph_set.h"
#include "panels/themes.h"

TEST(Themes, SelectionByValue) {
  create_themes();
  struct {
    int value;
    const char* name;
  } cases[] = {{0, "Yellow"},  {1, "Blue"},    {2, "Red"},    {3, "Blue"},
               {40, "Brown"},  {50, "YGreen"}, {60, "Green"}, {70, "Cyan"},
               {80, "Purple"}, {90, "Grey"},   {99, "Blue"},  {-1, "Blue"}};
  // Both selectors are driven by the same value and must agree on the name. The values 3, 99 and
  // -1 are expected to give Blue, the same name as value 1.
  for (const auto& c : cases) {
    select_button_theme(c.value);
    ASSERT_NE(pelk_current_button_theme, nullptr);
    EXPECT_STREQ(pelk_current_button_theme->name, c.name) << c.value;
    select_background_theme(c.value);
    ASSERT_NE(pelk_current_background_theme, nullptr);
    EXPECT_STREQ(pelk_current_background_theme->name, c.name) << c.value;
  }
}

TEST(Themes, SwitchTakesBothCharacterSettings) {
  create_themes();
  switch_themes(0, 0);
  EXPECT_STREQ(pelk_current_button_theme->name, "Yellow");
  EXPECT_STREQ(pelk_current_background_theme->name, "Yellow");

  // Different values for the two arguments show which one goes where: 1 reaches the buttons and 2
  // the background. The call with (0, 0) would pass even if they were swapped.
  switch_themes(1, 2);  // the default background
  EXPECT_STREQ(pelk_current_button_theme->name, "Blue");
  EXPECT_STREQ(pelk_current_background_theme->name, "Red");
}

TEST(Themes, TableSpotChecks) {
  create_themes();
  struct {
    int value;
    int index;
    pelk_color color;
  } button[] = {{1, 3, {0, 0, 80}},      {1, 4, {255, 255, 0}},  {2, 2, {255, 192, 0}},
                {70, 17, {0, 192, 255}}, {90, 15, {32, 32, 32}}, {50, 23, {72, 96, 48}},
                {40, 0, {160, 96, 64}},  {80, 25, {96, 96, 96}}, {0, 3, {96, 96, 96}},
                {60, 20, {48, 96, 48}}};
  for (const auto& c : button)
    EXPECT_EQ(button_theme_for_value(c.value)->colors[c.index], c.color)
        << c.value << "/" << c.index;
  struct {
    int value;
    pelk_color light, middle, dark;
  } background[] = {{2, {80, 0, 0}, {56, 0, 0}, {32, 0, 0}},
                    {70, {0, 56, 80}, {0, 40, 64}, {0, 24, 48}},
                    {1, {0, 0, 96}, {0, 0, 64}, {0, 0, 32}},
                    {40, {80, 32, 16}, {56, 24, 16}, {32, 16, 8}}};
  for (const auto& c : background) {
    const pelk_background_theme* t = background_theme_for_value(c.value);
    EXPECT_EQ(t->colors[0], c.light);
    EXPECT_EQ(t->colors[1], c.middle);
    EXPECT_EQ(t->colors[2], c.dark);
  }
  // The highest index checked in the button table above is 25; one as far out as 99 is expected to
  // give black.
  EXPECT_EQ(button_theme_color(99), pelk_color(0, 0, 0));
}

TEST(ButtonArt, FrameHasDarkCorners) {
  pelk_bitmap b(5, 4);
  // The grey fill is a marker. Pixel (2, 2) must still hold it at the end, which shows that the
  // frame leaves the inside of the bitmap alone.
  b.Clear(pelk_color(9, 9, 9));
  draw_frame(b, pelk_color(200, 0, 0), 5, 4);
  for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {4, 0}, {0, 3}, {4, 3}})
    EXPECT_EQ(b.GetPixelColor(x, y), pelk_color(0, 0, 0)) << x << "," << y;
  for (auto [x, y] : std::vector<std::pair<int, int>>{{2, 0}, {0, 2}, {4, 1}, {3, 3}})
    EXPECT_EQ(b.GetPixelColor(x, y), pelk_color(200, 0, 0)) << x << "," << y;
  EXPECT_EQ(b.GetPixelColor(2, 2), pelk_color(9, 9, 9));
}

TEST(ButtonArt, BevelsAreTwoPixelsLitFromTheTopLeft) {
  const pelk_color base(100, 0, 200);
  // For base (100, 0, 200) the light channels are (300 + 96) / 2 = 198, 96 / 2 = 48 and (600 + 96)
  // / 2 = 348, capped at 255.
  const pelk_color light(198, 48, 255), dark(50, 0, 100);  // (3c + 96) / 2 capped, c / 2
  struct {
    int style;
    pelk_color top_left, bottom_right;
  } cases[] = {{PELK_BEVEL_RAISED, light, dark}, {PELK_BEVEL_SUNKEN, dark, light}};
  for (const auto& c : cases) {
    // At 8 by 6 the bevel takes columns 0, 1, 6 and 7 and rows 0, 1, 4 and 5. The samples keep
    // away from the corners, where a light and a dark edge meet, and (3, 3) is in the untouched
    // middle.
    pelk_bitmap b(8, 6);
    draw_face(b, base, c.style);
    EXPECT_EQ(b.GetPixelColor(0, 3), c.top_left);
    EXPECT_EQ(b.GetPixelColor(1, 3), c.top_left);
    EXPECT_EQ(b.GetPixelColor(4, 0), c.top_left);
    EXPECT_EQ(b.GetPixelColor(4, 1), c.top_left);
    EXPECT_EQ(b.GetPixelColor(7, 3), c.bottom_right);
    EXPECT_EQ(b.GetPixelColor(6, 3), c.bottom_right);
    EXPECT_EQ(b.GetPixelColor(4, 5), c.bottom_right);
    EXPECT_EQ(b.GetPixelColor(4, 4), c.bottom_right);
    EXPECT_EQ(b.GetPixelColor(3, 3), base);
  }
  pelk_bitmap flat(4, 4);
  draw_face(flat, base, PELK_BEVEL_NONE);
  // Without a bevel even a pixel on the left edge keeps the base colour.
  EXPECT_EQ(flat.GetPixelColor(0, 1), base);
}

TEST(ButtonArt, FiveImagesFromTheThemeColours) {
  create_themes();
  const pelk_button_theme& blue = *button_theme_for_value(1);
  pelk_glyph_set font;
  // Block glyphs of a known size, 2 wide and 4 high, let the label pixels be worked out by hand.
  font.fill_block_glyphs(2, 4);
  pelk_bitmap images[PELK_IMAGE_COUNT];
  // The rows differ only where the state matters. An unlit button takes other colours for images 0
  // and 1 (9 and 12 instead of 3 and 6), a toggle button for images 2 and 3 (18 and 21 instead of
  // 15), and image 4 is the same in all three.
  struct {
    bool toggle, lit;
    int face[PELK_IMAGE_COUNT];   // theme index of each image's face
    int label[PELK_IMAGE_COUNT];  // theme index of each image's label
    int frame_up_hover, frame_down_hover;
  } cases[] = {
      {false, true, {3, 6, 15, 15, 24}, {4, 7, 16, 16, 25}, 5, 14},
      {false, false, {9, 12, 15, 15, 24}, {10, 13, 16, 16, 25}, 11, 14},
      {true, true, {3, 6, 18, 21, 24}, {4, 7, 19, 22, 25}, 5, 20},
  };
  for (const auto& c : cases) {
    render_button_images(blue, font, "ab", 20, 12, c.toggle, c.lit, images);
    for (int i = 0; i < PELK_IMAGE_COUNT; ++i) {
      SCOPED_TRACE(testing::Message()
                   << "toggle " << c.toggle << " lit " << c.lit << " image " << i);
      ASSERT_EQ(images[i].GetWidth(), 20);
      ASSERT_EQ(images[i].GetHeight(), 12);
      // Pixel (3, 3) is inside the frame and bevel but left of the label, which starts at x = 8,
      // so it shows the plain face.
      EXPECT_EQ(images[i].GetPixelColor(3, 3), blue.colors[c.face[i]]);
      // Label "ab" is 4 by 4, centred: x = 10 - 2, y = 6 - 2.
      const pelk_color& lc = blue.colors[c.label[i]];
      // The label is drawn slightly darker than its theme colour: each channel is scaled by 255 /
      // 256 and truncated, so 255 becomes 254 and 96 becomes 95.
      const pelk_color expect(lc.r * 255 / 256, lc.g * 255 / 256, lc.b * 255 / 256);
      EXPECT_EQ(images[i].GetPixelColor(8, 4), expect);
      EXPECT_EQ(images[i].GetPixelColor(11, 7), expect);
      // The label covers x = 8 to 11, so x = 12 is the first column past it.
      EXPECT_NE(images[i].GetPixelColor(12, 7), expect);
    }
    // The hover frames are sampled at x = 5 because the corners are black whatever the frame
    // colour.
    EXPECT_EQ(images[PELK_IMAGE_UP_HOVER].GetPixelColor(5, 0), blue.colors[c.frame_up_hover]);
    EXPECT_EQ(images[PELK_IMAGE_DOWN_HOVER].GetPixelColor(5, 0), blue.colors[c.frame_down_hover]);
    EXPECT_EQ(images[PELK_IMAGE_DOWN_HOVER].GetPixelColor(0, 0), pelk_color(0, 0, 0));
  }
}

TEST(ButtonArt, LabelIsCutToTheButtonWidth) {
  pelk_glyph_set font;
  font.fill_block_glyphs(3, 2);
  pelk_bitmap b(11, 4);
  b.Clear(pelk_color(0, 0, 0));
  // 11 - 2 leaves room for three glyphs; they are centred: x = 5 - 4.
  draw_button_label(b, font, "abcdef", pelk_color(255, 255, 255), 11, 4);
  int lit = 0;
  // Glyphs 2 high in a bitmap 4 high start at y = 2 - 1, so row 1 crosses them. Nine lit pixels
  // are three whole glyphs of width 3, with none cut in part.
  for (int x = 0; x < 11; ++x) lit += b.GetPixelColor(x, 1) != pelk_color(0, 0, 0);
  EXPECT_EQ(lit, 9);
  EXPECT_EQ(b.GetPixelColor(0, 1), pelk_color(0, 0, 0));
  EXPECT_NE(b.GetPixelColor(1, 1), pelk_color(0, 0, 0));
  // A null or empty label must be accepted; these calls only have to return.
  draw_button_label(b, font, nullptr, pelk_color(255, 0, 0), 11, 4);
  draw_button_label(b, font, "", pelk_color(255, 0, 0), 11, 4);
}

TEST(FlashCounter, SixteenPeriodsOfTwoHundredMilliseconds) {
  pelk_flash_counter f;
  EXPECT_FALSE(f.running());
  f.start();
  EXPECT_TRUE(f.take_changed());  // starting always shows
  // Reading the flag clears it, so a second call without a toggle in between reports nothing.
  EXPECT_FALSE(f.take_changed());
  int changes = 0, ms = 0;
  // The limit of 10000 only ends the loop if the counter never stops; the expected end is 16 * 200
  // = 3200.
  while (f.running() && ms < 10000) {
    f.advance(20);  // the main tick
    ms += 20;
    if (f.take_changed()) {
      ++changes;
      EXPECT_EQ(ms % 200, 0) << "a toggle falls on a period boundary";
    }
  }
  EXPECT_EQ(ms, 3200);
  EXPECT_EQ(changes, 16);
  EXPECT_EQ(f.remaining, 0);

  // A step of a whole period or more costs one toggle and drops the rest.
  f.start();
  f.advance(150);
  // With the 150 already held this makes 600, three periods' worth, yet remaining drops only from
  // 16 to 15 and nothing is carried over.
  f.advance(450);
  EXPECT_EQ(f.remaining, 15);
  EXPECT_EQ(f.accumulated_ms, 0);
  // Restarting a running flash starts over at 16.
  f.start();
  EXPECT_EQ(f.remaining, 16);
  EXPECT_EQ(f.accumulated_ms, 0);
}

#include "panels/transparent_window.h"

namespace {
// Records what the base class passes on to its overrides, so the test needs no real buttons or
// parent window.
class counting_container : public pelk_transparent_window {
 public:
  counting_container() : pelk_transparent_window(nullptr) {}
  void apply_visibility(bool shown) override { last_shown = shown; }
  void layout() override { ++layouts; }
  void rebuild_buttons() override {}
  int layouts = 0;
  // An int rather than a bool, so that -1 can mean that apply_visibility() has not been called
  // yet.
  int last_shown = -1;
};
}  // namespace

TEST(TransparentWindow, AreaAndVisibilityReachTheButtons) {
  counting_container c;
  EXPECT_EQ(c.get_width(), 10);
  EXPECT_EQ(c.get_height(), 10);
  EXPECT_TRUE(c.is_visible());
  c.set_area(3, 4, 200, 30);
  EXPECT_EQ(c.layouts, 1);
  // Packs both coordinates into one check: 3 * 1000 + 4 = 3004.
  EXPECT_EQ(c.get_x() * 1000 + c.get_y(), 3004);
  EXPECT_EQ(c.get_width(), 200);
  c.set_visible(false);
  EXPECT_EQ(c.last_shown, 0);
  EXPECT_FALSE(c.is_visible());
}
