// Fonts stored in a character record come back as the same toolkit font.
#include <gtest/gtest.h>
#include <wx/font.h>

#include "config/kx_config.h"
#include "config/wx_fonts.h"

namespace {

// Stores a toolkit font in a character record as a description and a point size, then rebuilds it
// from the description, and checks that a missing description changes nothing.
TEST(WxFonts, DescriptionRoundTrip) {
  wxFont original(wxFontInfo(11).Family(wxFONTFAMILY_TELETYPE).Bold());
  ASSERT_TRUE(original.IsOk());
  KxConfig cfg;
  cfg.setup_default_config("");
  kx_store_main_font(cfg, original);
  EXPECT_EQ(cfg.get_font_size(), 11);
  EXPECT_FALSE(std::string(cfg.get_font()).empty());

  wxFont back;
  // The size passed in wins over the stored one: saved at 11, rebuilt at 14, with weight and face
  // kept.
  ASSERT_TRUE(kx_font_from_description(cfg.get_font(), 14, back));
  EXPECT_EQ(back.GetPointSize(), 14);
  EXPECT_EQ(back.GetWeight(), wxFONTWEIGHT_BOLD);
  EXPECT_EQ(back.GetFaceName(), original.GetFaceName());
}

TEST(WxFonts, MissingDescriptionLeavesTheFontAlone) {
  wxFont font(wxFontInfo(9).Family(wxFONTFAMILY_TELETYPE));
  wxFont before = font;
  EXPECT_FALSE(kx_font_from_description("", 20, font));
  EXPECT_FALSE(kx_font_from_description(nullptr, 20, font));
  EXPECT_TRUE(font == before);
}

}  // namespace
