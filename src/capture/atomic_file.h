#pragma once
// A file that appears under its name only when it is complete: written to a
// temporary name beside it and renamed on commit, removed otherwise.
#include <cstdio>
#include <string>

namespace orb {

class AtomicFile {
 public:
  explicit AtomicFile(std::string path);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  bool open(std::string& error);
  std::FILE* stream() { return stream_; }
  bool commit(std::string& error);

 private:
  std::string path_, temporary_;
  std::FILE* stream_ = nullptr;
};

// Whether a file could be created at `path` (its folder exists and is
// writable, and the name is not a folder), checked before a long run so it does not fail at the end.
bool can_create(const std::string& path, std::string& error);

// Whether two names reach the same file (`a.wav` and `./a.wav`, or a link
// and its target), whether or not it exists yet.
bool same_file_name(const std::string& a, const std::string& b);

}  // namespace orb
