#include "capture/atomic_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace orb {

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)), temporary_(path_ + ".part") {}

AtomicFile::~AtomicFile() {
  if (stream_) {
    std::fclose(stream_);
    std::remove(temporary_.c_str());
  }
}

bool AtomicFile::open(std::string& error) {
  stream_ = std::fopen(temporary_.c_str(), "wb");
  if (!stream_) {
    error = "cannot write " + path_ + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool AtomicFile::commit(std::string& error) {
  bool ok = std::fflush(stream_) == 0 && !std::ferror(stream_);
  ok = std::fclose(stream_) == 0 && ok;
  stream_ = nullptr;
  if (ok && std::rename(temporary_.c_str(), path_.c_str()) == 0) return true;
  error = "cannot write " + path_ + ": " + std::strerror(errno);
  std::remove(temporary_.c_str());
  return false;
}

bool can_create(const std::string& path, std::string& error) {
  auto slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  if (path.empty() || path.back() == '/') {
    error = "'" + path + "' is not a file name";
    return false;
  }
  if (access(folder.c_str(), W_OK) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = "cannot write " + path + ": it is a folder";
    return false;
  }
  return true;
}

bool same_file_name(const std::string& a, const std::string& b) {
  std::error_code ec_a, ec_b;
  const auto canonical_a = std::filesystem::weakly_canonical(std::filesystem::absolute(a, ec_a), ec_a);
  const auto canonical_b = std::filesystem::weakly_canonical(std::filesystem::absolute(b, ec_b), ec_b);
  if (ec_a || ec_b) return a == b;
  return canonical_a == canonical_b;
}

}  // namespace orb
