// The scrollback under a memory limit: a flood keeps the newest text within
// the limit, the player is told once, the view and the render list stay
// consistent, a clear gives memory back, and a system that refuses memory
// does not end the process.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "display/ansi_display_core.h"
#include "display/memory_blocks.h"
#include "tests/display/test_support.h"
#include "tests/support/log_capture.h"

namespace {

const char notice[] = "The scrollback reached its memory limit of ";

// Numbered lines "n <number> ..." padded to about 60 bytes, with a colour
// change in each, or one endless line of numbered words.
void numbered_text(std::string& out, long long& next, size_t bytes, bool newlines) {
  out.clear();
  char word[96];
  while (out.size() < bytes) {
    if (newlines)
      snprintf(word, sizeof word, "\x1b[3%dmn %lld \x1b[0mof the flood of short lines, padded\n",
               (int)(next % 7) + 1, next);
    else snprintf(word, sizeof word, "w%lld ", next);
    out += word;
    next++;
  }
}

std::string numbered_text(long long& next, size_t bytes, bool newlines) {
  std::string out;
  numbered_text(out, next, bytes, newlines);
  return out;
}

std::string all_text(const pelk_text_buffer& b) {
  std::string out;
  for (const std::string& line : texts_of(b)) out += line + "\n";
  return out;
}

double resident_kib() {
  FILE* f = fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  double kib = 0;
  while (fgets(line, sizeof line, f))
    if (sscanf(line, "VmRSS: %lf", &kib) == 1) break;
  fclose(f);
  return kib;
}

int count_of(const std::string& haystack, const std::string& needle) {
  int n = 0;
  for (size_t p = haystack.find(needle); p != std::string::npos; p = haystack.find(needle, p + 1))
    n++;
  return n;
}

class MemoryLimit : public ::testing::Test {
 protected:
  void SetUp() override { display_set_memory_limit(limit); }
  void TearDown() override { display_set_memory_limit(0); }
  void feed(pelk_ansi_display_core& d, const std::string& s) {
    for (size_t at = 0; at < s.size(); at += 2560)
      d.display_ansi_text(s.data() + at, (int)(s.size() - at < 2560 ? s.size() - at : 2560));
  }
  static constexpr size_t limit = 1u << 20;
};

TEST_F(MemoryLimit, FloodKeepsTheNewestTextWithinTheLimit) {
  struct flood_case {
    const char* name;
    bool newlines;
    int wrap;
  };
  const flood_case cases[] = {
      {"endless short lines", true, 1},
      {"one endless line, wrapped", false, 1},
      {"one endless line, not wrapped", false, 0},
  };
  for (const flood_case& c : cases) {
    SCOPED_TRACE(c.name);
    log_capture log(1);
    pelk_text_buffer text;
    set_up_buffer(text, 800, 200);
    text.set_wrap_enabled(c.wrap);
    pelk_ansi_display_core display(&text);
    long long next = 0;
    int releases_seen = 0;
    for (int round = 0; round < 24; round++) {
      feed(display, numbered_text(next, 256 * 1024, c.newlines));
      ASSERT_LE(display_memory_in_use(), limit);
      if (text.store().releases() > 0 && releases_seen++ == 0) {
        // Said once, right after the first release.
        EXPECT_EQ(count_of(all_text(text), notice), 1);
      }
    }
    EXPECT_GT(text.store().releases(), 1);
    EXPECT_LE(count_of(all_text(text), notice), 1);
    EXPECT_EQ(log.count("scrollback memory limit of 1 MB reached"), 1);
    // The newest text is all there, up to its last byte.
    std::string newest =
        c.newlines ? "n " + std::to_string(next - 1) + " " : "w" + std::to_string(next - 1) + " ";
    std::string shown = all_text(text);
    std::string tail = shown.substr(shown.size() > 4000 ? shown.size() - 4000 : 0);
    EXPECT_NE(tail.find(newest), std::string::npos)
        << tail.substr(tail.size() > 200 ? tail.size() - 200 : 0);
    if (!c.wrap) {
      EXPECT_EQ(text.last_line(), 0);
      EXPECT_LT(text.line_length(0), (int)limit);
    }
    EXPECT_EQ(text.scroll_position(), text.last_line());
  }
}

TEST_F(MemoryLimit, RebuildAfterReleasesShowsTheRetainedText) {
  pelk_text_buffer text;
  set_up_buffer(text, 800, 200);
  pelk_ansi_display_core display(&text);
  long long next = 0;
  feed(display, numbered_text(next, 3u << 20, true));
  ASSERT_GT(text.store().releases(), 0);
  std::vector<std::string> before = texts_of(text);
  display.rerender();
  std::vector<std::string> after = texts_of(text);
  // The render list may keep a little more at the front than the lines did;
  // from the first whole line of the buffer on, both are the same.
  ASSERT_GE(after.size(), before.size());
  std::vector<std::string> tail(after.end() - (long)before.size() + 1, after.end());
  EXPECT_EQ(tail, std::vector<std::string>(before.begin() + 1, before.end()));
  int nodes = 0;
  display.render_list().for_each_node(
      [&](const pelk_render_node&, const std::string&) { nodes++; });
  EXPECT_EQ(nodes, display.render_list().count());
}

TEST_F(MemoryLimit, AViewScrolledBackStaysOnItsText) {
  recording_buffer text;
  set_up_buffer(text, 800, 200);
  pelk_ansi_display_core display(&text);
  long long next = 0;
  feed(display, numbered_text(next, 2u << 20, true));
  ASSERT_GT(text.store().releases(), 0);
  display.stop_following();
  display.scroll_back_lines(5);
  std::string viewed;
  text.line_text(text.scroll_position(), viewed);
  // A selection on the line above the view moves with it.
  pelk_mouse_input press;
  press.kind = pelk_mouse_input::left_down;
  press.left_held = true;
  press.x = 5;
  press.y = 185;
  text.handle_mouse(press);
  press.kind = pelk_mouse_input::left_up;
  press.left_held = false;
  press.x = 35;
  text.handle_mouse(press);
  ASSERT_TRUE(text.has_selection());
  const std::string copied = text.clipboard.back();
  long long released_before = text.store().releases();
  feed(display, numbered_text(next, 256 * 1024, true));
  ASSERT_GT(text.store().releases(), released_before);
  std::string still;
  text.line_text(text.scroll_position(), still);
  EXPECT_EQ(still, viewed);
  EXPECT_EQ(display.view_position(), text.scroll_position());
  EXPECT_FALSE(display.is_following());
  text.copy_selection_to_clipboard();
  EXPECT_EQ(text.clipboard.back(), copied);
}

TEST(DisplayMemory, ClearGivesTheMemoryBack) {
  const size_t at_start = display_memory_in_use();
  {
    pelk_text_buffer text;
    set_up_buffer(text, 800, 200);
    pelk_ansi_display_core display(&text);
    long long next = 0;
    std::string s = numbered_text(next, 4u << 20, true);
    display.display_ansi_text(s.data(), (int)s.size());
    EXPECT_GT(display_memory_in_use(), at_start + (4u << 20));
    std::string().swap(s);
    const size_t held = display_memory_in_use() - at_start;
    const double full = resident_kib();
    display.clear();
    // The first block of each table and the text block at the end stay.
    EXPECT_LE(display_memory_in_use(), at_start + 4 * display_block_bytes);
    // And the rest went back to the system, not only to a free list.
    EXPECT_GT(full - resident_kib(), double(held) / 1024 / 2);
    display.add_text("after the clear\n");
    EXPECT_EQ(texts_of(text)[0], "after the clear");
  }
  EXPECT_EQ(display_memory_in_use(), at_start);
}

#if defined(__SANITIZE_ADDRESS__)
#define VH_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VH_ASAN 1
#endif
#endif

// A process limited in address space, with no scrollback limit of its own:
// when the system refuses memory the oldest text goes and the client goes
// on. Runs in a child process so the limit stays there.
TEST(DisplayMemory, SystemRefusingMemoryDoesNotEndTheProcess) {
#ifdef VH_ASAN
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#else
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FILE* statm = fopen("/proc/self/statm", "r");
    unsigned long long pages = 0;
    if (!statm || fscanf(statm, "%llu", &pages) != 1) _exit(3);
    fclose(statm);
    const rlim_t room = (rlim_t)pages * (rlim_t)sysconf(_SC_PAGESIZE) + (48u << 20);
    struct rlimit as = {room, room};
    if (setrlimit(RLIMIT_AS, &as) != 0) _exit(4);
    display_set_memory_limit((size_t)1 << 40);
    pelk_text_buffer text;
    set_up_buffer(text, 800, 200);
    pelk_ansi_display_core display(&text);
    long long next = 0;
    std::string s;
    s.reserve((4u << 20) + 128);
    for (int round = 0; round < 24; round++) {
      numbered_text(s, next, 4u << 20, true);
      for (size_t at = 0; at < s.size(); at += 2560)
        display.display_ansi_text(s.data() + at,
                                  (int)(s.size() - at < 2560 ? s.size() - at : 2560));
    }
    std::string last;
    text.line_text(text.last_line() - 1, last);
    bool newest = last.find("n " + std::to_string(next - 1) + " ") != std::string::npos;
    _exit(text.store().releases() > 0 && newest ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

}  // namespace
