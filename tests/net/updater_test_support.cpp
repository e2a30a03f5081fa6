/*
 * Builds the static site that a sound-pack updater can fetch: publish() writes each entry of files
 * below www/soundpack/, then compresses the text from list_text() with gzip_text() and stores it
 * beside them. Each file's list line holds its SHA-1, byte count and path, computed from the same
 * strings that are written. tree() is independent and gives a folder's contents in a form that can
 * be compared.
 */
#include "tests/net/updater_test_support.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>

#include "tests/net/http_test_servers.h"

std::string sha1_hex(const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha1(), nullptr);
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < length; i++) {
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

std::string gzip_text(const std::string& text) {
  z_stream z{};
  // Window bits of 31 are 15 plus 16, which makes zlib write a gzip header and trailer.
  deflateInit2(&z, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
  // deflateBound() covers the worst case, so one Z_FINISH call needs no loop to grow the buffer.
  std::string out(deflateBound(&z, (uLong)text.size()) + 64, 0);
  z.next_in = (Bytef*)text.data();
  z.avail_in = (uInt)text.size();
  z.next_out = (Bytef*)&out[0];
  z.avail_out = (uInt)out.size();
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::string pack_site::list_text(const std::vector<std::string>& extra_lines) const {
  std::string text = "# demo sound pack\n";
  for (const auto& f : files)
    text += sha1_hex(f.second) + " " + std::to_string(f.second.size()) + " " + f.first + "\n";
  for (const std::string& line : extra_lines) text += line + "\n";
  return text;
}

bool pack_site::publish(const std::vector<std::string>& extra_lines) const {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (const auto& f : files) {
    const fs::path path = fs::path(www) / "soundpack" / f.first;
    fs::create_directories(path.parent_path(), ec);
    write_bytes(path.string(), f.second);
  }
  fs::create_directories(fs::path(www) / "soundpack", ec);
  write_bytes(www + "/soundpack/file_manifest_audio.txt.gz", gzip_text(list_text(extra_lines)));
  return !ec;
}

std::vector<std::string> tree(const std::string& root) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec);
       it != fs::recursive_directory_iterator(); ++it) {
    names.push_back(fs::relative(it->path(), root).string());
  }
  // Directory iteration has no fixed order, so comparisons need the sort.
  std::sort(names.begin(), names.end());
  return names;
}
