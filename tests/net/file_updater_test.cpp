// The whole manifest updater against nginx serving a sound pack, and
// against a scripted server for the faults.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "net/file_updater.h"
#include "tests/net/http_test_servers.h"
#include "tests/net/net_test_support.h"
#include "tests/net/updater_test_support.h"
#include "tests/support/log_capture.h"

namespace {

// Asked for by both kinds of server test: nginx serves it as a file, while the scripted handlers
// search the request text for it to tell the list from the sound files. Those handlers answer with
// gzip_text(), because the updater unpacks what it gets under this name.
const char list_name[] = "file_manifest_audio.txt.gz";

// Collects what the updater tells its user. The updater holds only a raw pointer to this object,
// so it must stay alive until the run is over. has() compares whole lines, so an expected text
// must match down to its final full stop, and all() is there to print beside a failed check.
struct messages {
  std::vector<std::string> lines;
  // Static so that it fits a plain function pointer. u must be the pointer given to
  // set_user_data(), as the cast takes it on trust.
  static void take(void* u, const char* text) { static_cast<messages*>(u)->lines.push_back(text); }
  bool has(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  std::string all() const {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
  }
};

// One run into dest as the sound-pack schedule sets it up.
int run_updater(fenu_file_updater& u, messages& m, const std::string& dest, int port) {
  // The user data has to be a messages object because take() casts it back to one.
  u.set_user_data(&m);
  u.set_message_callback(messages::take);
  u.set_port(port);
  // Keeps a server that falls silent from holding the test up. The dripping list further down
  // never pauses this long, so there it is the list deadline that has to act.
  u.set_idle_timeout(2000);
  // The refusal test below puts this name in the server's list and expects it to be turned down.
  u.add_reserved_name("download.lck");
  u.set_destination_path(dest.c_str());
  // The temporary file lies inside the destination, which is why a tmp folder shows up there after
  // a run.
  u.set_temporary_file((dest + "/tmp/update.tmp").c_str());
  // Called even when no manifest exists yet, as on a first run, because the call also gives the
  // updater the name to save under. Without it run_update() returns 3, as the set-up test shows.
  u.load_manifest((dest + "/update_manifest.lst").c_str());
  u.load_exclude_list((dest + "/update_exclude.lst").c_str());
  return u.run_update("127.0.0.1", "/soundpack", list_name);
}

// Moves on by one character after each hit, so overlapping hits count too: "aa" is found twice in
// "aaa".
int count_of(const std::string& haystack, const std::string& needle) {
  int n = 0;
  for (size_t p = haystack.find(needle); p != std::string::npos; p = haystack.find(needle, p + 1))
    n++;
  return n;
}

// Gives each test its own nginx, its own published pack of three files and an empty place to
// update into. A test changes the pack by editing site.files and calling publish() again, then
// runs the updater once more and compares the disk, the counters and the server's log.
class NginxUpdates : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp() also skips the test body, so machines without nginx report these tests as
    // skipped and not as failed.
    if (!nginx_server::available()) GTEST_SKIP() << "nginx not installed";
    site.www = dir.file("www");
    // Only a path: the fixture does not create the folder, so a first run starts without it. It
    // sits beside www in the same temporary folder, which lets the refusal test look for files
    // that landed outside it.
    dest = dir.file("appdata/soundpack");
    // Sizes and fill letters all differ, so swapped or cut files show up. The name with a folder
    // and a space covers making folders and escaping the URL.
    site.files = {{"bell.ogg", std::string(3000, 'b')},
                  {"rooms/old oak.ogg", std::string(5000, 'o')},
                  {"wind.ogg", std::string(7000, 'w')}};
    ASSERT_TRUE(site.publish());
    ASSERT_TRUE(server.start(dir.file("nginx"), site.www)) << server.error();
  }
  // For tests that need only the result and the messages. The updater is gone afterwards, so a
  // test that reads its counters makes its own and calls run_updater() itself.
  int run(messages& m) {
    fenu_file_updater u;
    return run_updater(u, m, dest, server.port());
  }
  // nginx logs a request once it has finished it, which may be just after
  // the client has all the bytes: wait until the log stops growing.
  std::string settled_log() {
    std::string log = server.access_log();
    // An unchanged log ends the wait after one round of 50 ms. A log that keeps growing ends it
    // after 40 rounds, about two seconds.
    for (int i = 0; i < 40; i++) {
      usleep(50 * 1000);
      std::string now = server.access_log();
      if (now == log) break;
      log = now;
    }
    return log;
  }
  // Counts requests over the whole life of the server, so figures after a second run include the
  // first. The name must be given as it stands in the request, with "%20" for a space. The space
  // after it stops a longer name with the same start from counting.
  int gets(const std::string& name) {
    return count_of(settled_log(), "GET /soundpack/" + name + " ");
  }

  // Members are destroyed in reverse order: the server goes before the folder it works in, and the
  // log capture goes last. Keep that order when adding members.
  log_capture log;
  temp_dir dir;
  pack_site site;
  std::string dest;
  nginx_server server;
};

TEST_F(NginxUpdates, FirstRunFetchesEverythingAndTheNextNothing) {
  messages first;
  ASSERT_EQ(0, run(first)) << first.all();
  EXPECT_TRUE(first.has("3 files to update.")) << first.all();
  for (const auto& f : site.files) EXPECT_EQ(f.second, slurp(dest + "/" + f.first)) << f.first;
  const std::string manifest = slurp(dest + "/update_manifest.lst");
  for (const auto& f : site.files) {
    char line[200];
    // A manifest line is the hash, the size set right in ten columns and the name. For bell.ogg
    // the size is written as six spaces and "3000".
    snprintf(line, sizeof line, "%s %10d %s\n", sha1_hex(f.second).c_str(), (int)f.second.size(),
             f.first.c_str());
    EXPECT_NE(std::string::npos, manifest.find(line)) << manifest;
  }

  messages second;
  // A new updater knows nothing of the first run except what that run left on disk, so this checks
  // the saved manifest as well.
  fenu_file_updater u;
  ASSERT_EQ(0, run_updater(u, second, dest, server.port()));
  EXPECT_EQ(0, u.get_files_to_update());
  // The list was fetched and its three records read, but none of them needed a download.
  EXPECT_EQ(3, u.get_records_retrieved());
  // The counts cover both runs: the sound was fetched by the first alone, the list by each of
  // them.
  EXPECT_EQ(1, gets("bell.ogg"));
  EXPECT_EQ(2, gets("file_manifest_audio.txt.gz"));
}

TEST_F(NginxUpdates, ChangedHashDeletedFileAndExcludeList) {
  messages m;
  ASSERT_EQ(0, run(m));
  site.files["wind.ogg"] = std::string(7000, 'W');  // same size, new hash
  site.files["bell.ogg"] = "a new bell";            // excluded below
  // Publishing again makes the list carry the new hashes; editing site.files alone changes nothing
  // on the server.
  ASSERT_TRUE(site.publish());
  // The manifest still has this file with the right hash, so only a look at the disk can tell that
  // it must be fetched again.
  ASSERT_EQ(0, unlink((dest + "/rooms/old oak.ogg").c_str()));
  ASSERT_EQ(0, unlink((dest + "/bell.ogg").c_str()));  // excluded: stays missing
  // Covers a comment line, leading spaces and a name the server does not list. Only bell.ogg
  // counts as skipped, so the last name must add nothing to the counter.
  write_bytes(dest + "/update_exclude.lst", "# mine\n  bell.ogg\nnever/here.ogg\n");

  messages again;
  fenu_file_updater u;
  ASSERT_EQ(0, run_updater(u, again, dest, server.port()));
  // wind.ogg because its hash changed, and old oak.ogg because it was missing.
  EXPECT_EQ(2, u.get_files_updated());
  EXPECT_EQ(1, u.get_files_skipped());
  EXPECT_TRUE(again.has("Skipping file 'bell.ogg'."));
  EXPECT_FALSE(path_exists(dest + "/bell.ogg"));
  EXPECT_EQ(site.files["wind.ogg"], slurp(dest + "/wind.ogg"));
  EXPECT_EQ(site.files["rooms/old oak.ogg"], slurp(dest + "/rooms/old oak.ogg"));
  // Fetched by the first run only; the other two files were fetched once in each run.
  EXPECT_EQ(1, gets("bell.ogg"));
  EXPECT_EQ(2, gets("wind.ogg"));
  EXPECT_EQ(2, gets("rooms/old%20oak.ogg"));
}

// Names whose bytes mean something in a URL ("%" an escape, "?" a query,
// "#" a fragment, "+" and the sub-delimiters) reach the server as names.
TEST_F(NginxUpdates, NamesWithUrlCharactersAreFetched) {
  const std::vector<std::string> names = {
      "50% off.ogg",     "what?.ogg", "take #2.ogg", "100%25.ogg", "a+b [c] 'd'&e=f;g,h!$.ogg",
      "x:y@z/~q(1)*.ogg"};
  for (const std::string& name : names) site.files[name] = "sound of " + name;
  ASSERT_TRUE(site.publish());
  messages m;
  fenu_file_updater u;
  ASSERT_EQ(0, run_updater(u, m, dest, server.port())) << m.all();
  EXPECT_EQ(0, u.get_downloads_failed()) << m.all();
  // The three files of the fixture and the six added here make nine.
  EXPECT_EQ((int)site.files.size(), u.get_files_updated()) << m.all();
  for (const std::string& name : names) EXPECT_EQ(site.files[name], slurp(dest + "/" + name));
  EXPECT_EQ(1, gets("what%3f.ogg"));
  // The "%25" in this name is plain text, so its percent sign must itself be escaped, giving
  // "%2525". Sent as it stands, the server would decode it to "100%.ogg" and look for another
  // file.
  EXPECT_EQ(1, gets("100%2525.ogg"));
}

// A list line of exactly 1,023 characters with a one-digit size: the
// manifest saved after the first run must be read whole by the next, which
// then fetches nothing, neither that file nor those listed around it.
TEST_F(NginxUpdates, AFileNamedAtTheListLineLimitIsFetchedOnce) {
  // 40 characters of hash, then a space, one digit and a space make 43, which leaves 980 for the
  // name. In the manifest the size takes ten columns instead of one, so the saved line grows to
  // 1,032 characters, longer than the list line it came from.
  std::string name(1023 - 40 - 3, 'n');
  // Slashes go in at 200, 401, 602 and 803, so no part is longer than 200 characters and each
  // stays below the usual file system limit of 255. The condition keeps the name from ending in a
  // slash.
  for (size_t i = 200; i + 1 < name.size(); i += 201) name[i] = '/';
  site.files[name] = "x";
  site.files["zz.ogg"] = "after";
  ASSERT_TRUE(site.publish());
  const std::string list = site.list_text();
  // Proves that the list holds the line as computed above. The leading newline in the search also
  // makes sure that another line comes before it.
  ASSERT_NE(std::string::npos, list.find("\n" + sha1_hex("x") + " 1 " + name + "\n"));
  messages first;
  fenu_file_updater fetching;
  ASSERT_EQ(0, run_updater(fetching, first, dest, server.port())) << first.all();
  ASSERT_EQ((int)site.files.size(), fetching.get_files_updated()) << first.all();
  messages second;
  fenu_file_updater u;
  ASSERT_EQ(0, run_updater(u, second, dest, server.port())) << second.all();
  EXPECT_EQ(0, u.get_files_to_update()) << second.all();
  for (const std::string& once : {name, std::string("bell.ogg"), std::string("zz.ogg")})
    EXPECT_EQ(1, gets(once)) << once.substr(0, 20);
  // A long line read in two pieces would leave a second piece that is no valid entry, and this is
  // where it would be noticed.
  EXPECT_EQ(0, count_of(log.text(), "Syntax error")) << log.text();
}

TEST_F(NginxUpdates, NamesThatLeaveTheFolderOrNameOwnFilesAreRefused) {
  const std::string h = sha1_hex("x");
  // Three kinds of name: those that lead out of the folder or use a forbidden character, those
  // with an odd spelling such as "./" or "//", and those of files the updater itself needs. The
  // last entry is both, as "tmp//update.tmp" opens the same file as "tmp/update.tmp".
  const std::vector<std::string> refused = {"../escape.ogg",
                                            "/abs.ogg",
                                            "a/../../up.ogg",
                                            "a\\b.ogg",
                                            "ctl\x01.ogg",
                                            "./dot.ogg",
                                            "a//b.ogg",
                                            "update_manifest.lst",
                                            "update_manifest.lst.tmp",
                                            "update_exclude.lst",
                                            "download.lck",
                                            "tmp/update.tmp",
                                            "tmp//update.tmp"};
  std::vector<std::string> lines;
  // Each line has a well-formed hash and size, so the name is the only ground for refusing it.
  for (const std::string& name : refused) lines.push_back(h + " 1 " + name);
  // The extra lines are listed along with the three normal files, which must still be updated.
  ASSERT_TRUE(site.publish(lines));
  // Taken after the server has started and the pack is published, so that the run is the only
  // thing left to make a difference.
  const std::vector<std::string> outside_before = tree(dir.path());

  messages m;
  fenu_file_updater u;
  ASSERT_EQ(0, run_updater(u, m, dest, server.port())) << m.all();
  // Refused names are counted apart from failed downloads and do not fail the run, which still
  // returns 0.
  EXPECT_EQ((int)refused.size(), u.get_other_failures());
  EXPECT_EQ(3, u.get_files_updated());
  // The control byte is shown as "?", so a name from the server cannot put raw control characters
  // into a message.
  EXPECT_TRUE(m.has("Refusing file name 'ctl?.ogg' from the server.")) << m.all();

  // Nothing appeared outside the folder; inside it only the three files,
  // the manifest and the temporary folder.
  const auto outside = [](std::vector<std::string> names) {
    // Drops the appdata folder and what is under it, since the run is meant to change that part.
    // rfind() with position 0 only tests whether the name starts with the text.
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const std::string& n) { return n.rfind("appdata", 0) == 0; }),
                names.end());
    return names;
  };
  EXPECT_EQ(outside(outside_before), outside(tree(dir.path())));
  const std::vector<std::string> expected = {
      "bell.ogg", "rooms", "rooms/old oak.ogg", "tmp", "update_manifest.lst", "wind.ogg"};
  // The tmp folder may stay, but the temporary file in it must be gone.
  EXPECT_EQ(expected, tree(dest));
  EXPECT_EQ(std::string::npos, slurp(dest + "/update_manifest.lst").find("download.lck"));
  EXPECT_EQ(0, count_of(server.access_log(), "escape"));
}

// ---------------------------------------------------------------------------

TEST(UpdaterFaults, FailedDownloadsKeepTheOldFileAndItsManifestEntry) {
  log_capture log;
  temp_dir dir;
  const std::string dest = dir.file("soundpack");
  pack_site site;
  // One file for each outcome: cut short, complete with the wrong size, not found, and good.
  site.files = {{"bell.ogg", std::string(100, 'n')},
                {"wind.ogg", std::string(100, 'w')},
                {"gone.ogg", std::string(10, 'g')},
                {"good.ogg", std::string(10, 'k')}};
  const std::string list = gzip_text(site.list_text());
  raw_http_server server([&](int fd, const std::string& request) {
    const auto has = [&](const char* s) { return request.find(s) != std::string::npos; };
    if (has(list_name)) {
      raw_http_server::send_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: " +
                                        std::to_string(list.size()) + "\r\n\r\n" + list);
    } else if (has("/bell.ogg")) {  // cut short
      // Promises 100 bytes and sends 50, so the transfer itself fails.
      raw_http_server::send_all(
          fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + std::string(50, 'n'));
    } else if (has("/wind.ogg")) {  // whole, but not the listed size
      // As HTTP this answer is faultless, 90 bytes promised and sent. Only a comparison with the
      // 100 in the list can reject it.
      raw_http_server::send_all(
          fd, "HTTP/1.1 200 OK\r\nContent-Length: 90\r\n\r\n" + std::string(90, 'w'));
    } else if (has("/good.ogg")) {
      raw_http_server::send_all(
          fd, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n" + std::string(10, 'k'));
    } else {
      raw_http_server::send_all(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    }
    return false;
  });
  ASSERT_EQ(0, mkdir(dest.c_str(), 0700));
  // Old contents of eight bytes each, matching the sizes in the manifest below. The hashes there
  // differ from those in the list, so both files are due for an update.
  write_bytes(dest + "/bell.ogg", "old bell");
  write_bytes(dest + "/wind.ogg", "old wind");
  write_bytes(
      dest + "/update_manifest.lst",
      "0123456789abcdef0123          8 bell.ogg\n0123456789abcdef0124          8 wind.ogg\n");

  messages m;
  fenu_file_updater u;
  // Single files that fail do not fail the run; they show up in the counters and messages.
  ASSERT_EQ(0, run_updater(u, m, dest, server.port())) << m.all();
  EXPECT_EQ(3, u.get_downloads_failed());
  EXPECT_EQ(1, u.get_files_updated());
  EXPECT_TRUE(m.has("Unable to update file 'bell.ogg' - download failed.")) << m.all();
  EXPECT_TRUE(m.has("Unable to update file 'wind.ogg' - size differs from the file list."))
      << m.all();
  EXPECT_TRUE(m.has("Unable to update file 'gone.ogg' - download failed.")) << m.all();
  EXPECT_EQ("old bell", slurp(dest + "/bell.ogg"));
  EXPECT_EQ("old wind", slurp(dest + "/wind.ogg"));
  EXPECT_FALSE(path_exists(dest + "/gone.ogg"));
  const std::string manifest = slurp(dest + "/update_manifest.lst");
  // The old entry must survive unchanged. Had the new hash been written here, the next run would
  // take the old file for the new one and never try again.
  EXPECT_NE(std::string::npos, manifest.find("0123456789abcdef0123          8 bell.ogg\n"));
  EXPECT_NE(std::string::npos, manifest.find("0123456789abcdef0124          8 wind.ogg\n"));
  EXPECT_NE(std::string::npos, manifest.find(" good.ogg\n"));
}

TEST(UpdaterFaults, AManifestThatCannotBeSavedFailsTheRunWithoutEndingTheProcess) {
  log_capture log;
  temp_dir dir;
  const std::string dest = dir.file("soundpack");
  pack_site site;
  site.files = {{"bell.ogg", "ding"}};
  const std::string list = gzip_text(site.list_text());
  raw_http_server server([&](int fd, const std::string& request) {
    // Whatever is not the list gets the four bytes of the one sound file.
    const std::string body = request.find(list_name) != std::string::npos ? list : "ding";
    raw_http_server::send_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: " +
                                      std::to_string(body.size()) + "\r\n\r\n" + body);
    return false;
  });
  ASSERT_EQ(0, mkdir(dest.c_str(), 0700));
  // A folder under the name of the manifest's temporary file makes it impossible to write there.
  // Unlike taking away permissions, this also works when the tests run as root.
  ASSERT_EQ(0, mkdir((dest + "/update_manifest.lst.tmp").c_str(), 0700));
  messages m;
  fenu_file_updater u;
  EXPECT_EQ(fenu_file_updater::UPDATE_SAVE_FAILED, run_updater(u, m, dest, server.port()));
  EXPECT_TRUE(m.has("Error - unable to save manifest file.  Bailing out.")) << m.all();
}

// A clock the test moves: each reading is a step of seconds later.
std::atomic<int64_t> fake_now{1000};
// Set before each run. At 0 the clock stands still.
std::atomic<int> fake_step{0};
// Returns the value after the addition, so two readings are one step apart. The time is not put
// back between runs, as only differences matter here.
int64_t fake_clock() { return fake_now += fake_step; }

TEST(UpdaterSaves, TheManifestIsSavedWhileFilesArriveOnceTenSecondsHavePassed) {
  log_capture log;
  pack_site site;
  site.files = {{"a.ogg", "first"}, {"b.ogg", "second"}};
  const std::string list = gzip_text(site.list_text());
  // With 11 any two readings lie more than ten seconds apart, so a save falls due at once; with 0
  // the ten seconds never pass.
  for (int step : {11, 0}) {
    SCOPED_TRACE(step);
    temp_dir dir;
    const std::string dest = dir.file("soundpack");
    // What the manifest on disk held when the second file was asked for.
    std::string manifest_then = "(not asked)";
    // The handler uses list, dest and manifest_then by reference. They are declared before the
    // server, so they outlive it.
    raw_http_server server([&](int fd, const std::string& request) {
      std::string body = list;
      if (request.find("/a.ogg") != std::string::npos) body = "first";
      if (request.find("/b.ogg") != std::string::npos) {
        // Read before the second file is sent, so the manifest can hold at most the entry for
        // a.ogg. The starting text "(not asked)" fails both checks below if this request never
        // comes.
        manifest_then = slurp(dest + "/update_manifest.lst");
        body = "second";
      }
      raw_http_server::send_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: " +
                                        std::to_string(body.size()) + "\r\n\r\n" + body);
      return false;
    });
    fake_step = step;
    messages m;
    fenu_file_updater u;
    u.set_clock(fake_clock);
    ASSERT_EQ(0, run_updater(u, m, dest, server.port())) << m.all();
    if (step) {
      EXPECT_NE(std::string::npos, manifest_then.find(" a.ogg\n")) << manifest_then;
    } else {
      EXPECT_EQ("", manifest_then);  // saved only at the end
    }
    EXPECT_NE(std::string::npos, slurp(dest + "/update_manifest.lst").find(" b.ogg\n"));
  }
}

TEST(UpdaterFaults, SetUpErrorsAndAnUnreachableListReturnTheirCodes) {
  log_capture log;
  temp_dir dir;
  const std::string dest = dir.file("soundpack");
  // The flags say which set-up calls are made before the run; code and text are what it must then
  // return and report.
  struct step {
    bool manifest, temporary, destination;
    int code;
    const char* text;
  };
  // The first three rows leave out one setting each, so they do not fix the order of the checks.
  // The last has all settings and fails only because nothing listens on the port.
  const step steps[] = {
      {false, true, true, 3, "No manifest filename set."},
      {true, false, true, 1, "No temporary download filename set."},
      {true, true, false, 2, "No destination path set to store downloaded files."},
      {true, true, true, 4,
       "Error fetching update file 'file_manifest_audio.txt.gz' from remote server, aborting update."}};
  for (const step& s : steps) {
    SCOPED_TRACE(s.text);
    messages m;
    fenu_file_updater u;
    u.set_user_data(&m);
    u.set_message_callback(messages::take);
    u.set_port(unused_loopback_port());
    if (s.destination) u.set_destination_path(dest.c_str());
    if (s.temporary) u.set_temporary_file((dest + "/tmp/update.tmp").c_str());
    if (s.manifest) u.load_manifest((dest + "/update_manifest.lst").c_str());
    EXPECT_EQ(s.code, u.run_update("127.0.0.1", "/soundpack", list_name));
    EXPECT_TRUE(m.has(s.text)) << m.all();
  }
}

// Hex chunk of an HTTP chunked body.
std::string chunk(const std::string& data) {
  // Room for 13 hex digits, the line end and the closing zero. 4,096 bytes give the size line
  // "1000". Empty data would give a chunk of size zero, which ends the body, so the endless
  // streams must not pass it.
  char size[16];
  snprintf(size, sizeof size, "%zx\r\n", data.size());
  return size + data + "\r\n";
}

// No length is announced, so the client cannot refuse the answer beforehand and has to count as it
// reads.
const char chunked_head[] = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
// What a hostile server may send at most before the test gives up on it.
constexpr int64_t hostile_bytes = int64_t(64) << 20;
// Limits both how long a handler goes on sending and how long ending_of() waits for it.
constexpr int hostile_ms = 15000;

// How a hostile handler ended: still sending, the client hung up first, or
// the server gave up. Set on the server's thread.
enum { STILL_SENDING, CLIENT_HUNG_UP, SERVER_GAVE_UP };
// The client's run can return before the server's thread has noticed the hang-up, so this looks
// again every 10 ms. If the handler does not finish in time the result is STILL_SENDING, which
// fails the caller's check.
int ending_of(const std::atomic<int>& ending) {
  for (int i = 0; i < hostile_ms / 10 && ending == STILL_SENDING; i++) usleep(10 * 1000);
  return ending;
}

TEST(UpdaterLimits, AnEndlessFileBodyIsCutAtTheListedSizeAndItsTemporaryFileDeleted) {
  log_capture log;
  temp_dir dir;
  const std::string dest = dir.file("soundpack");
  pack_site site;
  site.files = {{"wind.ogg", std::string(7000, 'w')}};
  const std::string list = gzip_text(site.list_text());
  // One piece is already larger than the listed 7,000 bytes, so the limit falls inside the first
  // chunk.
  const std::string piece = chunk(std::string(65536, 'w'));
  std::atomic<int64_t> sent{0};
  std::atomic<int> ending{STILL_SENDING};
  raw_http_server server([&](int fd, const std::string& request) {
    if (request.find(list_name) != std::string::npos) {
      raw_http_server::send_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: " +
                                        std::to_string(list.size()) + "\r\n\r\n" + list);
      return false;
    }
    int64_t n = 0;
    const bool hung_up = raw_http_server::stream_until_closed(
        fd, chunked_head, [&] { return piece; }, 0, hostile_bytes, hostile_ms, &n);
    // Stored before ending, because the test waits for ending and then reads sent.
    sent = n;
    ending = hung_up ? CLIENT_HUNG_UP : SERVER_GAVE_UP;
    return false;
  });
  messages m;
  fenu_file_updater u;
  ASSERT_EQ(0, run_updater(u, m, dest, server.port())) << m.all();
  EXPECT_EQ(1, u.get_downloads_failed());
  EXPECT_EQ(0, u.get_files_updated());
  EXPECT_TRUE(m.has("Unable to update file 'wind.ogg' - download failed.")) << m.all();
  EXPECT_EQ(CLIENT_HUNG_UP, ending_of(ending));
  // The client stopped reading after 7000 bytes: what the server got rid
  // of is what loopback socket buffers hold, far below what it offered.
  EXPECT_LT(sent, hostile_bytes / 4);
  EXPECT_FALSE(path_exists(dest + "/tmp/update.tmp"));
  EXPECT_FALSE(path_exists(dest + "/wind.ogg"));
  // The cap is the size from the file list, not a fixed number.
  EXPECT_TRUE(log.contains("body passes the cap of 7000 bytes."));
}

TEST(UpdaterLimits, AListBodyIsCutAtTheCompressedCap) {
  log_capture log;
  temp_dir dir;
  pack_site site;
  site.files = {{"bell.ogg", "ding"}};
  // The cap checked below is 16 MiB and the server offers up to 64 MiB, so the client reaches its
  // limit long before the server runs out.
  const std::string junk = chunk(std::string(65536, 'z'));
  std::atomic<int> ending{STILL_SENDING};
  // A whole list, then more bytes than any list may have.
  raw_http_server server([&](int fd, const std::string&) {
    // The valid list at the start must not save the run: the body as a whole is too long.
    const bool hung_up = raw_http_server::stream_until_closed(
        fd, chunked_head + chunk(gzip_text(site.list_text())), [&] { return junk; }, 0,
        hostile_bytes, hostile_ms);
    ending = hung_up ? CLIENT_HUNG_UP : SERVER_GAVE_UP;
    return false;
  });
  messages m;
  fenu_file_updater u;
  EXPECT_EQ(fenu_file_updater::UPDATE_FETCH_FAILED,
            run_updater(u, m, dir.file("soundpack"), server.port()));
  EXPECT_EQ(CLIENT_HUNG_UP, ending_of(ending));
  EXPECT_TRUE(log.contains("body passes the cap of 16777216 bytes."));
}

// An empty stored deflate block (not the last one): five bytes that
// inflate to nothing, forever.
const std::string empty_block("\x00\x00\x00\xff\xff", 5);
// The length is given because the text contains zero bytes; without it the string would end at the
// first of them.
const std::string gzip_head("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);

TEST(UpdaterLimits, AnEndlessOrDrippingFileListEndsTheRunAsFailed) {
  pack_site site;
  site.files = {{"bell.ogg", "ding"}};
  const std::string list = gzip_text(site.list_text());
  // head is sent once, then next supplies one piece after another, with pause_us microseconds
  // between them.
  struct hostile_list {
    const char* name;
    std::string head;
    std::function<std::string()> next;
    int pause_us;
  };
  // Shared with the third case through its reference capture, and therefore declared before the
  // cases and set back to 0 for each one.
  size_t dripped = 0;
  // The first case yields no unpacked data, so a limit on the unpacked size alone would never stop
  // it. In the third a byte comes every 20 ms, too often for the idle timeout, and at most about
  // 75 bytes fit into the deadline of 1,500 ms.
  const std::vector<hostile_list> cases = {
      {"empty deflate blocks at full speed", chunked_head + chunk(gzip_head),
       [&] { return chunk(std::string(empty_block) + empty_block + empty_block); }, 0},
      {"bytes after a complete list", chunked_head + chunk(list),
       [&] { return chunk(std::string(4096, 'z')); }, 0},
      {"a list dripped a byte at a time, with more to come",
       "HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n",
       [&] { return dripped < list.size() ? list.substr(dripped++, 1) : std::string("z"); }, 20000},
  };
  for (const hostile_list& c : cases) {
    SCOPED_TRACE(c.name);
    log_capture log;
    temp_dir dir;
    dripped = 0;
    std::atomic<int> ending{STILL_SENDING};
    raw_http_server server([&](int fd, const std::string&) {
      const bool hung_up = raw_http_server::stream_until_closed(fd, c.head, c.next, c.pause_us,
                                                                hostile_bytes, hostile_ms);
      ending = hung_up ? CLIENT_HUNG_UP : SERVER_GAVE_UP;
      return false;
    });
    messages m;
    fenu_file_updater u;
    // Far below the 15 seconds the server keeps going, so a client that obeys it is the first to
    // hang up.
    u.set_list_deadline(1500);
    EXPECT_EQ(fenu_file_updater::UPDATE_FETCH_FAILED,
              run_updater(u, m, dir.file("soundpack"), server.port()));
    // The client gave up before the server did.
    EXPECT_EQ(CLIENT_HUNG_UP, ending_of(ending));
  }
}

}  // namespace
