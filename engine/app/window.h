#pragma once
// Window: the game's window on SDL2 with an OpenGL ES 3.0 context (a desktop GL 3.3 context when
// the system has no ES one), current on the calling thread while the window lives. The screen
// size (engine::Screen) follows the window's drawable size in pixels.
//
// Opening needs a display: with neither DISPLAY nor WAYLAND_DISPLAY set and no driver chosen
// through SDL_VIDEODRIVER, Open refuses before touching SDL (SDL would otherwise draw off screen,
// to nowhere). SDL_VIDEODRIVER=offscreen draws real pictures with no display at all (tests,
// screenshots); the dummy driver has no GL and is refused. One window at a time.
#include <memory>
#include <string>

#include "engine/app/window_options.h"
#include "engine/core/math_types.h"

namespace engine {

class Window {
 public:
  /// Opens the window and its GL context; nullptr with `whyNot` set (one line) when it cannot.
  static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& whyNot);
  /// Whether a window could be opened at all, judged from the environment alone (no SDL call):
  /// false with `whyNot` when there is no display and no video driver chosen.
  static bool DisplayAvailable(std::string& whyNot);

  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Drawable size in pixels (what Screen reports).
  int pixelWidth() const;
  int pixelHeight() const;
  /// Size in screen points (mouse coordinates); differs from pixels on high-density displays.
  int pointWidth() const;
  int pointHeight() const;
  /// Reads the size again after a change and sets Screen to it.
  void SyncSize();

  bool fullscreen() const;
  /// Full screen at the desktop's size, or back to the window.
  void SetFullscreen(bool on);
  void ToggleFullscreen() { SetFullscreen(!fullscreen()); }
  /// The swap was asked to wait for the display and accepted (it may still not wait: off screen).
  bool vsync() const;
  /// The display's refresh rate in Hz, 0 when unknown.
  int refreshRate() const;
  /// True for a desktop GL context, false for OpenGL ES.
  bool desktopGl() const;
  /// SDL's video driver ("x11", "wayland", "offscreen", ...).
  std::string videoDriver() const;
  void SetTitle(const std::string& title);
  /// Shows the drawn frame.
  void Swap();

 private:
  struct Impl;
  explicit Window(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
