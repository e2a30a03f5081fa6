// The real client's sound-pack updater against the local web server: a
// sound published there arrives in the client's sound-pack folder with
// its manifest entry a few seconds after start, and the game server's
// "sound" tag then plays it onto a capturing sound card.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "audio/ogg_decode.h"
#include "e2e_harness.h"
#include "tests/audio/audio_capture.h"
#include "tests/audio/ogg_fixture.h"

// POSIX leaves declaring environ to the program; start() passes it on so the Python server
// inherits the test's environment.
extern char** environ;

namespace {

// An empty VH_SOURCE_DIR counts as unset, and the path compiled in is used instead.
std::string source_dir() {
  const char* d = getenv("VH_SOURCE_DIR");
  return d && *d ? d : VH_E2E_SOURCE_DIR;
}

// tools/gameserver/webserver.py serving a folder, for one test.
class web_server {
 public:
  // Port 0 makes the system pick a free port, so the number is known only once the server has
  // written it to web-port in the state folder; the wait for that file gives up after 20 s. After
  // such a timeout pid_ is already set, so the destructor still ends the process.
  bool start(const std::string& pack, const std::string& state) {
    std::vector<std::string> args = {"python3",     source_dir() + "/tools/gameserver/webserver.py",
                                     "--pack",      pack,
                                     "--port",      "0",
                                     "--state-dir", state};
    std::vector<char*> argv;
    // These pointers lead into the strings of args, which must not be changed or freed before the
    // spawn.
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, "python3", nullptr, nullptr, argv.data(), environ) != 0) return false;
    const std::string port_file = state + "/web-port";
    if (!e2e::wait_until([&] { return !e2e::read_file(port_file).empty(); }, 20000)) return false;
    port_ = std::stoi(e2e::read_file(port_file));
    return true;
  }
  // Waiting after the signal reaps the child, so no zombie is left and the server has ended before
  // the session, declared earlier in the test, is destroyed.
  ~web_server() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  int port() const { return port_; }

 private:
  // Stays -1 until a spawn; the destructor must check it, as kill(-1) would signal every process
  // the user may signal.
  pid_t pid_ = -1;
  int port_ = 0;
};

// Makes two samples of each frame, its first and last channel, so a mono sound is doubled: 8 bytes
// of mono are 4 frames and give 8 samples. A failed decode gives an empty vector, which
// contains_frames turns down.
std::vector<int16_t> decoded_stereo(const std::string& path) {
  pelk_ogg_decode_result r;
  std::vector<int16_t> out;
  if (pelk_ogg_decode_from_file_to_memory(path.c_str(), 1764000, &r) != PELK_OGG_OK) return out;
  const int16_t* s = reinterpret_cast<const int16_t*>(r.data);
  for (long f = 0; f < r.size / (2 * r.channels); f++) {
    out.push_back(s[f * r.channels]);
    out.push_back(s[f * r.channels + r.channels - 1]);
  }
  free(r.data);
  return out;
}

bool contains_frames(const std::vector<int16_t>& got, const std::vector<int16_t>& want) {
  if (want.empty() || want.size() > got.size()) return false;
  // Steps by whole stereo frames, so left is never compared with right: 4 wanted samples in 8
  // captured ones are tried at 0, 2 and 4.
  for (size_t at = 0; at + want.size() <= got.size(); at += 2) {
    size_t i = 0;
    while (i < want.size() && got[at + i] == want[i]) i++;
    if (i == want.size()) return true;
  }
  return false;
}

TEST(SoundpackE2E, PackFromTheWebServerArrivesAndPlays) {
  const std::string missing = e2e::session::missing_prerequisite();
  if (!missing.empty()) GTEST_SKIP() << missing;
  e2e::session s;
  const std::string published = s.dir() + "/web/pack/test/chime.ogg";
  ASSERT_TRUE(
      ogg_fixture::write(published, ogg_fixture::tone(8820, 1, 44100, 660, 5000, 0), 1, 44100));
  web_server web;
  ASSERT_TRUE(web.start(s.dir() + "/web/pack", s.dir() + "/web/state"));

  const std::string capture = s.dir() + "/capture.raw";
  audio_capture::use_capture_device(s.dir(), capture, source_dir());
  // The port exists only after web.start(), and the client must be told of it before s.start()
  // launches it.
  s.set_web_server("127.0.0.1:" + std::to_string(web.port()));
  ASSERT_TRUE(
      s.start("expect~ ^_Tarnlink\n"
              "line Waiting for the sound pack.\n"
              "expect chime\n"
              "tag sound test/chime\n"
              "line Chime sent.\n"))
      << s.error();

  // The updater starts 3 s after the client; the file and its manifest
  // entry arrive together.
  const std::string pack = s.dir() + "/appdata/Vornhold/soundpack/";
  const std::string want = e2e::read_file(published);
  ASSERT_TRUE(
      e2e::wait_until([&] { return e2e::read_file(pack + "test/chime.ogg") == want; }, 30000));
  ASSERT_TRUE(e2e::wait_until(
      [&] {
        return e2e::read_file(pack + "update_manifest.lst").find(" test/chime.ogg\n") !=
               std::string::npos;
      },
      10000));
  const std::string web_log = e2e::read_file(s.dir() + "/web/state/web.log");
  EXPECT_EQ(1,
            e2e::count_of(web_log, "\"GET /soundpack/file_manifest_audio.txt.gz HTTP/1.1\" 200"));
  EXPECT_EQ(1, e2e::count_of(web_log, "\"GET /soundpack/test/chime.ogg HTTP/1.1\" 200"));

  ASSERT_TRUE(s.wait_transcript("Waiting for the sound pack."));
  // The typed word meets the script's "expect chime", which holds back the sound tag until the
  // file has arrived.
  ASSERT_TRUE(s.type("chime") && s.key("Return"));
  ASSERT_TRUE(s.wait_transcript("Chime sent."));
  ASSERT_TRUE(audio_capture::wait_for_spans(capture, 1, 30000));
  ASSERT_TRUE(s.type("//quit") && s.key("Return") && s.wait_exit(15000) == 0);
  EXPECT_TRUE(contains_frames(audio_capture::read_capture(capture), decoded_stereo(published)))
      << "the fetched sound is not in the capture as decoded";
}

}  // namespace
