#pragma once
// Application: the window, its events and the frame loop on the real clock around one runtime.
//
//   engine::Application app(options);                 // opens the window, or says why not
//   engine::Runtime runtime(app.MakeRuntimeSettings());
//   engine::InputSystem input(runtime);
//   app.Attach(runtime, &input);                      // renderer and pointer input when windowed
//   ... load the first scene ...
//   app.Run();                                        // until Escape or the window closes
//   app.Detach();                                     // before the runtime goes
//
// Windowed, a frame is: the waiting events (pointers to the input system, Escape quits, F11
// toggles full screen, F3 toggles the frame-time read-out, other keys to the key listener), the
// runtime's Tick on the real clock
// (drawing in its Render step; physics keeps its fixed step however fast frames come), a requested
// screenshot, the swap (vsync where the display gives it), then a wait that caps frames at the
// target frame rate when the swap did not wait. When no window can be opened the application says
// so in one log line and runs headless: the virtual clock, no SDL and no GL touched at all.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/app/event_pump.h"
#include "engine/app/window_options.h"
#include "engine/core/runtime.h"
#include "engine/render/gl_renderer.h"

namespace engine {

class InputSystem;
class SdlPointerSource;
class Window;

struct ApplicationOptions {
  WindowOptions window;
  bool headless = false;     ///< never open a window
  int targetFrameRate = 60;  ///< frames per second at most (and the virtual clock's step headless)
  GlRendererSettings renderer;
};

class Application {
 public:
  explicit Application(ApplicationOptions options = {});
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  /// A window is open (and drawing once attached).
  bool windowed() const { return window_ != nullptr; }
  /// Why the run is headless ("" when windowed or asked to be headless).
  const std::string& headlessReason() const { return headlessReason_; }
  /// Settings for the runtime to attach: the real clock when windowed, the virtual one headless.
  RuntimeSettings MakeRuntimeSettings(std::uint64_t seed = 1) const;

  /// Hooks up `runtime` (and `input`, which gets the window's pointers). Windowed, the renderer is
  /// made here. Both must outlive the attachment.
  void Attach(Runtime& runtime, InputSystem* input = nullptr);
  /// Unhooks (the renderer goes); call before the runtime or input system is destroyed.
  void Detach();

  /// One frame (see the top). False once quit was asked.
  bool Frame();
  /// Frames until quit, or `maxFrames` of them when >= 0. Returns the number run.
  int Run(int maxFrames = -1);
  void RequestQuit() { quit_ = true; }
  bool quitRequested() const { return quit_; }

  /// Writes the next drawn frame to `path` as a PNG (taken before the swap). False headless.
  bool RequestScreenshot(std::string path);
  /// Whether the last requested screenshot was written.
  bool lastScreenshotWritten() const { return screenshotWritten_; }

  /// What a frame runs in place of the runtime's own Tick (a session that wraps the Tick with its
  /// own bookkeeping); it must tick the attached runtime once. Empty: the runtime's Tick.
  using FrameStep = std::function<void()>;
  void SetFrameStep(FrameStep step) { frameStep_ = std::move(step); }

  /// Called with each key pressed (other than Escape, F11 and F3), before the frame's Tick, so
  /// what it does is seen by that frame. Empty: keys are ignored.
  using KeyListener = std::function<void(KeyCode key)>;
  void SetKeyListener(KeyListener listener) { keyListener_ = std::move(listener); }

  /// Shows or hides the frame-time read-out (what F3 does).
  void SetFrameTimeShown(bool shown);
  bool frameTimeShown() const { return showFrameTime_; }
  /// Time between frame starts, smoothed, milliseconds (0 before two frames ran).
  float frameMilliseconds() const { return frameMs_; }

  Window* window() const { return window_.get(); }
  /// The renderer while attached and windowed, else nullptr.
  GlRenderer* renderer() const { return renderer_.get(); }
  /// The window's pointer source (nullptr headless).
  SdlPointerSource* pointerSource() const { return pointers_.get(); }

 private:
  struct Loop;
  void ApplyFrameTimeTitle();

  ApplicationOptions options_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<SdlPointerSource> pointers_;
  std::unique_ptr<Loop> loop_;
  std::unique_ptr<GlRenderer> renderer_;
  Runtime* runtime_ = nullptr;
  InputSystem* input_ = nullptr;
  std::string headlessReason_;
  std::string screenshotPath_;
  KeyListener keyListener_;
  FrameStep frameStep_;
  bool screenshotWritten_ = false;
  bool quit_ = false;
  bool showFrameTime_ = false;
  float frameMs_ = 0.0f;
  double lastFrameStart_ = -1.0;
  int titleCountdown_ = 0;
};

}  // namespace engine
