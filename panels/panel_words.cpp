/*
 * Builds plain sentences from the panels' state, without changing that state. Vitals and group
 * rows share the helpers for the three value pairs, which keeps their wording alike.
 * pelk_status_summary() joins the panel sentences, one to a line, and leaves out each panel whose
 * pointer is null.
 */
#include "panels/panel_words.h"

#include <cstdio>
#include <cstring>

#include "panels/group_rows.h"
#include "panels/sky.h"
#include "panels/status_bar_core.h"
#include "panels/vitals.h"

namespace {

// "health 80 of 120"; a value below zero is one no record has given yet.
void add_value(std::string& out, const char* what, int value, int maximum) {
  char text[64];
  // The value alone decides; the maximum is not checked.
  if (value < 0) snprintf(text, sizeof text, "%s unknown", what);
  else snprintf(text, sizeof text, "%s %d of %d", what, value, maximum);
  out += text;
}

// Expects the pairs in the order health, mana, movement, each value followed by its maximum. Just
// the first word can be capitalised, as the rest continue the sentence.
void add_three(std::string& out, const int* v, bool capital) {
  add_value(out, capital ? "Health" : "health", v[0], v[1]);
  out += ", ";
  add_value(out, "mana", v[2], v[3]);
  out += ", ";
  add_value(out, "movement", v[4], v[5]);
}

struct exit_word {
  int bit;
  const char* word;
};
// The table's order is the spoken order: clockwise from north, then up and down.
const exit_word exit_words[] = {
    {1, "north"},      {2, "northeast"}, {4, "east"},        {8, "southeast"}, {16, "south"},
    {32, "southwest"}, {64, "west"},     {128, "northwest"}, {256, "up"},      {512, "down"},
};

}  // namespace

std::string pelk_vitals_words(const pelk_vitals& v) {
  std::string out;
  const int values[6] = {v.hp(), v.hp_max(), v.mana(), v.mana_max(), v.move(), v.move_max()};
  add_three(out, values, true);
  // A negative percentage means there is no enemy to report, while 0 is still spoken.
  if (v.enemy_percent() >= 0) {
    char text[pelk_vitals::enemy_name_size + 48];
    snprintf(text, sizeof text, ", enemy %s at %d percent", v.enemy_name(), v.enemy_percent());
    out += text;
  }
  bool first = true;
  for (int i = 0; i < pelk_vitals::layer_count; i++) {
    // Layers count tenths of a percent, and those at zero or below are skipped. Layers of 423, 0
    // and 57 read ", experience 42.3, 5.7 percent".
    const int l = v.layer(i);
    if (l <= 0) continue;
    char text[48];
    snprintf(text, sizeof text, "%s%d.%d", first ? ", experience " : ", ", l / 10, l % 10);
    out += text;
    first = false;
  }
  if (!first) out += " percent";
  return out;
}

std::string pelk_group_words(const pelk_group& group) {
  if (group.empty()) return "No group";
  char head[32];
  snprintf(head, sizeof head, "Group of %d: ", static_cast<int>(group.rows().size()));
  std::string out = head;
  bool first = true;
  for (const pelk_group_row& row : group.rows()) {
    // Members are parted by semicolons because commas already part the values within one.
    if (!first) out += "; ";
    first = false;
    out += row.name;
    out += ' ';
    add_three(out, row.values, false);
  }
  return out;
}

std::string pelk_status_bar_words(const pelk_status_bar_core& s) {
  std::string out;
  if (s.ping_count() > 0) {
    char text[32];
    snprintf(text, sizeof text, "Ping %d ms", s.ping_average());
    out += text;
  } else {
    out += "Ping not measured yet";
  }
  if (s.time_text()[0]) {
    out += ", time of day ";
    out += s.time_text();
  }
  for (int i = 0; i < pelk_status_bar_core::icon_count; i++) {
    if (!s.icon(i)) continue;
    // The stop is written before each icon text, so a text's own final stop is removed to avoid a
    // double one; the whole sentence ends without a stop.
    out += ". ";
    out += pelk_status_bar_core::icon_tooltip(i);
    // The icon texts that end a sentence already carry their full stop.
    if (out.back() == '.') out.pop_back();
  }
  return out;
}

const char* pelk_day_part(int minute) {
  // Night wraps around midnight, from 21:00 to 04:59. The later limits are 07:00, 12:00 and 18:00,
  // each the first minute of the next part.
  if (minute < 300 || minute >= 1260) return "Night";
  if (minute < 420) return "Dawn";
  if (minute < 720) return "Morning";
  if (minute < 1080) return "Afternoon";
  return "Evening";
}

std::string pelk_sky_words(const pelk_sky& sky) {
  const pelk_sky_state& s = sky.state();
  // Limited to one day so that the clock stays between 00:00 and 23:59 whatever the state holds.
  const int m = s.minute < 0 ? 0 : (s.minute > 1439 ? 1439 : s.minute);
  char text[48];
  snprintf(text, sizeof text, "%s, %02d:%02d. ", pelk_day_part(m), m / 60, m % 60);
  return text + std::string(sky.tooltip());
}

std::string pelk_exits_words(int exits) {
  std::string out = "Exits: ";
  bool any = false;
  for (const exit_word& e : exit_words) {
    // Bits outside the table are ignored: 17 is 1 + 16 and reads "north, south".
    if (!(exits & e.bit)) continue;
    if (any) out += ", ";
    out += e.word;
    any = true;
  }
  if (!any) out += "none";
  return out;
}

std::string pelk_automap_words(bool connected, const char* area, bool combat, int exits) {
  // Without a connection the other arguments are ignored, so stale values are not spoken.
  if (!connected) return "Map: not connected";
  std::string out;
  if (area && area[0]) {
    out += "Area: ";
    out += area;
    out += ". ";
  }
  out += pelk_exits_words(exits);
  if (combat) out += ". In combat";
  return out;
}

std::string pelk_status_summary(const pelk_panel_snapshot& p) {
  std::string out;
  auto line = [&out](const std::string& text) {
    out += text;
    out += '\n';
  };
  if (p.vitals) line(pelk_vitals_words(*p.vitals));
  if (p.group) line(pelk_group_words(*p.group));
  // The map has no pointer to test, so its line always appears.
  line(pelk_automap_words(p.connected, p.area, p.combat, p.exits));
  if (p.status) line(pelk_status_bar_words(*p.status));
  if (p.sky) line("Sky: " + pelk_sky_words(*p.sky));
  return out;
}
