#include "host/live_window.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>
#include <utility>

#include "host/drive_keys.h"
#include "host/key_map.h"
#include "capture/presentation.h"

namespace orb {

namespace {

// Window size for a scale: picture area of scale x (320 x 240) with the border.
SDL_Point window_size(int scale) {
  const int share = kBorderShareDenominator;
  return {320 * scale * (share + 2) / share, 240 * scale * (share + 2) / share};
}

// Whether the window is on an X server that no window manager runs (a bare
// Xvfb, a kiosk). There, SDL's full screen asks a window manager that is not
// there and then takes the window for full-screen sized while it stays as
// it was, so the picture is drawn for a size the window does not have.
// Xlib is looked up in the copy SDL has loaded, if it has.
bool on_x11_without_window_manager(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!x11) return false;
  using InternAtom = Atom (*)(Display*, const char*, Bool);
  using GetProperty = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                              unsigned long*, unsigned char**);
  using Free = int (*)(void*);
  using Root = Window (*)(Display*);
  auto intern_atom = reinterpret_cast<InternAtom>(dlsym(x11, "XInternAtom"));
  auto get_property = reinterpret_cast<GetProperty>(dlsym(x11, "XGetWindowProperty"));
  auto free_x = reinterpret_cast<Free>(dlsym(x11, "XFree"));
  auto root_window = reinterpret_cast<Root>(dlsym(x11, "XDefaultRootWindow"));
  bool bare = false;
  if (intern_atom && get_property && free_x && root_window) {
    // A window manager keeps this property on the root window (EWMH).
    Display* display = info.info.x11.display;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* value = nullptr;
    const Atom check = intern_atom(display, "_NET_SUPPORTING_WM_CHECK", False);
    bare = get_property(display, root_window(display), check, 0, 1, False, AnyPropertyType, &type, &format, &items,
                        &left, &value) == Success &&
           items == 0;
    if (value) free_x(value);
  }
  dlclose(x11);
  return bare;
#else
  (void)window;
  return false;
#endif
}

// Mesa's software rasterisers (and SDL's own software renderer) draw the GPU
// path's two scaled copies on the CPU, with much more overhead than framing
// the picture directly.
bool renderer_is_software(const SDL_RendererInfo& info) {
  if (info.flags & SDL_RENDERER_SOFTWARE) return true;
  const std::string name = info.name ? info.name : "";
  if (name.rfind("opengl", 0) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned);
  auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  // The renderer's GL context is current on this thread since its creation.
  const unsigned char* gl_renderer = get_string ? get_string(0x1F01 /* GL_RENDERER */) : nullptr;
  const std::string what = gl_renderer ? reinterpret_cast<const char*>(gl_renderer) : "";
  return what.find("llvmpipe") != std::string::npos || what.find("softpipe") != std::string::npos ||
         what.find("swrast") != std::string::npos;
}

// The bar stands this long after Tab or a seek, then fades.
constexpr auto kBarStands = std::chrono::milliseconds(3000);
constexpr auto kBarFades = std::chrono::milliseconds(700);

// A graphics card shows as a DRM render node; without one (a virtual
// display, a server) any GL would be a software rasteriser.
bool graphics_card_present() {
  if (const char* driver = std::getenv("SDL_RENDER_DRIVER"); driver && std::string(driver) == "software")
    return false;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  return false;
}

// A full-screen mode at the show's own 70 Hz, if the display has one (the
// largest): then every refresh is shown once, at its time.
std::optional<SDL_DisplayMode> mode_at_70_hz(int display) {
  std::optional<SDL_DisplayMode> best;
  for (int i = 0, n = SDL_GetNumDisplayModes(display); i < n; ++i) {
    SDL_DisplayMode m{};
    if (SDL_GetDisplayMode(display, i, &m) != 0 || m.refresh_rate != 70) continue;
    if (!best || std::int64_t(m.w) * m.h > std::int64_t(best->w) * best->h) best = m;
  }
  return best;
}

// Full screen at 70 Hz where the display offers it, else on the desktop as it is.
Uint32 fullscreen_flag(SDL_Window* window) {
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
  if (const auto mode = mode_at_70_hz(display); mode && SDL_SetWindowDisplayMode(window, &*mode) == 0)
    return SDL_WINDOW_FULLSCREEN;
  return SDL_WINDOW_FULLSCREEN_DESKTOP;
}

// An overlay's straight-alpha ARGB pixels over 0x00RRGGBB ones, clipped to
// the target.
void blend_into(const PixelTarget& target, const OverlayImage& image, int left, int top) {
  for (int y = std::max(0, -top); y < image.height && top + y < target.height; ++y) {
    std::uint32_t* row = target.pixels + std::ptrdiff_t(top + y) * target.pitch;
    for (int x = std::max(0, -left); x < image.width && left + x < target.width; ++x) {
      const std::uint32_t src = image.pixels[std::size_t(y) * image.width + x];
      const std::uint32_t a = src >> 24;
      if (a == 0) continue;
      std::uint32_t& dst = row[left + x];
      std::uint32_t out = 0;
      for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t s = src >> shift & 0xFF, d = dst >> shift & 0xFF;
        out |= ((s * a + d * (255 - a) + 127) / 255) << shift;
      }
      dst = out;
    }
  }
}

int fitting_scale(const SDL_Rect& desktop) {
  int scale = 1;
  while (scale < 16) {
    SDL_Point next = window_size(scale + 1);
    // Leave room for the window's frame and the desktop's panels.
    if (next.x > desktop.w * 9 / 10 || next.y > desktop.h * 9 / 10) break;
    ++scale;
  }
  return scale;
}

}  // namespace

LiveWindow::~LiveWindow() {
  if (!thread_.joinable()) return;
  stop_ = true;
  wake();
  thread_.join();
}

bool LiveWindow::open(const WindowSettings& settings, std::string& error) {
  driver_ = settings.driver;
  map_ = settings.map;
  help_ = settings.help;
  screenshots_ = std::make_unique<ScreenshotSaver>(screenshot_folder_);
  pacer_ = PresentPacer(settings.present);
  // Should the GL probe find only Mesa's software rasteriser (a remote
  // display with a card in the machine), its threads stay behind after the
  // window gives it up: let it start none. Set here, before the window's
  // thread, while no other thread of ours reads the environment.
  setenv("LP_NUM_THREADS", "0", 0);
  std::promise<std::string> opened;
  std::future<std::string> result = opened.get_future();
  thread_ = std::thread([this, settings, opened = std::move(opened)]() mutable {
    std::string why;
    if (!create(settings, why)) {
      destroy();
      opened.set_value(why.empty() ? "unknown SDL failure" : why);
      return;
    }
    opened.set_value("");
    run(settings);
    destroy();
  });
  error = result.get();
  if (error.empty()) return true;
  thread_.join();
  return false;
}

bool LiveWindow::create(const WindowSettings& settings, std::string& error) {
  // SIGINT is the back end's to handle (it ends the show properly).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return false;
  }
  // Without a display SDL falls back to drivers that show nothing; they
  // count as a window only when the user asked for them by name.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if ((driver == "offscreen" || driver == "dummy") && !std::getenv("SDL_VIDEODRIVER")) {
    error = "no display to open a window on";
    return false;
  }
  SDL_Rect desktop{0, 0, 1024, 768};
  SDL_GetDisplayUsableBounds(0, &desktop);
  const SDL_Point size = window_size(settings.scale > 0 ? settings.scale : fitting_scale(desktop));
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  bool accelerated = false;
  if (graphics_card_present()) {
    if (!open_accelerated(size, flags, error)) return false;
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    accelerated = !renderer_is_software(info);
    if (!accelerated) destroy_window();
  }
  if (!accelerated && !open_plain(size, flags, error)) return false;
  if (settings.fullscreen) toggle_fullscreen();
  wake_event_ = SDL_RegisterEvents(1);
  if (wake_event_ == Uint32(-1)) {
    error = "no SDL user event left";
    return false;
  }
  SDL_StopTextInput();
  SDL_ShowCursor(settings.fullscreen ? SDL_DISABLE : SDL_ENABLE);
  read_monitor();
  draw();
  return true;
}

bool LiveWindow::open_accelerated(SDL_Point size, Uint32 flags, std::string& error) {
  window_ = SDL_CreateWindow("orb", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y,
                             flags | SDL_WINDOW_OPENGL);
  window_w_ = size.x;
  window_h_ = size.y;
  if (!window_) {
    error = SDL_GetError();
    return false;
  }
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  if (!renderer_) {
    error = SDL_GetError();
    return false;
  }
  // The pacer picks the monitor refresh; vsync holds the picture to it.
  vsync_ = pacer_.mode() == PresentMode::nearest && SDL_RenderSetVSync(renderer_, 1) == 0;
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.max_texture_width > 0) {
    max_texture_w_ = info.max_texture_width;
    max_texture_h_ = info.max_texture_height;
  }
  return true;
}

// A window whose surface SDL shows as it is (on X11 a shared-memory image),
// not through a GL texture.
bool LiveWindow::open_plain(SDL_Point size, Uint32 flags, std::string& error) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  window_ = SDL_CreateWindow("orb", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y, flags);
  window_w_ = size.x;
  window_h_ = size.y;
  if (!window_ || !SDL_GetWindowSurface(window_)) {
    error = SDL_GetError();
    return false;
  }
  return true;
}

// The monitor's refresh rate (60 Hz when the display does not say): the
// window's own mode in exclusive full screen, else the desktop's.
void LiveWindow::read_monitor() {
  const Uint32 flags = SDL_GetWindowFlags(window_);
  const bool own_mode = (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN;
  SDL_DisplayMode mode{};
  const int got = own_mode ? SDL_GetWindowDisplayMode(window_, &mode)
                           : SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window_)), &mode);
  const int hz = got == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
  const std::int64_t period = 1'000'000'000 / hz;
  std::lock_guard lock(picture_mutex_);
  if (period != pacer_.monitor_period()) pacer_.set_monitor(period, steady_ns());
}

std::int64_t LiveWindow::steady_ns() const {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch()).count();
}

void LiveWindow::destroy_window() {
  if (bar_texture_) SDL_DestroyTexture(bar_texture_);
  if (help_texture_) SDL_DestroyTexture(help_texture_);
  bar_texture_ = help_texture_ = nullptr;
  bar_size_ = help_size_ = {0, 0};
  if (staging_) SDL_FreeSurface(staging_);
  if (enlarged_) SDL_DestroyTexture(enlarged_);
  if (native_) SDL_DestroyTexture(native_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  staging_ = nullptr;
  enlarged_ = native_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  drawn_surface_ = nullptr;
}

void LiveWindow::destroy() {
  destroy_window();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void LiveWindow::run(WindowSettings) {
  while (!stop_) {
    // Sleeps until an event, a new picture (which comes as an event) or the
    // moment to draw the next one.
    int timeout_ms = 250;
    {
      std::lock_guard lock(picture_mutex_);
      if (!pacer_.empty() || blank_requested_) {
        const std::int64_t left = blank_requested_ ? 0 : pacer_.next_draw() - steady_ns();
        timeout_ms = int(std::clamp<std::int64_t>((left + 999'999) / 1'000'000, 0, 250));
      }
    }
    SDL_Event event;
    // A fading bar is drawn anew about 30 times a second.
    const bool moving = overlays_moving();
    if (moving) {
      redraw_ = true;
      timeout_ms = std::min(timeout_ms, 33);
    }
    if (timeout_ms > 0 ? SDL_WaitEventTimeout(&event, timeout_ms) : SDL_PollEvent(&event)) {
      handle(event);
      while (SDL_PollEvent(&event)) handle(event);
    }
    if (stop_) break;
    present_due();
    if (redraw_) {
      read_monitor();
      draw();  // all of it: the display may have lost what it showed
      redraw_ = false;
    }
  }
  // What never came up.
  std::lock_guard lock(picture_mutex_);
  for (const Pending& p : pending_) listener_.refresh_presented(p.refresh, std::nullopt);
  pending_.clear();
  pacer_.clear();
}

// Puts the refresh whose turn has come on screen, and tells the listener
// which refreshes reached it when, and which never did.
void LiveWindow::present_due() {
  PresentPacer::Presentation turn;
  std::int64_t refresh = -1;
  bool blank = false;
  {
    std::lock_guard lock(picture_mutex_);
    blank = std::exchange(blank_requested_, false);
    const std::int64_t now = steady_ns();
    if (!blank && (pacer_.empty() || now < pacer_.next_draw())) return;
    turn = blank ? PresentPacer::Presentation{} : pacer_.take(now);
    for (std::size_t i = 0; i + 1 < turn.count; ++i) {
      listener_.refresh_presented(pending_.front().refresh, std::nullopt);
      spare_.push_back(std::move(pending_.front().picture));
      pending_.pop_front();
    }
    if (blank) {
      spare_.push_back(std::move(shown_));
      shown_ = Picture{};
      shown_show_ = ShowFacts{};
    } else {
      Pending& next = pending_.front();
      refresh = next.refresh;
      // A still picture (the title page waiting, a pause in a scene) is not
      // drawn again: the window costs nothing while nothing moves.
      const bool same = next.picture.width == shown_.width && next.picture.height == shown_.height &&
                        next.picture.border == shown_.border && next.picture.shift_right == shown_.shift_right &&
                        next.picture.pixels == shown_.pixels;
      std::swap(shown_, next.picture);
      shown_show_ = next.show;
      spare_.push_back(std::move(next.picture));
      pending_.pop_front();
      if (same && !redraw_) {
        listener_.refresh_presented(refresh, std::chrono::steady_clock::time_point(std::chrono::nanoseconds(turn.at)));
        return;
      }
    }
  }
  // Without vsync the window waits for the moment itself.
  if (!vsync_ && !blank) {
    const auto at = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(turn.at));
    draw(pacer_.mode() == PresentMode::nearest ? std::optional(at) : std::nullopt);
  } else {
    draw();  // with vsync, returns as the monitor's refresh begins
  }
  redraw_ = false;
  const std::int64_t reached = steady_ns();
  if (vsync_) {
    std::lock_guard lock(picture_mutex_);
    pacer_.set_monitor(pacer_.monitor_period(), reached);
  }
  if (refresh >= 0)
    listener_.refresh_presented(refresh, std::chrono::steady_clock::time_point(std::chrono::nanoseconds(reached)));
}

void LiveWindow::wake() {
  if (wake_pending_.exchange(true)) return;
  SDL_Event event{};
  event.type = wake_event_;
  if (SDL_PushEvent(&event) != 1) wake_pending_ = false;
}

void LiveWindow::show(Picture& picture, const ShowFacts& show, std::int64_t refresh,
                      std::chrono::steady_clock::time_point due) {
  {
    std::lock_guard lock(picture_mutex_);
    // A window that cannot keep up (dragged, hidden) lets the oldest go.
    constexpr std::size_t kMostWaiting = 8;
    if (pending_.size() >= kMostWaiting) {
      listener_.refresh_presented(pending_.front().refresh, std::nullopt);
      spare_.push_back(std::move(pending_.front().picture));
      pending_.pop_front();
      pacer_.drop_oldest();
    }
    Pending& p = pending_.emplace_back();
    p.refresh = refresh;
    p.show = show;
    std::swap(p.picture, picture);
    // The show gets a buffer back: one the window is done with.
    if (!spare_.empty()) {
      std::swap(picture, spare_.back());
      spare_.pop_back();
    }
    pacer_.add(std::chrono::duration_cast<std::chrono::nanoseconds>(due.time_since_epoch()).count());
    // A window with refreshes waiting wakes for the oldest anyway.
    if (pending_.size() > 1) return;
  }
  wake();
}

void LiveWindow::show_nothing() {
  {
    std::lock_guard lock(picture_mutex_);
    for (Pending& p : pending_) {
      listener_.refresh_presented(p.refresh, std::nullopt);
      spare_.push_back(std::move(p.picture));
    }
    pending_.clear();
    pacer_.clear();
    blank_requested_ = true;
  }
  wake();
}

bool LiveWindow::press(const std::string& key_name, bool down) {
  const SDL_Scancode sc = SDL_GetScancodeFromName(key_name.c_str());
  if (sc == SDL_SCANCODE_UNKNOWN) return false;
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = sc;
  event.key.keysym.sym = SDL_GetKeyFromScancode(sc);
  return SDL_PushEvent(&event) == 1;
}

void LiveWindow::close() {
  // Gone from the screen at once; the show takes a moment to shut down.
  SDL_HideWindow(window_);
  listener_.close_requested();
}

void LiveWindow::handle(const SDL_Event& event) {
  if (event.type == wake_event_) {
    wake_pending_ = false;
    return;
  }
  switch (event.type) {
    case SDL_QUIT:
      close();
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) close();
      if (event.window.event == SDL_WINDOWEVENT_RESIZED) keep_aspect(event.window.data1, event.window.data2);
      redraw_ = true;  // exposed, resized, restored...
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      redraw_ = true;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      handle_key(event.key);
      break;
    default:
      break;
  }
}

void LiveWindow::handle_key(const SDL_KeyboardEvent& key) {
  const SDL_Scancode sc = key.keysym.scancode;
  const bool down = key.state == SDL_PRESSED;
  // The window's own keys never reach the show: F11, F12, and Enter with Alt.
  if (sc == SDL_SCANCODE_F11) {
    if (down && !key.repeat) toggle_fullscreen();
    return;
  }
  if (sc == SDL_SCANCODE_F12) {
    if (down && !key.repeat) save_screenshot();
    return;
  }
  const bool enter = sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER;
  if (enter && down && (key.keysym.mod & KMOD_ALT)) {
    if (!key.repeat) toggle_fullscreen();
    swallowed_ = sc;
    return;
  }
  if (sc == swallowed_ && !down) {
    swallowed_ = SDL_SCANCODE_UNKNOWN;
    return;
  }
  if (drive(key)) return;
  std::optional<HostKey> pc = host_key_for(sc, down, key.keysym.mod & KMOD_NUM);
  if (pc) listener_.key_event(std::chrono::steady_clock::now(), *pc);
}

// A driving key goes to the driver; when it acts, the key (and its
// release) never reaches the program.
bool LiveWindow::drive(const SDL_KeyboardEvent& key) {
  const SDL_Scancode sc = key.keysym.scancode;
  const bool down = key.state == SDL_PRESSED;
  if (!down) {
    const bool driven = driven_[sc];
    driven_[sc] = false;
    return driven;
  }
  const std::optional<DriveAction> action = driver_ ? drive_action_for(sc) : std::nullopt;
  if (!action || (key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI))) return false;
  if (key.repeat) {
    if (driven_[sc] && repeats(*action)) driver_->act(*action, newest_facts());
    return driven_[sc];
  }
  if (!driver_->act(*action, newest_facts())) return false;
  driven_[sc] = true;
  const auto now = std::chrono::steady_clock::now();
  switch (*action) {
    case DriveAction::kBar:
      bar_until_ = now < bar_until_ ? std::chrono::steady_clock::time_point{} : now + kBarStands + kBarFades;
      break;
    case DriveAction::kHelp:
      help_shown_ = !help_shown_;
      break;
    case DriveAction::kPause:
    case DriveAction::kStep:
      break;
    default:  // a seek: where it went
      bar_until_ = now + kBarStands + kBarFades;
      break;
  }
  redraw_ = true;
  return true;
}

// The facts of the newest picture the show handed over: on screen, or
// about to be (a window slow to draw must not seek from a picture long gone).
ShowFacts LiveWindow::newest_facts() {
  std::lock_guard lock(picture_mutex_);
  return pending_.empty() ? shown_show_ : pending_.back().show;
}

bool LiveWindow::overlays_moving() const {
  return std::chrono::steady_clock::now() < bar_until_ || (driver_ && driver_->paused() != was_paused_);
}

void LiveWindow::blend(SDL_Texture*& texture, SDL_Point& size, const OverlayImage& image, SDL_Rect where) {
  if (image.width <= 0 || image.height <= 0) return;
  if (!texture || size.x != image.width || size.y != image.height) {
    if (texture) SDL_DestroyTexture(texture);
    texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, image.width,
                                image.height);
    size = {image.width, image.height};
    if (!texture) return;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  }
  SDL_UpdateTexture(texture, nullptr, image.pixels.data(), image.width * 4);
  SDL_RenderCopy(renderer_, texture, nullptr, &where);
}

// Over the picture in the window only: screenshots, the frame log and
// renders never see them.
std::vector<LiveWindow::PlacedOverlay> LiveWindow::overlays_now(int out_w, int out_h) {
  std::vector<PlacedOverlay> placed;
  if (!driver_) return placed;
  const bool paused = driver_->paused();
  was_paused_ = paused;
  const int scale = overlay_scale(out_h);
  const auto now = std::chrono::steady_clock::now();
  if (now < bar_until_ || (paused && shown_show_.clock_running)) {
    const double left = std::chrono::duration<double>(bar_until_ - now).count();
    const double opacity = paused ? 1.0 : std::min(1.0, left / std::chrono::duration<double>(kBarFades).count());
    OverlayImage bar = draw_bar(map_, shown_show_, paused, out_w, scale, opacity);
    const SDL_Rect where{0, out_h - bar.height, bar.width, bar.height};
    placed.push_back({std::move(bar), where, true});
  }
  if (help_shown_) {
    OverlayImage help = draw_help(help_, scale);
    const SDL_Rect where{(out_w - help.width) / 2, (out_h - help.height) / 2, help.width, help.height};
    placed.push_back({std::move(help), where, false});
  }
  return placed;
}

void LiveWindow::draw_overlays(int out_w, int out_h) {
  for (const PlacedOverlay& o : overlays_now(out_w, out_h)) {
    if (o.bar) blend(bar_texture_, bar_size_, o.image, o.where);
    else blend(help_texture_, help_size_, o.image, o.where);
  }
}

// A window the user resized snaps back to the monitor's 4:3, following the
// side that moved most; full screen and maximised windows letterbox instead.
void LiveWindow::keep_aspect(int width, int height) {
  if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_BORDERLESS))
    return;
  const bool width_led = std::abs(width - window_w_) * 3 >= std::abs(height - window_h_) * 4;
  const int w = width_led ? width : height * 4 / 3;
  const int h = width_led ? width * 3 / 4 : height;
  window_w_ = w;
  window_h_ = h;
  if (std::abs(w - width) > 1 || std::abs(h - height) > 1) SDL_SetWindowSize(window_, w, h);
}

// Without a window manager, full screen is the window itself made
// borderless and as large as the screen (the window is bordered otherwise),
// so that the window has the size it is drawn for.
void LiveWindow::toggle_fullscreen() {
  const Uint32 flags = SDL_GetWindowFlags(window_);
  const bool by_hand = flags & SDL_WINDOW_BORDERLESS;
  const bool full = by_hand || (flags & SDL_WINDOW_FULLSCREEN);
  if (by_hand) {
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, window_w_, window_h_);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  } else if (!full && on_x11_without_window_manager(window_)) {
    SDL_Rect screen{0, 0, window_w_, window_h_};
    SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &screen);
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, screen.x, screen.y);
    SDL_SetWindowSize(window_, screen.w, screen.h);
  } else {
    SDL_SetWindowFullscreen(window_, full ? 0 : fullscreen_flag(window_));
  }
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  redraw_ = true;
}

void LiveWindow::save_screenshot() {
  if (shown_.width <= 0 || shown_.height <= 0) {
    std::fputs("orb: no screenshot: nothing is shown yet\n", stderr);
    return;
  }
  screenshots_->save(shown_, shown_show_.clock_running, shown_show_.frame_clock);
}

void LiveWindow::draw(std::optional<std::chrono::steady_clock::time_point> present_at) {
  if (renderer_) draw_accelerated();
  else draw_plain(present_at);
}

void LiveWindow::draw_accelerated() {
  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (shown_.width <= 0 || shown_.height <= 0 || out_w <= 0 || out_h <= 0) {
    draw_overlays(out_w, out_h);
    SDL_RenderPresent(renderer_);
    return;
  }
  const FrameLayout l = frame_layout(shown_, out_w, out_h);

  if (!native_ || native_w_ != shown_.width || native_h_ != shown_.height) {
    if (native_) SDL_DestroyTexture(native_);
    native_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                shown_.width, shown_.height);
    native_w_ = shown_.width;
    native_h_ = shown_.height;
    if (native_) SDL_SetTextureScaleMode(native_, SDL_ScaleModeNearest);
  }
  const int enlarged_w = shown_.width * std::min(l.prescale_x, max_texture_w_ / shown_.width);
  const int enlarged_h = shown_.height * std::min(l.prescale_y, max_texture_h_ / shown_.height);
  if (!enlarged_ || enlarged_w_ != enlarged_w || enlarged_h_ != enlarged_h) {
    if (enlarged_) SDL_DestroyTexture(enlarged_);
    enlarged_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                  enlarged_w, enlarged_h);
    enlarged_w_ = enlarged_w;
    enlarged_h_ = enlarged_h;
    if (enlarged_) SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
  }
  if (!native_ || !enlarged_) {
    SDL_RenderPresent(renderer_);
    return;
  }
  SDL_UpdateTexture(native_, nullptr, shown_.pixels.data(), shown_.width * 4);
  SDL_SetRenderTarget(renderer_, enlarged_);
  SDL_RenderCopy(renderer_, native_, nullptr, nullptr);
  SDL_SetRenderTarget(renderer_, nullptr);

  const SDL_Rect frame{l.frame.x, l.frame.y, l.frame.width, l.frame.height};
  const SDL_Rect picture{l.picture.x, l.picture.y, l.picture.width, l.picture.height};
  SDL_SetRenderDrawColor(renderer_, Uint8(shown_.border >> 16), Uint8(shown_.border >> 8),
                         Uint8(shown_.border), 255);
  SDL_RenderFillRect(renderer_, &frame);
  SDL_RenderSetClipRect(renderer_, &frame);
  SDL_RenderCopy(renderer_, enlarged_, nullptr, &picture);
  SDL_RenderSetClipRect(renderer_, nullptr);
  draw_overlays(out_w, out_h);
  SDL_RenderPresent(renderer_);
}

// Frames the picture straight into the window's surface (or, for a surface
// in another format, into a 32-bit one converted on the way), and sends the
// display only what changed: the picture area, unless the surroundings were
// drawn too.
void LiveWindow::draw_plain(std::optional<std::chrono::steady_clock::time_point> present_at) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);  // a new one after a resize
  if (!surface) return;
  const bool direct = surface->format->format == SDL_PIXELFORMAT_RGB888 ||
                      surface->format->format == SDL_PIXELFORMAT_ARGB8888;
  SDL_Surface* target = surface;
  if (!direct) {
    if (!staging_ || staging_->w != surface->w || staging_->h != surface->h) {
      if (staging_) SDL_FreeSurface(staging_);
      staging_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888);
      drawn_surface_ = nullptr;
      if (!staging_) return;
    }
    target = staging_;
  }
  // The bar and the help cover the frame: while they show, and once more
  // when they go, the whole output is drawn and sent.
  const std::vector<PlacedOverlay> overlays = overlays_now(target->w, target->h);
  const bool kept = drawn_surface_ == target && !redraw_ && overlays.empty() && !overlays_drawn_;
  if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
  const PixelTarget pixels{static_cast<std::uint32_t*>(target->pixels), target->pitch / 4, target->w, target->h};
  scaler_.draw(shown_, pixels, kept);
  for (const PlacedOverlay& o : overlays) blend_into(pixels, o.image, o.where.x, o.where.y);
  overlays_drawn_ = !overlays.empty();
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  drawn_surface_ = target;
  if (!direct) SDL_BlitSurface(staging_, nullptr, surface, nullptr);
  if (present_at) std::this_thread::sleep_until(*present_at);
  const PixelRect area = scaler_.picture_area();
  if (scaler_.surroundings_drawn() || !kept || area.width <= 0) {
    SDL_UpdateWindowSurface(window_);
  } else {
    const SDL_Rect rect{area.x, area.y, area.width, area.height};
    SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
  }
}

}  // namespace orb
