// The panels in words: what the vitals, group, status bar, sky and automap
// draw, said as short sentences for screen readers, speech and the
// "//status" summary. No toolkit; the callers hand over the panels' cores.
#pragma once

#include <string>

class pelk_group;
class pelk_sky;
class pelk_status_bar_core;
class pelk_vitals;

// "Health 80 of 120, mana 40 of 100, movement 90 of 110", then the enemy
// and the experience layers when there are any.
std::string pelk_vitals_words(const pelk_vitals& vitals);
// "Group of 2: Alda health 50 of 60, mana 10 of 20, movement 30 of 40;
// ..." or "No group".
std::string pelk_group_words(const pelk_group& group);
// "Ping 45 ms, time of day 10:30am", then the lit state icons' texts.
std::string pelk_status_bar_words(const pelk_status_bar_core& status);
// "Morning, 07:30. The sky is clear."
std::string pelk_sky_words(const pelk_sky& sky);
// The part of the day a minute (0..1439) falls in: "Night", "Dawn",
// "Morning", "Afternoon", "Evening".
const char* pelk_day_part(int minute);
// "Exits: north, south, up" or "Exits: none" (the "dirs" bits).
std::string pelk_exits_words(int exits);
// "Area: Sunny Clearing. Exits: north. In combat." or "Map: not connected".
std::string pelk_automap_words(bool connected, const char* area, bool combat, int exits);

// Everything the panels show at once, one panel a line, for "//status".
struct pelk_panel_snapshot {
  const pelk_vitals* vitals = nullptr;
  const pelk_group* group = nullptr;
  const pelk_status_bar_core* status = nullptr;
  const pelk_sky* sky = nullptr;
  bool connected = false;
  const char* area = "";
  bool combat = false;
  int exits = 0;
};
std::string pelk_status_summary(const pelk_panel_snapshot& panels);
