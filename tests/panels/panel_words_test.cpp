// The panels said in words: each panel's core fed the records a server
// sends, then the sentence a screen reader gets for it.
#include <gtest/gtest.h>

#include <string>

#include "panels/group_rows.h"
#include "panels/panel_words.h"
#include "panels/sky.h"
#include "panels/status_bar_core.h"
#include "panels/vitals.h"

namespace {

// Each case gets a fresh pelk_vitals, so no record carries over from the case before. A null
// pointer means the update is never called, while "" is a record that did arrive but names no
// enemy; both must leave the enemy out of the sentence.
TEST(PanelWords, VitalsSayValuesEnemyAndExperience) {
  struct vitals_case {
    const char* hp;
    const char* enemy;  // null: no "enemyhp" record
    const char* xpp;    // null: no "xpp" record
    const char* words;
  };
  // The vitals record is three pairs of current and maximum. The "xpp" numbers are tenths of a
  // percent: 453 is said as 45.3 and 120 as 12.0, so the zero after the point is kept.
  const vitals_case cases[] = {
      {nullptr, nullptr, nullptr, "Health unknown, mana unknown, movement unknown"},
      {"80 120 40 100 90 110", nullptr, nullptr,
       "Health 80 of 120, mana 40 of 100, movement 90 of 110"},
      {"80 120 40 100 90 110", "60 a giant rat", nullptr,
       "Health 80 of 120, mana 40 of 100, movement 90 of 110, enemy a giant rat at 60 percent"},
      {"80 120 40 100 90 110", "", "453 120",
       "Health 80 of 120, mana 40 of 100, movement 90 of "
       "110, experience 45.3, 12.0 percent"},
  };
  for (const vitals_case& c : cases) {
    SCOPED_TRACE(c.words);
    pelk_vitals v;
    if (c.hp) v.update_vitals(c.hp);
    if (c.enemy) v.update_enemy(c.enemy, 1, 1, 1);
    if (c.xpp) v.update_experience(c.xpp, 1);
    EXPECT_EQ(pelk_vitals_words(v), c.words);
  }
}

// A group without rows has its own sentence instead of "Group of 0". Otherwise the count leads,
// and members follow in record order, parted by semicolons because commas already part the values
// of one member.
TEST(PanelWords, GroupSaysEveryMember) {
  pelk_group g;
  EXPECT_EQ(pelk_group_words(g), "No group");
  g.update("50 60 10 20 30 40 Alda\n7 8 9 10 11 12 Brom\n");
  EXPECT_EQ(pelk_group_words(g),
            "Group of 2: Alda health 50 of 60, mana 10 of 20, movement 30 of 40; "
            "Brom health 7 of 8, mana 9 of 10, movement 11 of 12");
}

TEST(PanelWords, StatusBarSaysPingTimeAndIcons) {
  pelk_status_bar_core s;
  EXPECT_EQ(pelk_status_bar_words(s), "Ping not measured yet");
  // The pings 40 and 50 are said as their mean, 45, so the words don't simply repeat the latest
  // one.
  s.update_ping(40);
  s.update_ping(50);
  s.set_time("6:00 am");
  // One character per icon: the two that are '1' each add their phrase, and the '0' ones add
  // nothing.
  s.set_icons("01001");
  EXPECT_EQ(pelk_status_bar_words(s),
            "Ping 45 ms, time of day 6:00 am. You are asleep. Spell 'sickening touch'");
}

TEST(PanelWords, SkySaysThePartOfTheDayAndTheSky) {
  struct sky_case {
    // Minutes since midnight, so 330 is 5 * 60 + 30, said as 05:30, and 1439 is the last minute of
    // the day.
    int minute;
    int outdoors, visible, overcast;
    const char* words;
  };
  // Outdoors the sky is described directly; indoors the visible flag decides between seeing it
  // "from here" and not seeing it at all.
  const sky_case cases[] = {
      {0, 1, 1, 0, "Night, 00:00. The sky is clear."},
      {330, 1, 1, 1, "Dawn, 05:30. It is cloudy and overcast."},
      {450, 0, 1, 0, "Morning, 07:30. You can see the clear sky from here."},
      {780, 0, 0, 0, "Afternoon, 13:00. You can't see the sky from here."},
      {1100, 1, 1, 0, "Evening, 18:20. The sky is clear."},
      {1439, 1, 1, 0, "Night, 23:59. The sky is clear."},
  };
  for (const sky_case& c : cases) {
    SCOPED_TRACE(c.words);
    pelk_sky sky;
    pelk_sky_state st;
    st.minute = c.minute;
    st.outdoors = c.outdoors;
    st.visible = c.visible;
    st.overcast = c.overcast;
    sky.set_state(st);
    EXPECT_EQ(pelk_sky_words(sky), c.words);
  }
}

TEST(PanelWords, MapSaysAreaExitsAndCombat) {
  struct map_case {
    bool connected;
    const char* area;
    bool combat;
    int exits;
    const char* words;
  };
  // Exit bits run clockwise from north = 1 to northwest = 128, then up = 256 and down = 512, and
  // are said in that order. Without a connection the area and exits are ignored, even when set. An
  // empty area drops its clause, but no exits are still said as "none".
  const map_case cases[] = {
      {false, "Town", false, 1, "Map: not connected"},
      {true, "", false, 0, "Exits: none"},
      {true, "Sunny Clearing", false, 1 | 16 | 256,
       "Area: Sunny Clearing. Exits: north, south, up"},
      {true, "Den", true, 2 | 8 | 32 | 128 | 512,
       "Area: Den. Exits: northeast, southeast, southwest, northwest, down. In combat"},
      {true, "", false, 4 | 64 | 1024, "Exits: east, west"},  // unknown bits say nothing
  };
  for (const map_case& c : cases) {
    SCOPED_TRACE(c.words);
    EXPECT_EQ(pelk_automap_words(c.connected, c.area, c.combat, c.exits), c.words);
  }
}

TEST(PanelWords, SummaryHasOnePanelALine) {
  pelk_vitals v;
  v.update_vitals("1 2 3 4 5 6");
  pelk_group g;
  pelk_status_bar_core s;
  pelk_sky sky;
  // The snapshot points at the panel cores rather than holding them, so they must outlive the call
  // that reads it.
  pelk_panel_snapshot p;
  p.vitals = &v;
  p.group = &g;
  p.status = &s;
  p.sky = &sky;
  p.connected = true;
  p.area = "Town Square";
  p.exits = 16;
  EXPECT_EQ(pelk_status_summary(p),
            "Health 1 of 2, mana 3 of 4, movement 5 of 6\n"
            "No group\n"
            "Area: Town Square. Exits: south\n"
            "Ping not measured yet\n"
            "Sky: Night, 00:00. You can't see the sky from here.\n");
}

}  // namespace
