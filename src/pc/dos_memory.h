#pragma once
// DOS's conventional memory: a chain of blocks in paragraphs (16 bytes)
// below 640 KiB, the program's own block first.
#include <cstdint>
#include <map>
#include <optional>

namespace orb {

class DosMemory {
 public:
  static constexpr std::uint16_t kTopSegment = 0xA000;  // 640 KiB

  // The program's block (its PSP) starts at `program_segment` and owns
  // `program_paragraphs`; what lies above it up to 640 KiB is free.
  DosMemory(std::uint16_t program_segment, std::uint16_t program_paragraphs);

  std::uint16_t program_segment() const { return program_segment_; }
  // Function 4Ah: grows or shrinks a block in place; false when it cannot grow.
  bool resize(std::uint16_t segment, std::uint16_t paragraphs);
  // Function 48h: first fit; nothing when no free run is large enough.
  std::optional<std::uint16_t> allocate(std::uint16_t paragraphs);
  // Function 49h.
  bool free(std::uint16_t segment);
  // The largest block that allocate() could give now.
  std::uint16_t largest_free() const;
  std::uint32_t allocated_blocks() const { return std::uint32_t(blocks_.size()); }

 private:
  std::uint32_t free_run_after(std::uint32_t segment) const;

  std::uint16_t program_segment_;
  std::uint16_t top_;  // end of memory the model hands out
  std::map<std::uint32_t, std::uint32_t> blocks_;  // segment -> paragraphs
};

}  // namespace orb
