#include "pc/dos_memory.h"

#include <algorithm>

namespace orb {

DosMemory::DosMemory(std::uint16_t program_segment, std::uint16_t program_paragraphs)
    : program_segment_(program_segment),
      top_(std::uint16_t(std::min<std::uint32_t>(kTopSegment, program_segment + std::uint32_t(program_paragraphs)))) {
  blocks_[program_segment] = top_ - program_segment;
}

std::uint32_t DosMemory::free_run_after(std::uint32_t segment) const {
  auto next = blocks_.upper_bound(segment);
  std::uint32_t limit = next == blocks_.end() ? top_ : next->first;
  return limit - segment;
}

bool DosMemory::resize(std::uint16_t segment, std::uint16_t paragraphs) {
  auto it = blocks_.find(segment);
  if (it == blocks_.end()) return false;
  if (paragraphs > free_run_after(segment)) return false;
  it->second = paragraphs;
  return true;
}

std::optional<std::uint16_t> DosMemory::allocate(std::uint16_t paragraphs) {
  std::uint32_t candidate = program_segment_;
  for (auto [segment, size] : blocks_) {
    if (segment >= candidate + paragraphs) break;  // the gap before this block fits
    candidate = std::max(candidate, segment + size);
  }
  if (candidate + paragraphs > top_ || paragraphs == 0) return std::nullopt;
  blocks_[candidate] = paragraphs;
  return std::uint16_t(candidate);
}

bool DosMemory::free(std::uint16_t segment) {
  if (segment == program_segment_) return false;
  return blocks_.erase(segment) == 1;
}

std::uint16_t DosMemory::largest_free() const {
  std::uint32_t best = 0, cursor = program_segment_;
  for (auto [segment, size] : blocks_) {
    if (segment > cursor) best = std::max(best, segment - cursor);
    cursor = std::max(cursor, segment + size);
  }
  if (top_ > cursor) best = std::max<std::uint32_t>(best, top_ - cursor);
  return std::uint16_t(best);
}

}  // namespace orb
