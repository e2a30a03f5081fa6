/*
 * Checks which page a menu id leads to, and how two environment variables replace the host and
 * port in its address. The variables are set before each lookup and change between the blocks of
 * one test, so the expected values hold only if the library reads the environment at each call
 * instead of keeping the first answer.
 */
#include <gtest/gtest.h>

#include "app/core/web_pages.h"
#include "tests/support/test_dir.h"

namespace {

TEST(WebPages, EveryMenuPageOnItsHostWithTheBuildHostsAndOverrides) {
  scoped_env web("VORNHOLD_WEB_SERVER", "www.example.test");
  scoped_env reference("VORNHOLD_REFERENCE_SERVER", "ref.example.test");
  struct {
    int id;
    const char* url;
  } cases[] = {
      {79, "http://www.example.test/?kx"},           {80, "http://www.example.test/forum"},
      {82, "http://ref.example.test:8080/help"},     {83, "http://www.example.test/maps?kx"},
      {86, "http://www.example.test/quests?kx"},     {85, "http://ref.example.test:8080/spells"},
      {84, "http://ref.example.test:8080/shops"},    {88, "http://ref.example.test:8080/rules"},
      {89, "http://ref.example.test:8080/commands"}, {90, "http://ref.example.test:8080/socials"},
      {91, "http://ref.example.test:8080/faq"},      {92, "http://ref.example.test:8080/changes"},
  };
  for (const auto& c : cases) {
    const pelk_web_page* page = pelk_web_page_for_menu(c.id);
    ASSERT_NE(page, nullptr) << c.id;
    EXPECT_EQ(pelk_web_page_url(*page), c.url) << c.id;
    EXPECT_EQ(page->message[0], '\n');
  }
  // 81 and 87 are gaps inside the range 79 to 92 and 93 is just past it, so a lookup by range
  // alone would fail here.
  for (int id : {0, 1, 81, 87, 93, 110}) EXPECT_EQ(pelk_web_page_for_menu(id), nullptr) << id;
  EXPECT_EQ(pelk_main_web_page().menu_id, 79);
  EXPECT_STREQ(pelk_web_page_for_menu(92)->message,
               "\nOpening the Vornhold Changelog in your web browser...");
}

TEST(WebPages, PortsInOverridesAndTheSiteAddress) {
  {
    scoped_env web("VORNHOLD_WEB_SERVER", "127.0.0.1:8123");
    scoped_env reference("VORNHOLD_REFERENCE_SERVER", "127.0.0.2:9000");
    EXPECT_EQ(pelk_web_page_url(pelk_main_web_page()), "http://127.0.0.1:8123/?kx");
    EXPECT_EQ(pelk_web_page_url(*pelk_web_page_for_menu(91)), "http://127.0.0.2:9000/faq");
    // A port other than 80 stays in the shown address, unlike the plain one checked at the end.
    EXPECT_EQ(pelk_web_site_address(), "127.0.0.1:8123");
  }
  {
    // A malformed port keeps the default one; the host still applies.
    scoped_env reference("VORNHOLD_REFERENCE_SERVER", "ref.test:99999");
    // 99999 is above 65535, the largest TCP port, so just the part after the colon is rejected.
    EXPECT_EQ(pelk_reference_host(), "ref.test");
    EXPECT_EQ(pelk_reference_port(), 8080);
  }
  scoped_env web("VORNHOLD_WEB_SERVER", nullptr);
  scoped_env reference("VORNHOLD_REFERENCE_SERVER", nullptr);
  EXPECT_EQ(pelk_web_site_address().find(':'), std::string::npos);  // port 80 is not shown
  EXPECT_EQ(pelk_reference_port(), 8080);
}

}  // namespace
