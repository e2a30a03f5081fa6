// A private temporary directory for one test, removed with everything in it.
#pragma once

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

class test_dir {
 public:
  test_dir() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vh-support-XXXXXX";
    path_ = pattern;
    // mkdtemp() replaces the six X characters in place. On failure the path is emptied, which
    // tells the destructor to remove nothing.
    if (!mkdtemp(&path_[0])) path_.clear();
  }
  ~test_dir() {
    // FTW_DEPTH visits contents before their directory, since only an empty directory can be
    // removed. FTW_PHYS does not follow symbolic links, so their targets outside stay untouched.
    if (!path_.empty()) nftw(path_.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
  }
  // A copy would remove the same directory a second time, perhaps while the other object still
  // uses it.
  test_dir(const test_dir&) = delete;
  test_dir& operator=(const test_dir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  static int remove_entry(const char* p, const struct stat*, int, struct FTW*) {
    ::remove(p);
    // Zero keeps the walk going even when an entry could not be removed.
    return 0;
  }
  std::string path_;
};

inline bool is_directory(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

inline bool exists(const std::string& p) {
  struct stat st;
  // lstat() looks at the link itself, so a dangling symbolic link exists too.
  return lstat(p.c_str(), &st) == 0;
}

inline std::string read_file(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void write_file(const std::string& p, const std::string& content) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << content;
}

// Sets an environment variable for one scope and restores it afterwards.
class scoped_env {
 public:
  scoped_env(const char* name, const char* value) : name_(name) {
    const char* old = getenv(name);
    had_ = old != nullptr;
    // Copied because setenv() may invalidate the pointer from getenv().
    if (had_) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~scoped_env() {
    if (had_) setenv(name_.c_str(), old_.c_str(), 1);
    else unsetenv(name_.c_str());
  }
  scoped_env(const scoped_env&) = delete;
  scoped_env& operator=(const scoped_env&) = delete;

 private:
  std::string name_;
  std::string old_;
  bool had_ = false;
};
