#pragma once
// Outputs that follow the refreshes: screenshots and the frame log.
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/atomic_file.h"
#include "capture/picture_hasher.h"
#include "capture/presentation_record.h"
#include "pc/backend.h"
#include "probe/show_probe.h"

namespace orb {

// Saves the native picture of the first refresh, once the show's timer
// runs, whose frame clock is at least the asked value; or the title page
// as it waits for its key.
class ScreenshotOutput : public RefreshObserver {
 public:
  explicit ScreenshotOutput(const ShowProbe& probe) : probe_(probe) {}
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

  const ShowProbe& probe_;
  std::optional<std::uint32_t> last_clock_;  // the show's last, for what it never reached
  std::vector<Request> requests_;
  std::vector<std::string> problems_;
};

// One CSV line per refresh: refresh, time_us, frame_clock, scene,
// start_address, width, height, hash. The pictures are hashed on worker
// threads (`workers`, 0 for none), their lines written in refresh order.
// A live run with a window adds shown_us: when the refresh reached the
// screen, on the same time line, or "skipped"; its lines wait for the
// window's word.
class FrameLogOutput : public RefreshObserver {
 public:
  explicit FrameLogOutput(const ShowProbe& probe, int workers = PictureHasher::default_workers())
      : probe_(probe), workers_(workers) {}
  // Before open(): the record of a live window, for shown_us.
  void add_presentation(PresentationRecord* record) { record_ = record; }
  bool open(const std::string& path, std::string& error);
  bool close(std::string& error);

  bool wants_picture(const RefreshInfo&) override { return true; }
  void refresh_finished(const RefreshInfo& info, const Picture* picture) override;

 private:
  void write_line(const PictureHasher::Result& r);
  // Writes the waiting lines whose refresh the window has reported on;
  // with `all`, waits a moment for the rest and calls them skipped.
  void write_presented(bool all);

  const ShowProbe& probe_;
  int workers_;
  std::unique_ptr<AtomicFile> file_;
  std::unique_ptr<PictureHasher> hasher_;
  PresentationRecord* record_ = nullptr;
  struct Waiting {
    std::int64_t refresh;
    std::string line;
  };
  std::deque<Waiting> waiting_;
};

}  // namespace orb
