// The SDL2 window back end.
#include "vecfont/backends/window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "vecfont/services/cp437.h"
#include "vecfont/services/screen_image.h"
#include "vecfont/writers/png.h"

namespace vecfont {

namespace {

using Clock = std::chrono::steady_clock;

// The presented picture: every mode fills this 4:3 area.
constexpr int kLogicalWidth = 640, kLogicalHeight = 480;
// The pace of the drawing (backend.h), shared with the page's canvas.
constexpr auto kFrameTime = std::chrono::microseconds(kPaceFrameMicros);
constexpr auto kStatementTime = std::chrono::microseconds(kPaceStatementMicros);
constexpr auto kPaceSlack = std::chrono::microseconds(kPaceSlackMicros);
constexpr auto kMinSleep = std::chrono::microseconds(kPaceMinSleepMicros);

// BEEP: a square wave of 800 Hz for 0.15 s.
constexpr int kBeepRate = 22050, kBeepHertz = 800;
constexpr double kBeepSeconds = 0.15;
constexpr int16_t kBeepLevel = 4000;

constexpr uint8_t kNoCharacter = 0;

constexpr int kConnectAttempts = 3;
constexpr auto kConnectPause = std::chrono::milliseconds(200);

// SDL2 is loaded when the first window opens, not when the program starts: a run without a
// window pays nothing for it, and a machine without SDL2 still runs headless.
// clang-format off
#define VECFONT_SDL_FUNCTIONS(X) \
  X(SDL_CloseAudioDevice) X(SDL_CreateRenderer) X(SDL_CreateTexture) X(SDL_CreateWindow) \
  X(SDL_DestroyRenderer) X(SDL_DestroyTexture) X(SDL_DestroyWindow) \
  X(SDL_GetCurrentVideoDriver) X(SDL_GetDisplayBounds) X(SDL_GetDisplayUsableBounds) \
  X(SDL_GetError) X(SDL_GetQueuedAudioSize) X(SDL_GetWindowDisplayIndex) \
  X(SDL_GetWindowFlags) X(SDL_GetWindowPosition) X(SDL_GetWindowSize) X(SDL_GetWindowWMInfo) \
  X(SDL_InitSubSystem) X(SDL_LockTexture) X(SDL_OpenAudioDevice) X(SDL_PauseAudioDevice) \
  X(SDL_PollEvent) X(SDL_QueueAudio) X(SDL_Quit) X(SDL_RaiseWindow) X(SDL_RenderClear) \
  X(SDL_RenderCopy) X(SDL_RenderPresent) X(SDL_RenderSetIntegerScale) \
  X(SDL_RenderSetLogicalSize) X(SDL_SetHint) X(SDL_SetRenderDrawColor) \
  X(SDL_SetWindowBordered) X(SDL_SetWindowFullscreen) X(SDL_SetWindowPosition) \
  X(SDL_SetWindowSize) X(SDL_SetWindowTitle) X(SDL_StartTextInput) X(SDL_UnlockTexture) \
  X(SDL_WaitEventTimeout)
// clang-format on

struct SdlLibrary {
#define VECFONT_SDL_POINTER(name) decltype(&::name) name = nullptr;
  VECFONT_SDL_FUNCTIONS(VECFONT_SDL_POINTER)
#undef VECFONT_SDL_POINTER
};

// Set once, by the first window; the library stays loaded for the rest of the process.
const SdlLibrary* sdl = nullptr;

// Loads SDL2 and every function the window uses; throws std::runtime_error with the reason.
void loadSdl() {
  if (sdl) return;
  void* handle = nullptr;
  for (const char* name : {"libSDL2-2.0.so.0", "libSDL2.so"})
    if ((handle = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
  if (!handle) {
    const char* reason = dlerror();
    throw std::runtime_error(std::string("cannot open a window: SDL2 cannot be loaded (") +
                             (reason ? reason : "libSDL2-2.0.so.0") + ")");
  }
  static SdlLibrary library;
#define VECFONT_SDL_RESOLVE(name)                                           \
  library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
  if (!library.name)                                                        \
    throw std::runtime_error("cannot open a window: the SDL2 library lacks " #name);
  VECFONT_SDL_FUNCTIONS(VECFONT_SDL_RESOLVE)
#undef VECFONT_SDL_RESOLVE
  sdl = &library;
}

// Whether a window manager that offers full screen runs on the window's X display (it names
// itself on the root window, as window managers following the freedesktop.org conventions do).
// Without one a window made full screen keeps its size and place; then the window covers the
// screen by itself. Other video drivers handle full screen alone: true.
bool managerOffersFullscreen(SDL_Window* window) {
  const char* driver = sdl->SDL_GetCurrentVideoDriver();
  if (!driver || std::string_view(driver) != "x11") return true;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!sdl->SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  // SDL has loaded the X library already; this only finds it.
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
  if (!x11) return true;
  auto internAtom = reinterpret_cast<decltype(&::XInternAtom)>(dlsym(x11, "XInternAtom"));
  auto getProperty =
      reinterpret_cast<decltype(&::XGetWindowProperty)>(dlsym(x11, "XGetWindowProperty"));
  auto freeData = reinterpret_cast<decltype(&::XFree)>(dlsym(x11, "XFree"));
  auto rootWindow =
      reinterpret_cast<decltype(&::XDefaultRootWindow)>(dlsym(x11, "XDefaultRootWindow"));
  bool managed = true;
  if (internAtom && getProperty && freeData && rootWindow) {
    Display* display = info.info.x11.display;
    const Atom check = internAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    managed = false;
    if (check != 0) {
      Atom type = 0;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      if (getProperty(display, rootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                      &items, &after, &data) == Success &&
          data) {
        managed = type == XA_WINDOW && items == 1;
        freeData(data);
      }
    }
  }
  dlclose(x11);
  return managed;
}

bool isModifierOrLock(SDL_Keycode key) {
  switch (key) {
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK:
    case SDLK_MODE:
    case SDLK_APPLICATION: return true;
    default: return false;
  }
}

}  // namespace

struct WindowBackend::State {
  WindowOptions options;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int textureWidth = 0, textureHeight = 0;
  IndexedImage image;
  std::deque<uint8_t> keys;
  Clock::time_point lastPresent{};
  Clock::time_point paceDue{};
  bool exposed = false;
  bool closed = false;
  SDL_AudioDeviceID audio = 0;
  bool audioTried = false;
  int screenshots = 0;
  int waits = 0;
  // Full screen where no window manager makes it: the window itself, borderless, covers the
  // display; `restore` is where it was before.
  bool ownFullscreen = false;
  SDL_Rect restore{};

  void present(const Machine& machine);
  // Handles every pending event; a closed window is noted in `closed`.
  void pump(const Machine& machine);
  void handle(const SDL_Event& event, const Machine& machine);
  void handleKey(const SDL_KeyboardEvent& key, const Machine& machine);
  void screenshot(const Machine& machine);
  void toggleFullscreen();
  bool fullscreen() const;
  void setFullscreen(bool full);
};

WindowBackend::WindowBackend(WindowOptions options) : state_(std::make_unique<State>()) {
  state_->options = options;
#ifdef __linux__
  // Without a display server there is nothing to try (and the attempt prints complaints).
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
    throw std::runtime_error("cannot open a window: no display (DISPLAY is not set)");
#endif
  loadSdl();
#ifdef __linux__
  // Only X is there to try: keeps the other drivers from complaining when it fails.
  if (std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
    sdl->SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
#endif
  sdl->SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  sdl->SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // A busy X server may refuse a connection for a moment: a few tries, a fifth of a second apart.
  for (int attempt = 1; sdl->SDL_InitSubSystem(SDL_INIT_VIDEO) != 0; ++attempt) {
    std::string reason = sdl->SDL_GetError();
    sdl->SDL_Quit();
    if (attempt == kConnectAttempts) throw std::runtime_error("cannot open a window: " + reason);
    std::this_thread::sleep_for(kConnectPause);
  }
  // Drivers that draw into memory show nothing and would wait for keys nobody can type.
  const char* driver = sdl->SDL_GetCurrentVideoDriver();
  if (driver && (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy")) {
    sdl->SDL_Quit();
    throw std::runtime_error("cannot open a window: no display (video driver " +
                             std::string(driver) + ")");
  }
  int scale = options.scale;
  if (scale <= 0) {
    SDL_Rect usable;
    scale = 1;
    if (sdl->SDL_GetDisplayUsableBounds(0, &usable) == 0)
      scale = std::clamp(std::min(usable.w / kLogicalWidth, usable.h / kLogicalHeight), 1, 2);
  }
  // Full screen is entered once the window is there, the same way Alt+Enter enters it.
  State& s = *state_;
  s.window =
      sdl->SDL_CreateWindow("vecfont", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            kLogicalWidth * scale, kLogicalHeight * scale, SDL_WINDOW_RESIZABLE);
  if (s.window) {
    s.renderer = sdl->SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED);
    if (!s.renderer) s.renderer = sdl->SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!s.window || !s.renderer) {
    std::string reason = sdl->SDL_GetError();
    if (s.window) sdl->SDL_DestroyWindow(s.window);
    sdl->SDL_Quit();
    throw std::runtime_error("cannot open a window: " + reason);
  }
  sdl->SDL_RenderSetLogicalSize(s.renderer, kLogicalWidth, kLogicalHeight);
  sdl->SDL_RenderSetIntegerScale(s.renderer, SDL_TRUE);
  sdl->SDL_StartTextInput();
  if (options.fullscreen) s.setFullscreen(true);
  s.lastPresent = s.paceDue = Clock::now();
}

WindowBackend::~WindowBackend() {
  State& s = *state_;
  if (s.audio) sdl->SDL_CloseAudioDevice(s.audio);
  if (s.texture) sdl->SDL_DestroyTexture(s.texture);
  sdl->SDL_DestroyRenderer(s.renderer);
  sdl->SDL_DestroyWindow(s.window);
  sdl->SDL_Quit();
}

void WindowBackend::State::present(const Machine& machine) {
  renderScreen(machine, image);
  if (!texture || textureWidth != image.width || textureHeight != image.height) {
    if (texture) sdl->SDL_DestroyTexture(texture);
    texture = sdl->SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, image.width, image.height);
    textureWidth = image.width;
    textureHeight = image.height;
  }
  sdl->SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  sdl->SDL_RenderClear(renderer);
  void* pixels = nullptr;
  int pitch = 0;
  if (texture && sdl->SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
    uint32_t palette[256];
    for (int i = 0; i < 256; ++i) {
      const Rgb& c = image.palette[i];
      palette[i] = 0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
    }
    for (int y = 0; y < image.height; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
      const uint8_t* source = &image.pixels[static_cast<size_t>(y) * image.width];
      for (int x = 0; x < image.width; ++x) row[x] = palette[source[x]];
    }
    sdl->SDL_UnlockTexture(texture);
    sdl->SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  }
  sdl->SDL_RenderPresent(renderer);
  lastPresent = Clock::now();
  exposed = false;
}

void WindowBackend::State::pump(const Machine& machine) {
  SDL_Event event;
  while (sdl->SDL_PollEvent(&event)) handle(event, machine);
}

void WindowBackend::State::handle(const SDL_Event& event, const Machine& machine) {
  switch (event.type) {
    case SDL_QUIT: closed = true; break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) closed = true;
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        exposed = true;
      break;
    case SDL_KEYDOWN: handleKey(event.key, machine); break;
    case SDL_TEXTINPUT: {
      // One event normally carries one character; one CP437 lacks becomes '?'.
      if (std::optional<std::string> bytes = utf8ToCp437(event.text.text))
        keys.insert(keys.end(), bytes->begin(), bytes->end());
      else
        keys.push_back('?');
      break;
    }
    default: break;
  }
}

// Keys that type a character arrive as SDL_TEXTINPUT; this handles the rest.
void WindowBackend::State::handleKey(const SDL_KeyboardEvent& key, const Machine& machine) {
  const SDL_Keycode code = key.keysym.sym;
  const Uint16 mod = key.keysym.mod;
  if ((code == SDLK_RETURN || code == SDLK_KP_ENTER) && (mod & KMOD_ALT)) {
    if (!key.repeat) toggleFullscreen();
    return;
  }
  if (code == SDLK_F12) {
    if (!key.repeat) screenshot(machine);
    return;
  }
  switch (code) {
    case SDLK_ESCAPE: keys.push_back(27); return;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: keys.push_back(13); return;
    case SDLK_BACKSPACE: keys.push_back(8); return;
    case SDLK_TAB: keys.push_back(9); return;
    case SDLK_DELETE: keys.push_back(kNoCharacter); return;
    default: break;
  }
  if ((mod & KMOD_CTRL) && !(mod & KMOD_ALT) && code >= SDLK_a && code <= SDLK_z) {
    keys.push_back(static_cast<uint8_t>(code - SDLK_a + 1));  // Ctrl+A is 1 ... Ctrl+Z 26
    return;
  }
  // Arrows, function keys, Home, End ...: no character, so a code other than Escape.
  if ((code & SDLK_SCANCODE_MASK) && !isModifierOrLock(code) && !(mod & KMOD_ALT)) {
    const bool keypadText = code >= SDLK_KP_DIVIDE && code <= SDLK_KP_PERIOD && (mod & KMOD_NUM) &&
                            code != SDLK_KP_ENTER;
    if (!keypadText) keys.push_back(kNoCharacter);
  }
}

// F12: the screen at the mode's own resolution as vecfont-NN.png, the first free number.
void WindowBackend::State::screenshot(const Machine& machine) {
  std::filesystem::path path;
  std::error_code error;
  do {
    char name[32];
    std::snprintf(name, sizeof name, "vecfont-%02d.png", ++screenshots);
    path = name;
  } while (std::filesystem::exists(path, error) && screenshots < 9999);
  std::string problem = writeScreenPng(machine, path);
  if (problem.empty())
    std::fprintf(stderr, "saved %s\n", path.string().c_str());
  else
    std::fprintf(stderr, "screen not saved: %s\n", problem.c_str());
}

bool WindowBackend::State::fullscreen() const {
  return ownFullscreen || (sdl->SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN);
}

void WindowBackend::State::toggleFullscreen() {
  setFullscreen(!fullscreen());
}

void WindowBackend::State::setFullscreen(bool full) {
  if (full == fullscreen()) return;
  if (!full && ownFullscreen) {
    ownFullscreen = false;
    sdl->SDL_SetWindowBordered(window, SDL_TRUE);
    sdl->SDL_SetWindowSize(window, restore.w, restore.h);
    sdl->SDL_SetWindowPosition(window, restore.x, restore.y);
  } else if (!full) {
    sdl->SDL_SetWindowFullscreen(window, 0);
  } else if (managerOffersFullscreen(window)) {
    sdl->SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    SDL_Rect bounds;
    const int display = std::max(sdl->SDL_GetWindowDisplayIndex(window), 0);
    if (sdl->SDL_GetDisplayBounds(display, &bounds) != 0) return;
    sdl->SDL_GetWindowPosition(window, &restore.x, &restore.y);
    sdl->SDL_GetWindowSize(window, &restore.w, &restore.h);
    ownFullscreen = true;
    sdl->SDL_SetWindowBordered(window, SDL_FALSE);
    sdl->SDL_SetWindowPosition(window, bounds.x, bounds.y);
    sdl->SDL_SetWindowSize(window, bounds.w, bounds.h);
    sdl->SDL_RaiseWindow(window);
  }
  exposed = true;
}

uint8_t WindowBackend::readKey(const Machine& machine) {
  State& s = *state_;
  s.pump(machine);
  if (s.closed) throw ProgramEnd(0);
  s.present(machine);
  // The title tells a viewer (and a test driving the window) that the program waits.
  char title[64];
  std::snprintf(title, sizeof title, "vecfont - key wait %d", ++s.waits);
  sdl->SDL_SetWindowTitle(s.window, title);
  while (s.keys.empty()) {
    SDL_Event event;
    if (sdl->SDL_WaitEventTimeout(&event, 100)) {
      s.handle(event, machine);
      s.pump(machine);
    }
    if (s.closed) throw ProgramEnd(0);
    if (s.exposed) s.present(machine);
  }
  const uint8_t key = s.keys.front();
  s.keys.pop_front();
  sdl->SDL_SetWindowTitle(s.window, "vecfont");
  s.paceDue = Clock::now();
  return key;
}

void WindowBackend::drawn(const Machine& machine) {
  State& s = *state_;
  Clock::time_point now = Clock::now();
  if (s.options.paced) {
    s.paceDue = std::max(s.paceDue + kStatementTime, now - kPaceSlack);
    while (s.paceDue - now >= kMinSleep) {
      if (now - s.lastPresent >= kFrameTime) {
        s.pump(machine);
        if (s.closed) throw ProgramEnd(0);
        s.present(machine);
      }
      std::this_thread::sleep_for(std::min<Clock::duration>(s.paceDue - now, kFrameTime));
      now = Clock::now();
    }
  }
  if (now - s.lastPresent >= kFrameTime) {
    s.pump(machine);
    if (s.closed) throw ProgramEnd(0);
    s.present(machine);
  }
}

void WindowBackend::beep() {
  State& s = *state_;
  if (!s.audioTried) {
    s.audioTried = true;
    if (sdl->SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      SDL_AudioSpec want{};
      want.freq = kBeepRate;
      want.format = AUDIO_S16SYS;
      want.channels = 1;
      want.samples = 512;
      s.audio = sdl->SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
      if (s.audio) sdl->SDL_PauseAudioDevice(s.audio, 0);
    }
  }
  if (!s.audio) return;
  // Beeps in quick succession queue up; more than a second of them is dropped.
  if (sdl->SDL_GetQueuedAudioSize(s.audio) > static_cast<Uint32>(kBeepRate * 2)) return;
  const int samples = static_cast<int>(kBeepRate * kBeepSeconds);
  const int halfPeriod = kBeepRate / (2 * kBeepHertz);
  std::vector<int16_t> wave(static_cast<size_t>(samples));
  for (int i = 0; i < samples; ++i)
    wave[static_cast<size_t>(i)] = (i / halfPeriod) % 2 ? -kBeepLevel : kBeepLevel;
  sdl->SDL_QueueAudio(s.audio, wave.data(), static_cast<Uint32>(wave.size() * sizeof(int16_t)));
}

void WindowBackend::hold(const Machine& machine) {
  State& s = *state_;
  s.keys.clear();
  s.pump(machine);
  if (s.closed) return;
  sdl->SDL_SetWindowTitle(s.window, "vecfont - ended: press a key to close");
  s.present(machine);
  while (s.keys.empty() && !s.closed) {
    SDL_Event event;
    if (sdl->SDL_WaitEventTimeout(&event, 100)) {
      s.handle(event, machine);
      s.pump(machine);
    }
    if (s.exposed && !s.closed) s.present(machine);
  }
}

}  // namespace vecfont
