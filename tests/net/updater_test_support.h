// A sound-pack site for the updater tests: files under www/soundpack/ and
// their gzip list, as the game's web server publishes them.
#pragma once

#include <map>
#include <string>
#include <vector>

// The lower-case hexadecimal SHA-1 of data.
std::string sha1_hex(const std::string& data);
std::string gzip_text(const std::string& text);

struct pack_site {
  // The folder served at "/" (holds soundpack/).
  std::string www;
  std::map<std::string, std::string> files;

  // Writes every file and the list soundpack/file_manifest_audio.txt.gz
  // naming them; extra_lines are appended to the list as they are.
  bool publish(const std::vector<std::string>& extra_lines = {}) const;
  // The list text (uncompressed) for files plus extra_lines.
  std::string list_text(const std::vector<std::string>& extra_lines = {}) const;
};

// Names of every file and folder below root, relative, sorted.
std::vector<std::string> tree(const std::string& root);
