// Finds which of a set of short literal strings occur in a line, ASCII
// letters folded to lower case, in one pass over the line. It sits in front
// of the trigger expressions: a line that holds none of the strings an
// expression needs is not handed to that expression at all.
//
// Each position of the line is tried against a bit table of the first three
// folded bytes of every string (or, while the strings begin in few ways,
// sixteen or thirty-two positions at once against their first two bytes);
// a hit is checked by a walk of a trie of the strings. Strings are cut to
// max_length bytes (a prefix of a string a match needs is needed too), so a
// walk is at most that long and the scan stays linear in the line whatever
// the strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class pelk_literal_filter {
 public:
  static constexpr size_t min_length = 3;
  static constexpr size_t max_length = 16;

  pelk_literal_filter();

  // Adds a string of at least min_length bytes (as matched: lower case
  // ASCII letters; other bytes stand for themselves) and returns its id;
  // strings equal after the cut share one id. -1 for a string too short.
  int add(const std::string& literal);
  int size() const { return count_; }
  void clear();

  // Appends to found the id of every string that occurs in text, each once.
  // Allocates nothing once found has room for size() ids.
  void scan(const char* text, size_t length, std::vector<int>* found);
  // Whether the last scan found the string id.
  bool found(int id) const { return seen_[(size_t)id] == stamp_; }

 private:
  struct node {
    int child = -1;    // first child
    int sibling = -1;  // next child of the same parent
    int id = -1;       // the string ending here
    unsigned char byte = 0;
  };
  static constexpr int hash_bits = 16;

  static uint32_t hash(uint32_t three) { return (three * 0x9E3779B1u) >> (32 - hash_bits); }
  int child_of(int parent, unsigned char byte) const;
  void walk(const unsigned char* t, size_t from, size_t length, std::vector<int>* found);
  template <int pairs>
  void scan_starts(const unsigned char* t, size_t length, std::vector<int>* found);
  template <int pairs>
  // Blocks over length bytes (at least 17); the line is the first valid.
  void scan_pairs(const unsigned char* t, size_t length, size_t valid, std::vector<int>* found);
  template <int pairs>
  void scan_pairs_wide(const unsigned char* t, size_t length, std::vector<int>* found);

  std::vector<node> nodes_;                 // nodes_[0] is the root
  int root_[256];                           // the root's children by byte
  uint64_t first_[(1u << hash_bits) / 64];  // by hash of the first three bytes
  // The distinct first two bytes (bit 5 set), while there are few.
  static constexpr int max_pairs = 16;
  unsigned char pair_[max_pairs][2];
  int pairs_ = 0;
  bool wide_ = false;           // the processor has 32-byte registers
  std::vector<uint32_t> seen_;  // by id: the scan that last found it
  uint32_t stamp_ = 0;
  int count_ = 0;
};
