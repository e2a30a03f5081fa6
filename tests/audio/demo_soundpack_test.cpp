// The demo world's sound pack: every sound the local game server names is
// made by tools/soundpack/make_soundpack.sh and is one the client plays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "audio/mixer.h"
#include "audio/soundpack.h"
#include "tests/support/test_dir.h"

namespace {

std::string source_dir() {
  const char* d = getenv("VH_SOURCE_DIR");
  return d && *d ? d : ".";
}

// Sound names in the game server's sources: tag("sound", "NAME") and the
// rooms' sound="NAME".
std::set<std::string> named_sounds() {
  std::set<std::string> names;
  const std::regex pattern(R"re((?:tag\("sound",\s*|sound=)"([^"]+)")re");
  for (const char* file : {"demo.py", "world.py"}) {
    const std::string text = read_file(source_dir() + "/tools/gameserver/" + file);
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
      names.insert((*it)[1].str());
  }
  return names;
}

TEST(DemoSoundPack, EverySoundTheDemoNamesIsMadeAndPlayable) {
  if (system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox missing";
  test_dir dir;
  const std::string cmd = "bash " + source_dir() + "/tools/soundpack/make_soundpack.sh " +
                          dir.path() + "/soundpack >/dev/null";
  ASSERT_EQ(system(cmd.c_str()), 0);
  const std::set<std::string> names = named_sounds();
  ASSERT_GE(names.size(), 5u);
  pelk_audio_mixer mixer;
  pelk_soundpack pack(dir.path().c_str(), &mixer);
  for (const std::string& name : names) {
    pelk_sound_entry* e = pack.get_sound_data(name.c_str());
    ASSERT_NE(e, nullptr) << name;
    EXPECT_EQ(e->status, pelk_sound_entry::LOADED) << name;
    EXPECT_GT(e->size, 0) << name;
  }
}

}  // namespace
