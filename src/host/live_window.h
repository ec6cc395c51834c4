#pragma once
// The window of a live run. It lives on a thread of its own, which owns
// SDL's video and event handling: it pumps events, turns keys into PC key
// events, and shows the newest finished refresh at the monitor's rate (with
// vsync where the driver offers it). The show's thread only hands over
// pictures, so presenting never holds the show up and the show never waits
// for the monitor.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "pc/backend.h"
#include "pc/picture.h"
#include "probe/show_probe.h"
#include "capture/presentation.h"
#include "drive/show_drive.h"
#include "host/overlay_bar.h"
#include "host/window_screenshot.h"

namespace orb {

struct WindowSettings {
  bool fullscreen = false;
  // Window size: the picture area is scale x 320 by scale x 240 (the
  // 320-pixel modes at 4:3), plus the border. 0 picks the largest that
  // fits the desktop.
  int scale = 0;
  // The driving keys go here (none: every key is the program's), with what
  // the bar and the help show.
  ShowDriver* driver = nullptr;
  ShowMap map;
  std::vector<std::string> help;
};

// What the window reports, called on the window's thread.
class WindowListener {
 public:
  virtual ~WindowListener() = default;
  virtual void key_event(std::chrono::steady_clock::time_point arrival, HostKey key) = 0;
  virtual void close_requested() = 0;
};

class LiveWindow {
 public:
  // F12 saves the picture shown into `screenshot_folder`.
  explicit LiveWindow(WindowListener& listener, std::string screenshot_folder = ".")
      : listener_(listener), screenshot_folder_(std::move(screenshot_folder)) {}
  ~LiveWindow();
  LiveWindow(const LiveWindow&) = delete;
  LiveWindow& operator=(const LiveWindow&) = delete;

  // Starts the window's thread and waits until the window is open; false
  // (with SDL's reason) when none can open, for example without a display.
  bool open(const WindowSettings& settings, std::string& error);
  // From the show's thread: the newest finished refresh. Replaces one that
  // was not shown yet. Takes the picture's contents and leaves a buffer of
  // no particular contents in their place (a copy would cost the show's
  // thread a fifth of its time).
  // `show` names the file if F12 saves it.
  void show(Picture& picture, const ShowFacts& show);
  // From the show's thread: a black window (while the show runs ahead
  // unseen to a later scene).
  void show_nothing();
  // From any thread, for tests: a key by its SDL name pressed or released
  // through the window's event queue; false for a name SDL does not know.
  bool press(const std::string& key_name, bool down);

 private:
  void run(WindowSettings settings);
  bool create(const WindowSettings& settings, std::string& error);
  void destroy();
  bool open_surface(SDL_Point size, Uint32 flags, bool software, std::string& error);
  void destroy_surface();
  void handle(const SDL_Event& event);
  void handle_key(const SDL_KeyboardEvent& key);
  void close();
  void toggle_fullscreen();
  void save_screenshot();
  void keep_aspect(int width, int height);
  bool take_picture();
  void draw();
  void draw_framed_on_cpu(int out_w, int out_h);
  bool drive(const SDL_KeyboardEvent& key);
  ShowFacts newest_facts();
  void draw_overlays(int out_w, int out_h);
  void blend(SDL_Texture*& texture, SDL_Point& size, const OverlayImage& image, SDL_Rect where);
  bool overlays_moving() const;
  void wake();

  WindowListener& listener_;
  std::string screenshot_folder_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> wake_pending_{false};
  std::uint32_t wake_event_ = 0;

  // Handed over from the show's thread.
  std::mutex picture_mutex_;
  Picture pending_;
  ShowFacts pending_show_;
  bool pending_fresh_ = false;

  // The window thread's own.
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* native_ = nullptr;    // the picture as it is
  SDL_Texture* enlarged_ = nullptr;  // repeated an integer number of times
  int native_w_ = 0, native_h_ = 0, enlarged_w_ = 0, enlarged_h_ = 0;
  int max_texture_w_ = 4096, max_texture_h_ = 4096;
  int window_w_ = 0, window_h_ = 0;
  // Without a graphics card (a software rasteriser) framing the picture on
  // the CPU and copying it 1:1 costs a fraction of the rasteriser's scaling.
  bool frame_on_cpu_ = false;
  SDL_Texture* framed_ = nullptr;
  int framed_w_ = 0, framed_h_ = 0;
  RgbImage framed_image_;  // the size last kept, to see which side the user moved
  Picture shown_;
  ShowFacts shown_show_;  // names the screenshot of what is shown
  bool redraw_ = true;
  SDL_Scancode swallowed_ = SDL_SCANCODE_UNKNOWN;  // Enter of an Alt+Enter
  std::unique_ptr<ScreenshotSaver> screenshots_;

  // Driving.
  ShowDriver* driver_ = nullptr;
  ShowMap map_;
  std::vector<std::string> help_;
  std::vector<bool> driven_ = std::vector<bool>(SDL_NUM_SCANCODES);  // pressed as a driving key
  std::chrono::steady_clock::time_point bar_until_{};
  bool help_shown_ = false;
  bool was_paused_ = false;
  SDL_Texture* bar_texture_ = nullptr;
  SDL_Texture* help_texture_ = nullptr;
  SDL_Point bar_size_{0, 0}, help_size_{0, 0};
};

}  // namespace orb
