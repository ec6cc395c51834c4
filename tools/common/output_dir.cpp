#include "common/output_dir.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace orb::tools {

void OutputDir::write(std::string_view name, std::span<const std::uint8_t> bytes) const {
  const std::string path = dir_ + "/" + std::string(name);
  const std::string partial = path + ".partial";
  bool written = false;
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    written = bool(out);
  }
  std::error_code error;
  if (written) std::filesystem::rename(partial, path, error);
  if (!written || error) {
    std::filesystem::remove(partial, error);
    throw std::runtime_error("cannot write " + path);
  }
}

}  // namespace orb::tools
