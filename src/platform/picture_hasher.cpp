#include "platform/picture_hasher.h"

#include <algorithm>

namespace orb {

namespace {

bool same_picture(const Picture& a, const Picture& b) {
  return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

}  // namespace

int PictureHasher::default_workers() {
  const int cores = int(std::thread::hardware_concurrency());
  return std::clamp(cores - 1, 0, 8);
}

PictureHasher::PictureHasher(int workers, ResultSink sink) : sink_(std::move(sink)) {
  // Enough slots that every worker has a picture to hash while the show
  // composes the next ones, and at least two so that the previous picture
  // is still there to compare with.
  slots_.resize(std::size_t(std::max(2, 2 * workers + 2)));
  for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

PictureHasher::~PictureHasher() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void PictureHasher::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    Slot* slot = queue_.front();
    queue_.pop_front();
    lock.unlock();
    const std::uint64_t hash = picture_hash(slot->picture);
    lock.lock();
    slot->result.hash = hash;
    slot->hashed = true;
    work_done_.notify_all();
  }
}

void PictureHasher::hand_back(Slot& slot) {
  if (slot.same_as_previous) {
    slot.result.hash = previous_hash_;
  } else {
    std::unique_lock lock(mutex_);
    work_done_.wait(lock, [&] { return slot.hashed; });
  }
  previous_hash_ = slot.result.hash;
  slot.occupied = false;
  sink_(slot.result);
}

void PictureHasher::add(const RefreshInfo& info, const Picture& picture) {
  Slot& slot = slots_[next_];
  const Slot& previous = slots_[(next_ + slots_.size() - 1) % slots_.size()];
  next_ = (next_ + 1) % slots_.size();
  // Results leave in order: the slot's old picture is the oldest pending one.
  if (slot.occupied) hand_back(slot);

  slot.occupied = true;
  slot.result = Result{info, picture.width, picture.height, 0};
  slot.same_as_previous = have_previous_ && same_picture(picture, previous.picture);
  have_previous_ = true;
  slot.picture.width = picture.width;
  slot.picture.height = picture.height;
  slot.picture.pixels = picture.pixels;
  if (slot.same_as_previous) return;
  if (workers_.empty()) {
    slot.result.hash = picture_hash(slot.picture);
    slot.hashed = true;
    return;
  }
  {
    std::lock_guard lock(mutex_);
    slot.hashed = false;
    queue_.push_back(&slot);
  }
  work_ready_.notify_one();
}

void PictureHasher::finish() {
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    Slot& slot = slots_[next_];
    next_ = (next_ + 1) % slots_.size();
    if (slot.occupied) hand_back(slot);
  }
}

}  // namespace orb
