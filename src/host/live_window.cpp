#include "host/live_window.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <future>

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
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (!open_surface(size, flags, false, error)) return false;
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  if (frame_on_cpu_ && !(info.flags & SDL_RENDERER_SOFTWARE)) {
    // A GL rasteriser on the CPU only adds its threads' overhead to a 1:1
    // copy: a plain window with SDL's software renderer copies directly.
    destroy_surface();
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!open_surface(size, flags, true, error)) return false;
  }
  if (settings.fullscreen && on_x11_without_window_manager(window_)) {
    SDL_SetWindowFullscreen(window_, 0);
    toggle_fullscreen();
  }
  wake_event_ = SDL_RegisterEvents(1);
  if (wake_event_ == Uint32(-1)) {
    error = "no SDL user event left";
    return false;
  }
  SDL_StopTextInput();
  SDL_ShowCursor(settings.fullscreen ? SDL_DISABLE : SDL_ENABLE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
  return true;
}

bool LiveWindow::open_surface(SDL_Point size, Uint32 flags, bool software, std::string& error) {
  window_ = SDL_CreateWindow("orb", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y,
                             flags);
  window_w_ = size.x;
  window_h_ = size.y;
  if (!window_) {
    error = SDL_GetError();
    return false;
  }
  if (software) {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  } else {
    renderer_ = SDL_CreateRenderer(window_, -1,
                                   SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC |
                                       SDL_RENDERER_TARGETTEXTURE);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_TARGETTEXTURE);
  }
  if (!renderer_) {
    error = SDL_GetError();
    return false;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.max_texture_width > 0) {
    max_texture_w_ = info.max_texture_width;
    max_texture_h_ = info.max_texture_height;
  }
  frame_on_cpu_ = software || renderer_is_software(info);
  return true;
}

void LiveWindow::destroy_surface() {
  if (bar_texture_) SDL_DestroyTexture(bar_texture_);
  if (help_texture_) SDL_DestroyTexture(help_texture_);
  bar_texture_ = help_texture_ = nullptr;
  bar_size_ = help_size_ = {0, 0};
  if (framed_) SDL_DestroyTexture(framed_);
  if (enlarged_) SDL_DestroyTexture(enlarged_);
  if (native_) SDL_DestroyTexture(native_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  framed_ = enlarged_ = native_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

void LiveWindow::destroy() {
  destroy_surface();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void LiveWindow::run(WindowSettings) {
  while (!stop_) {
    SDL_Event event;
    // Sleeps until an event or a new picture (which comes as an event); a
    // fading bar is drawn anew about 30 times a second.
    const bool moving = overlays_moving();
    if (moving) redraw_ = true;
    if (SDL_WaitEventTimeout(&event, moving ? 33 : 250)) {
      handle(event);
      while (SDL_PollEvent(&event)) handle(event);
    }
    if (stop_) break;
    if (take_picture() || redraw_) {
      redraw_ = false;
      draw();  // with vsync, waits for the monitor's next refresh
    }
  }
}

void LiveWindow::wake() {
  if (wake_pending_.exchange(true)) return;
  SDL_Event event{};
  event.type = wake_event_;
  if (SDL_PushEvent(&event) != 1) wake_pending_ = false;
}

void LiveWindow::show(Picture& picture, const ShowFacts& show) {
  {
    std::lock_guard lock(picture_mutex_);
    pending_show_ = show;
    std::swap(pending_, picture);
    pending_fresh_ = true;
  }
  wake();
}

void LiveWindow::show_nothing() {
  {
    std::lock_guard lock(picture_mutex_);
    pending_ = Picture{};
    pending_show_ = ShowFacts{};
    pending_fresh_ = true;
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

bool LiveWindow::take_picture() {
  std::lock_guard lock(picture_mutex_);
  if (!pending_fresh_) return false;
  pending_fresh_ = false;
  // A still picture (the title page waiting, a pause in a scene) is not
  // drawn again: the window costs nothing while nothing moves.
  const bool same = pending_.width == shown_.width && pending_.height == shown_.height &&
                    pending_.border == shown_.border && pending_.shift_right == shown_.shift_right &&
                    pending_.pixels == shown_.pixels;
  std::swap(shown_, pending_);
  shown_show_ = pending_show_;
  return !same;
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
  return pending_fresh_ ? pending_show_ : shown_show_;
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
void LiveWindow::draw_overlays(int out_w, int out_h) {
  if (!driver_) return;
  const bool paused = driver_->paused();
  was_paused_ = paused;
  const int scale = overlay_scale(out_h);
  const auto now = std::chrono::steady_clock::now();
  if (now < bar_until_ || (paused && shown_show_.clock_running)) {
    const double left = std::chrono::duration<double>(bar_until_ - now).count();
    const double opacity = paused ? 1.0 : std::min(1.0, left / std::chrono::duration<double>(kBarFades).count());
    const OverlayImage bar = draw_bar(map_, shown_show_, paused, out_w, scale, opacity);
    blend(bar_texture_, bar_size_, bar, SDL_Rect{0, out_h - bar.height, bar.width, bar.height});
  }
  if (help_shown_) {
    const OverlayImage help = draw_help(help_, scale);
    blend(help_texture_, help_size_, help,
          SDL_Rect{(out_w - help.width) / 2, (out_h - help.height) / 2, help.width, help.height});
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
  const bool full = by_hand || (flags & SDL_WINDOW_FULLSCREEN_DESKTOP);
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
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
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

void LiveWindow::draw() {
  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (shown_.width <= 0 || shown_.height <= 0 || out_w <= 0 || out_h <= 0) {
    draw_overlays(out_w, out_h);
    SDL_RenderPresent(renderer_);
    return;
  }
  if (frame_on_cpu_) {
    draw_framed_on_cpu(out_w, out_h);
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

void LiveWindow::draw_framed_on_cpu(int out_w, int out_h) {
  present_frame(shown_, out_w, out_h, framed_image_);
  if (!framed_ || framed_w_ != out_w || framed_h_ != out_h) {
    if (framed_) SDL_DestroyTexture(framed_);
    framed_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, out_w, out_h);
    framed_w_ = out_w;
    framed_h_ = out_h;
  }
  if (framed_) {
    SDL_UpdateTexture(framed_, nullptr, framed_image_.pixels.data(), out_w * 4);
    SDL_RenderCopy(renderer_, framed_, nullptr, nullptr);
  }
  draw_overlays(out_w, out_h);
  SDL_RenderPresent(renderer_);
}

}  // namespace orb
