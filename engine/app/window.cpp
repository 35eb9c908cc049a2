/*
 * Opens an SDL window with a GL context and passes its size on to Screen. Open checks the options
 * and the environment, starts SDL's video part, then tries one kind of context after the other.
 * From the moment Impl exists it owns what was acquired, so an early return releases it all. The
 * size getters give what SyncSize last read, while full screen, refresh rate and driver are asked
 * of SDL at each call.
 */
#include "engine/app/window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#include <link.h>
#endif

#include "engine/input/screen.h"

namespace engine {

namespace {

// A variable that is set but empty counts as unset.
bool EnvSet(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && v[0] != '\0';
}

// Keeps the GL libraries SDL loaded for the context (the EGL/GLX and GL dispatch libraries and
// Mesa's *_dri.so driver) in the process for good: a window opened later does not load them again,
// and what they keep until exit stays reachable instead of showing as leaks of unloaded code.
void PinGlLibraries() {
#if defined(__linux__) && !defined(__ANDROID__)
  // Walks the shared objects loaded in the process; returning 0 from the callback keeps the walk
  // going.
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void*) {
        const std::string_view path = info->dlpi_name != nullptr ? info->dlpi_name : "";
        // Without a slash the search gives npos, and npos + 1 wraps to 0, so the whole path is
        // taken as the file name.
        const std::string_view file = path.substr(path.find_last_of('/') + 1);
        const bool gl = (path.find("/dri/") != std::string_view::npos && file.ends_with("_dri.so")) ||
                        file.starts_with("libEGL") || file.starts_with("libGLES") ||
                        file.starts_with("libGLX") || file.starts_with("libGL.so") ||
                        file.starts_with("libGLdispatch") || file.starts_with("libglapi");
        // RTLD_NOLOAD opens only what is already loaded, and RTLD_NODELETE marks it to stay when
        // its handles are closed.
        if (gl) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
#endif
}

// One context request: SDL's profile mask and the version to ask for.
struct Attempt {
  int profile;
  int major;
  int minor;
};

}  // namespace

// Owns the window, the context and one use of SDL's video subsystem. Create it only after
// SDL_InitSubSystem succeeded, because the destructor gives that use back whether or not a window
// was made.
struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool vsync = false;
  bool desktop = false;
  int pixelW = 0, pixelH = 0, pointW = 0, pointH = 0;

  ~Impl() {
    // The context goes before the window it was made for, and both go before the video subsystem.
    if (context != nullptr) SDL_GL_DeleteContext(context);
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The last user of SDL frees it all (nothing of it should outlive the window).
    if (SDL_WasInit(0) == 0) SDL_Quit();
  }
};

bool Window::DisplayAvailable(std::string& whyNot) {
#if defined(__linux__) && !defined(__ANDROID__)
  // One of the three is enough. Nothing is contacted here, so Open can still fail later.
  if (EnvSet("SDL_VIDEODRIVER") || EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY")) return true;
  whyNot =
      "no display (DISPLAY and WAYLAND_DISPLAY are unset) and no video driver chosen with SDL_VIDEODRIVER";
  return false;
#else
  (void)whyNot;
  return true;
#endif
}

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& whyNot) {
  if (const std::string bad = options.Check(); !bad.empty()) {
    whyNot = "bad window options: " + bad;
    return nullptr;
  }
  if (!DisplayAvailable(whyNot)) return nullptr;
  // Mouse and touch stay apart: the pointer source turns each into pointers itself.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    whyNot = std::string("no video: ") + SDL_GetError();
    // No Impl exists yet to clean up. SDL_WasInit(0) gives the mask of running subsystems, so SDL
    // is shut down only when nothing else uses it.
    if (SDL_WasInit(0) == 0) SDL_Quit();
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool chosen = EnvSet("SDL_VIDEODRIVER");
  // These drivers are refused only when SDL fell back to them itself; one named in SDL_VIDEODRIVER
  // goes on and depends on getting a context. The driver's name is copied into whyNot before the
  // return destroys impl and stops the video subsystem.
  if (!chosen && driver != nullptr &&
      (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    whyNot = std::string("no display (SDL found only its '") + driver + "' video driver)";
    return nullptr;
  }

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  const Attempt attempts[] = {{SDL_GL_CONTEXT_PROFILE_ES, 3, 0}, {SDL_GL_CONTEXT_PROFILE_CORE, 3, 3}};
  std::string failure;
  for (const Attempt& a : attempts) {
    // Attributes must be set before the window is made.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    options.width, options.height, flags);
    // A window that cannot be made ends the search; the next profile is tried only after a context
    // failure.
    if (impl->window == nullptr) {
      failure = std::string("cannot open a window: ") + SDL_GetError();
      break;
    }
    impl->context = SDL_GL_CreateContext(impl->window);
    if (impl->context != nullptr) {
      impl->desktop = a.profile != SDL_GL_CONTEXT_PROFILE_ES;
      break;
    }
    failure = std::string("no OpenGL ES 3.0 or OpenGL 3.3 context: ") + SDL_GetError();
    // The window was made with this attempt's attributes, so the next attempt needs a new one.
    // Clearing the pointer keeps Impl from destroying it a second time if no other window follows.
    SDL_DestroyWindow(impl->window);
    impl->window = nullptr;
  }
  // Only the last failure is reported: when both profiles fail, the message from the first is
  // overwritten.
  if (impl->context == nullptr) {
    whyNot = failure;
    return nullptr;
  }
  SDL_GL_MakeCurrent(impl->window, impl->context);
  // Runs after the context is made, since the libraries to keep are loaded by then.
  PinGlLibraries();
  // The swap interval belongs to the current context, so this must follow SDL_GL_MakeCurrent. A
  // refusal does not fail Open; it leaves vsync false.
  impl->vsync = options.vsync && SDL_GL_SetSwapInterval(1) == 0;
  if (!options.vsync) SDL_GL_SetSwapInterval(0);
  // The constructor is private, so std::make_unique could not call it.
  std::unique_ptr<Window> w(new Window(std::move(impl)));
  w->SyncSize();
  // Takes the diagonal DPI. When SDL cannot tell, Screen keeps the value it had.
  float dpi = 0.0f;
  if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(w->impl_->window), &dpi, nullptr, nullptr) == 0)
    Screen::SetDpi(dpi);
  return w;
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
Window::~Window() = default;

int Window::pixelWidth() const {
  return impl_->pixelW;
}
int Window::pixelHeight() const {
  return impl_->pixelH;
}
int Window::pointWidth() const {
  return impl_->pointW;
}
int Window::pointHeight() const {
  return impl_->pointH;
}

void Window::SyncSize() {
  SDL_GetWindowSize(impl_->window, &impl_->pointW, &impl_->pointH);
  SDL_GL_GetDrawableSize(impl_->window, &impl_->pixelW, &impl_->pixelH);
  // Without a usable drawable size, one point is taken as one pixel.
  if (impl_->pixelW <= 0 || impl_->pixelH <= 0) {
    impl_->pixelW = impl_->pointW;
    impl_->pixelH = impl_->pointH;
  }
  // Screen gets pixels, not points: a 540 x 960 window at double density sets 1080 x 1920.
  Screen::SetResolution(impl_->pixelW, impl_->pixelH);
}

bool Window::fullscreen() const {
  // SDL_WINDOW_FULLSCREEN_DESKTOP includes this bit, so the test holds for the mode SetFullscreen
  // uses.
  return (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void Window::SetFullscreen(bool on) {
  SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  // Updates the sizes and Screen at once, without waiting for a resize event.
  SyncSize();
}

bool Window::vsync() const {
  return impl_->vsync;
}

int Window::refreshRate() const {
  SDL_DisplayMode mode;
  // A failed query and an unspecified rate both come back as 0.
  if (SDL_GetWindowDisplayMode(impl_->window, &mode) != 0) return 0;
  return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}

bool Window::desktopGl() const {
  return impl_->desktop;
}

std::string Window::videoDriver() const {
  const char* d = SDL_GetCurrentVideoDriver();
  // SDL gives null when no video driver is running, and a std::string must not be built from null.
  return d != nullptr ? d : "";
}

void Window::SetTitle(const std::string& title) {
  SDL_SetWindowTitle(impl_->window, title.c_str());
}

void Window::Swap() {
  SDL_GL_SwapWindow(impl_->window);
}

}  // namespace engine
