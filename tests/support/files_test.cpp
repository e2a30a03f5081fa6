/*
 * Tests line reading, recursive directory creation, the writable-directory probe and lock files
 * against real files in temporary directories. Directory tests check the return value together
 * with the reported failing path, and then look at what exists on disk. Some of them use relative
 * paths and so change the working directory, which belongs to the whole process and is restored by
 * a small guard object. Locking is tried both within one process and from a forked child.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "support/files.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_dir.h"

namespace {

// Reads every line of content with fget_line into a buffer of size bytes.
std::vector<std::pair<int, std::string>> read_lines(const std::string& content, int size) {
  std::vector<std::pair<int, std::string>> lines;
  FILE* f = tmpfile();
  if (!f) return lines;
  fwrite(content.data(), 1, content.size(), f);
  rewind(f);
  // The 8 spare bytes hold a marker, so a write just past the stated size shows up at buf[size].
  std::vector<char> buf(static_cast<size_t>(size) + 8, '#');
  // Bounds the loop in case fget_line never reports the end with 0.
  for (int guard = 0; guard < 100; guard++) {
    int n = fget_line(f, buf.data(), size);
    lines.emplace_back(n, std::string(buf.data()));
    if (n == 0) break;
    EXPECT_EQ(buf[static_cast<size_t>(size)], '#') << "wrote past size";
  }
  fclose(f);
  return lines;
}

// The result is the stored length plus one, and 0 means the end. A blank line thus gives 1 and
// cannot be mistaken for the end of the file. A zero byte ends a line just as a newline does. With
// size 5 a piece holds 4 characters, so ten letters come back as 4, 4 and 2.
TEST(FgetLine, SplitsLinesDropsCarriageReturns) {
  typedef std::vector<std::pair<int, std::string>> lines;
  struct {
    std::string content;
    int size;
    lines expected;
  } cases[] = {
      {"", 10, {{0, ""}}},
      {"one\ntwo", 10, {{4, "one"}, {4, "two"}, {0, ""}}},
      {"one\r\ntwo\r\n", 10, {{4, "one"}, {4, "two"}, {0, ""}}},
      {"\n\n", 10, {{1, ""}, {1, ""}, {0, ""}}},
      {std::string("ab\0cd", 5), 10, {{3, "ab"}, {3, "cd"}, {0, ""}}},
      // Exactly size - 1 characters: a whole line, nothing left over.
      {"abcd\nef", 5, {{5, "abcd"}, {3, "ef"}, {0, ""}}},
      {"abcd\r\nef", 5, {{5, "abcd"}, {3, "ef"}, {0, ""}}},
      {"abcd", 5, {{5, "abcd"}, {0, ""}}},
      // Longer: cut, and the rest comes with the next call, nothing lost.
      {"abcdefghij\nxy", 5, {{5, "abcd"}, {5, "efgh"}, {3, "ij"}, {3, "xy"}, {0, ""}}},
      {"abcdefgh", 5, {{5, "abcd"}, {5, "efgh"}, {0, ""}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_lines(c.content, c.size), c.expected) << c.content;
  }
}

TEST(FgetLine, OverflowIsLogged) {
  log_capture log;
  read_lines("abcdefghij\n", 5);
  EXPECT_TRUE(log.contains("Warning in fget_line(), string overflow.  String was:\nabcd\n"));
}

TEST(FgetLine, BadArgumentsReturnZero) {
  log_capture log;
  char buf[4] = "abc";
  EXPECT_EQ(fget_line(nullptr, buf, 4), 0);
  // With no file the buffer is still made an empty string, so a caller does not see old text.
  EXPECT_STREQ(buf, "");
  FILE* f = tmpfile();
  ASSERT_NE(f, nullptr);
  fputs("x\n", f);
  rewind(f);
  EXPECT_EQ(fget_line(f, nullptr, 4), 0);
  EXPECT_EQ(fget_line(f, buf, 0), 0);
  fclose(f);
}

// Enters a directory and returns to the previous one when it goes out of scope. If the old path
// could not be read, the destructor leaves the directory as it is. Callers must check ok() before
// using relative paths.
class working_directory {
 public:
  explicit working_directory(const std::string& dir) {
    char buf[4096];
    if (getcwd(buf, sizeof buf)) old_ = buf;
    ok_ = chdir(dir.c_str()) == 0;
  }
  ~working_directory() {
    if (!old_.empty() && chdir(old_.c_str()) != 0) perror("chdir");
  }
  bool ok() const { return ok_; }

 private:
  std::string old_;
  bool ok_ = false;
};

TEST(RecursiveMkdir, DrivePrefixIsKeptAndNotCreated) {
  test_dir dir;
  // Declared after test_dir, so it is destroyed first and the process has left the directory
  // before test_dir goes away.
  working_directory cwd(dir.path());
  ASSERT_TRUE(cwd.ok());
  ASSERT_EQ(mkdir("C:", 0700), 0);  // stands in for the drive
  std::string failed = "untouched";
  // Backslashes separate components too. Only components followed by a separator are created, so
  // file.txt is not, and the failure string is left alone on success.
  EXPECT_EQ(pelk_recursive_mkdir("C:\\a\\b\\file.txt", 0700, &failed), 1);
  EXPECT_EQ(failed, "untouched");
  EXPECT_TRUE(is_directory(dir / "C:/a"));
  EXPECT_TRUE(is_directory(dir / "C:/a/b"));
  EXPECT_FALSE(exists(dir / "C:/a/b/file.txt"));

  // Without the drive present its first directory cannot be made.
  EXPECT_EQ(pelk_recursive_mkdir("D:/x/", 0700, &failed), 0);
  // The drive itself is never created, so the first directory below it is the one reported.
  EXPECT_EQ(failed, "D:/x");
  EXPECT_FALSE(exists(dir / "D:"));

  // A drive without a separator after it: "E:c/" creates "E:c".
  EXPECT_EQ(pelk_recursive_mkdir("E:c/", 0700, &failed), 1);
  EXPECT_TRUE(is_directory(dir / "E:c"));
}

TEST(RecursiveMkdir, NetworkPrefixIsNeverCreated) {
  test_dir dir;
  ASSERT_EQ(dir.path()[0], '/');
  // "//first-component" is the server part; the rest is created.
  std::string network = "/" + dir.path() + "/share/sub/file";
  // The doubled slash makes the first component of the temporary path the server part. It exists
  // already and is skipped, and the system resolves the path as usual.
  EXPECT_EQ(pelk_recursive_mkdir(network.c_str(), 0700, nullptr), 1);
  EXPECT_TRUE(is_directory(dir / "share/sub"));

  // Backslashes name the same components.
  std::string backslashed = "/" + dir.path() + "/share2/sub/file";
  for (char& c : backslashed)
    if (c == '/') c = '\\';
  EXPECT_EQ(pelk_recursive_mkdir(backslashed.c_str(), 0700, nullptr), 1);
  EXPECT_TRUE(is_directory(dir / "share2/sub"));

  std::string failed;
  EXPECT_EQ(pelk_recursive_mkdir("\\\\serveronly", 0700, &failed), 0);
  // The failing path is reported with forward slashes even when it was given with backslashes.
  EXPECT_EQ(failed, "//serveronly");
  EXPECT_EQ(pelk_recursive_mkdir("//serveronly", 0700, &failed), 0);
  EXPECT_EQ(failed, "//serveronly");
}

TEST(RecursiveMkdir, AbsolutePathsEmptyComponentsAndFailures) {
  test_dir dir;
  // The repeated slashes produce empty components, which are skipped, and the final slash makes q
  // a directory to create.
  std::string path = dir.path() + "//p///q/";
  EXPECT_EQ(pelk_recursive_mkdir(path.c_str(), 0700, nullptr), 1);
  EXPECT_TRUE(is_directory(dir / "p/q"));
  struct stat st;
  ASSERT_EQ(stat((dir / "p/q").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Already there is fine.
  EXPECT_EQ(pelk_recursive_mkdir(path.c_str(), 0700, nullptr), 1);

  write_file(dir / "plain", "x");
  std::string failed;
  std::string blocked = dir.path() + "/plain/inner/deeper/";
  EXPECT_EQ(pelk_recursive_mkdir(blocked.c_str(), 0700, &failed), 0);
  // The existing plain file is passed over, and the report names the first directory that could
  // not be made below it.
  EXPECT_EQ(failed, dir.path() + "/plain/inner");
  EXPECT_EQ(pelk_recursive_mkdir(blocked.c_str(), 0700, nullptr), 0);

  log_capture log;
  EXPECT_EQ(pelk_recursive_mkdir(nullptr, 0700, &failed), 0);
  EXPECT_TRUE(log.contains("Error in pelk_recursive_mkdir(), NULL path.\n"));
}

TEST(WriteableDirectory, CreatesProvesAndCleansUp) {
  test_dir dir;
  std::string target = dir / "cfg/deep";
  std::string failed;
  EXPECT_EQ(pelk_create_and_check_writeable_directory(target.c_str(), 0700, &failed), 1);
  EXPECT_TRUE(is_directory(target));
  EXPECT_FALSE(exists(target + "/xx-rw-test.qqq"));

  // The test file cannot be made: a directory stands in its way.
  ASSERT_EQ(mkdir((target + "/xx-rw-test.qqq").c_str(), 0700), 0);
  EXPECT_EQ(pelk_create_and_check_writeable_directory(target.c_str(), 0700, &failed), 0);
  EXPECT_EQ(failed, target + "/xx-rw-test.qqq");

  write_file(dir / "file", "x");
  std::string under_file = dir / "file/sub";
  EXPECT_EQ(pelk_create_and_check_writeable_directory(under_file.c_str(), 0700, &failed), 0);
  EXPECT_EQ(failed, dir / "file/sub");

  log_capture log;
  EXPECT_EQ(pelk_create_and_check_writeable_directory(nullptr, 0700, &failed), 0);
  EXPECT_TRUE(log.contains("Error in pelk_create_and_check_writeable_directory(), NULL path.\n"));
}

TEST(WriteableDirectory, EmptyPathMeansWorkingDirectory) {
  test_dir dir;
  working_directory cwd(dir.path());
  ASSERT_TRUE(cwd.ok());
  EXPECT_EQ(pelk_create_and_check_writeable_directory("", 0700, nullptr), 1);
  EXPECT_FALSE(exists(dir / "xx-rw-test.qqq"));
}

TEST(LockFile, SecondLockInSameProcessFailsUntilUnlocked) {
  test_dir dir;
  std::string path = dir / "download.lck";
  write_file(path, "stale content");
  int first = lock_file(path.c_str());
  ASSERT_GE(first, 0);
  EXPECT_EQ(read_file(path), "");  // truncated once the lock is held
  ASSERT_EQ(write(first, "mine", 4), 4);

  // The second attempt must fail even inside the same process, which plain fcntl record locks
  // would not ensure. It must also fail before truncating, or the holder's content would be lost.
  EXPECT_EQ(lock_file(path.c_str()), -1);
  EXPECT_EQ(read_file(path), "mine");  // the loser did not truncate it

  EXPECT_EQ(unlock_file(first), 1);
  // Unlocking leaves the file in place, and its presence alone does not block the next lock.
  EXPECT_TRUE(exists(path));
  int again = lock_file(path.c_str());
  EXPECT_GE(again, 0);
  EXPECT_EQ(unlock_file(again), 1);
}

// Runs lock_file in a child process; its exit status says whether it got it.
int lock_in_child(const std::string& path) {
  pid_t pid = fork();
  if (pid == 0) {
    int h = lock_file(path.c_str());
    // Leaves without running exit handlers or flushing output buffers copied from the parent.
    _exit(h >= 0 ? 0 : 1);
  }
  int status = 0;
  // The value -1 keeps a failed fork or a crashed child apart from a lock that was refused, so
  // neither expected result can match it.
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status) == 0;
}

TEST(LockFile, ExcludesAnotherProcess) {
  test_dir dir;
  std::string path = dir / "download.lck";
  int h = lock_file(path.c_str());
  ASSERT_GE(h, 0);
  EXPECT_EQ(lock_in_child(path), 0);
  EXPECT_EQ(unlock_file(h), 1);
  EXPECT_EQ(lock_in_child(path), 1);
}

TEST(LockFile, BadArguments) {
  log_capture log;
  EXPECT_EQ(lock_file(nullptr), -1);
  test_dir dir;
  EXPECT_EQ(lock_file((dir / "missing/dir/x.lck").c_str()), -1);
  EXPECT_EQ(unlock_file(-1), 0);
}

}  // namespace
