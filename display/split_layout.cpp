/*
 * Divides a text height into two parts, or reports that it stays whole.
 */
#include "display/split_layout.h"

pelk_split_layout pelk_compute_split(int area, int line, int gap) {
  pelk_split_layout l;
  if (line <= 0 || area <= 0 || gap < 0) return l;
  // The painter keeps one pixel under the bottom line.
  const long long least = (long long)pelk_split_min_lines * line + 1;
  const long long lower = area / 4 > least ? area / 4 : least;
  const long long upper = (long long)area - gap - lower;
  if (upper < least) return l;
  l.split = true;
  l.upper = (int)upper;
  l.lower = (int)lower;
  return l;
}
