// Realistic game output for the scrollback benchmarks: lines of about 80
// characters, a colour change every few words, single-parameter escapes.
#pragma once

#include <string>

// count lines, each with five colour runs; deterministic.
std::string make_game_text(int lines);
