#pragma once
// Outputs that follow the refreshes: screenshots and the frame log.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <memory>

#include "capture/atomic_file.h"
#include "pc/backend.h"
#include "capture/picture_hasher.h"

namespace orb {

// Saves the native picture of the first refresh, once the show's timer
// runs, whose frame clock is at least the asked value; or the title page
// as it waits for its key.
class ScreenshotOutput : public RefreshObserver {
 public:
  void add_clock(std::uint32_t clock, std::string path);
  void add_title(std::string path);

  bool wants_picture(const RefreshInfo& info) override;
  void refresh_finished(const RefreshInfo& info, const Picture* picture) override;
  bool wants_key_wait_picture() override;
  void key_wait_started(const Picture& picture) override;

  // Requests never reached (the show ended first) and write failures.
  const std::vector<std::string>& problems() const { return problems_; }
  std::vector<std::string> unmet() const;

 private:
  struct Request {
    bool title;
    std::uint32_t clock;
    std::string path;
    bool done = false;
  };
  void save(Request& r, const Picture& picture);

  std::vector<Request> requests_;
  std::vector<std::string> problems_;
};

// One CSV line per refresh: refresh, time_us, frame_clock, scene,
// start_address, width, height, hash. The pictures are hashed on worker
// threads (`workers`, 0 for none), their lines written in refresh order.
class FrameLogOutput : public RefreshObserver {
 public:
  explicit FrameLogOutput(int workers = PictureHasher::default_workers()) : workers_(workers) {}
  bool open(const std::string& path, std::string& error);
  bool close(std::string& error);

  bool wants_picture(const RefreshInfo&) override { return true; }
  void refresh_finished(const RefreshInfo& info, const Picture* picture) override;

 private:
  void write_line(const PictureHasher::Result& r);

  int workers_;
  std::unique_ptr<AtomicFile> file_;
  std::unique_ptr<PictureHasher> hasher_;
};

}  // namespace orb
