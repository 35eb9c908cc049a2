#pragma once
// EventPump: takes the window's waiting SDL events once per frame. Pointer events go to the
// pointer source (mouse in points scaled to pixels, touch from the 0..1 window fractions SDL
// gives); the keys and window events the frame loop acts on come back as WindowActions:
// Escape or closing the window quits, F11 toggles full screen, F3 toggles the frame-time read-out;
// any other key pressed is passed on for the game to act on. A resize sets Screen to the new size
// at once. Losing focus lifts every pointer.
#include <array>
#include <cstdint>
#include <optional>

namespace engine {

class Window;
class SdlPointerSource;

/// A key as SDL names it: a character key is its character in lower case ('n'), others SDL's codes.
using KeyCode = std::int32_t;

/// What the frame loop should do after a pump.
struct WindowActions {
  static constexpr int kMaxKeys = 8;
  /// Other keys pressed this pump (held-key repeats left out), in order; the first kMaxKeys.
  std::array<KeyCode, kMaxKeys> keys{};
  int keyCount = 0;
  bool quit = false;
  bool toggleFullscreen = false;
  bool toggleFrameTime = false;
  bool resized = false;
  std::optional<bool> focus;   ///< gained (true) or lost (false) this pump
  std::optional<bool> paused;  ///< sent to the background / minimised (true) or back (false)
};

class EventPump {
 public:
  /// Both must outlive the pump.
  EventPump(Window& window, SdlPointerSource& pointers);

  /// Handles every waiting event.
  WindowActions Pump();

 private:
  Window* window_;
  SdlPointerSource* pointers_;
};

}  // namespace engine
