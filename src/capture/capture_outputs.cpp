#include "capture/capture_outputs.h"

#include <cinttypes>

#include "capture/png_writer.h"

namespace orb {

void ScreenshotOutput::add_clock(std::uint32_t clock, std::string path) {
  requests_.push_back({false, clock, std::move(path)});
}

void ScreenshotOutput::add_title(std::string path) { requests_.push_back({true, 0, std::move(path)}); }

bool ScreenshotOutput::wants_picture(const RefreshInfo&) {
  const ShowFacts show = probe_.now();
  if (!show.clock_running) return false;
  for (const Request& r : requests_)
    if (!r.done && !r.title && show.frame_clock >= r.clock) return true;
  return false;
}

void ScreenshotOutput::refresh_finished(const RefreshInfo&, const Picture* picture) {
  const ShowFacts show = probe_.now();
  if (show.clock_running) last_clock_ = show.frame_clock;
  if (!picture || !show.clock_running) return;
  for (Request& r : requests_)
    if (!r.done && !r.title && show.frame_clock >= r.clock) save(r, *picture);
}

bool ScreenshotOutput::wants_key_wait_picture() {
  for (const Request& r : requests_)
    if (r.title && !r.done) return true;
  return false;
}

void ScreenshotOutput::key_wait_started(const Picture& picture) {
  for (Request& r : requests_)
    if (r.title && !r.done) save(r, picture);
}

void ScreenshotOutput::save(Request& r, const Picture& picture) {
  r.done = true;
  std::string error;
  if (!write_png(r.path, picture, error)) problems_.push_back(error);
}

std::vector<std::string> ScreenshotOutput::unmet() const {
  std::vector<std::string> out;
  for (const Request& r : requests_)
    if (!r.done)
      out.push_back(r.path + ": the show ended " +
                    (r.title ? std::string("before the title page waited")
                     : last_clock_ ? "at frame clock " + std::to_string(*last_clock_) + ", before " +
                                         std::to_string(r.clock)
                                   : "before its frame clock ran, before " + std::to_string(r.clock)));
  return out;
}

bool FrameLogOutput::open(const std::string& path, std::string& error) {
  file_ = std::make_unique<AtomicFile>(path);
  if (!file_->open(error)) {
    file_.reset();
    return false;
  }
  file_->print("refresh,time_us,frame_clock,scene,start_address,width,height,hash\n");
  hasher_ = std::make_unique<PictureHasher>(workers_, [this](const PictureHasher::Result& r) { write_line(r); });
  return true;
}

void FrameLogOutput::refresh_finished(const RefreshInfo& info, const Picture* picture) {
  if (!file_ || !picture) return;
  hasher_->add(info, probe_.now(), *picture);
}

void FrameLogOutput::write_line(const PictureHasher::Result& r) {
  const RefreshInfo& info = r.info;
  file_->print("%" PRId64 ",%" PRId64 ",%" PRIu32 ",%d,%u,%d,%d,%016" PRIx64 "\n", info.number,
               info.time / 1000, r.show.frame_clock, r.show.scene, unsigned(info.start_address), r.width,
               r.height, r.hash);
}

bool FrameLogOutput::close(std::string& error) {
  if (!file_) return true;
  hasher_->finish();
  hasher_.reset();
  bool ok = file_->commit(error);
  file_.reset();
  return ok;
}

}  // namespace orb
