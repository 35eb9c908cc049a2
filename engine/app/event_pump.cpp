/*
 * Drains SDL's event queue once per call and sorts it two ways: pointer events go straight to the
 * SdlPointerSource in screen pixels, while quitting, keys, focus, pausing and resizing are
 * gathered into the returned WindowActions. Events are handled in queue order, so when opposite
 * ones arrive in one drain the later one stands: minimised then restored reports paused as false.
 * Nothing here acts on the runtime; the caller does that afterwards.
 */
#include "engine/app/event_pump.h"

#include <SDL.h>

#include "engine/app/sdl_pointer_source.h"
#include "engine/app/window.h"

namespace engine {

// Keeps plain pointers, so both objects must outlive the pump.
EventPump::EventPump(Window& window, SdlPointerSource& pointers) : window_(&window), pointers_(&pointers) {}

WindowActions EventPump::Pump() {
  WindowActions a;
  SDL_Event e;
  // Mouse positions come in points; the screen is in pixels (they differ on dense displays).
  const auto mouse = [this](int x, int y) {
    // For 1600 pixels over 800 points the scale is 2, so x = 100 becomes 200. A width of 0 points
    // falls back to a scale of 1 rather than dividing by zero.
    const float sx = window_->pointWidth() > 0 ? static_cast<float>(window_->pixelWidth()) /
                                                     static_cast<float>(window_->pointWidth())
                                               : 1.0f;
    const float sy = window_->pointHeight() > 0 ? static_cast<float>(window_->pixelHeight()) /
                                                      static_cast<float>(window_->pointHeight())
                                                : 1.0f;
    return Vector2(static_cast<float>(x) * sx, static_cast<float>(y) * sy);
  };
  // SDL gives finger positions as fractions of the window, so 0.25 across 1600 pixels becomes 400.
  const auto finger = [this](float x, float y) {
    return Vector2(x * static_cast<float>(window_->pixelWidth()),
                   y * static_cast<float>(window_->pixelHeight()));
  };
  while (SDL_PollEvent(&e) != 0) {
    switch (e.type) {
      case SDL_QUIT:
      case SDL_APP_TERMINATING:
        a.quit = true;
        break;
      case SDL_KEYDOWN:
        // A held key repeats, which would otherwise flip full screen over and over.
        if (e.key.repeat != 0) break;
        // The toggles flip rather than set, so two presses in one drain cancel out. Keys beyond
        // kMaxKeys are dropped.
        if (e.key.keysym.sym == SDLK_ESCAPE)
          a.quit = true;
        else if (e.key.keysym.sym == SDLK_F11)
          a.toggleFullscreen = !a.toggleFullscreen;
        else if (e.key.keysym.sym == SDLK_F3)
          a.toggleFrameTime = !a.toggleFrameTime;
        else if (a.keyCount < WindowActions::kMaxKeys)
          a.keys[static_cast<std::size_t>(a.keyCount++)] = e.key.keysym.sym;
        break;
      // Mouse events SDL makes up from touches are skipped: the touches themselves arrive.
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          pointers_->MouseDown(mouse(e.button.x, e.button.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          pointers_->MouseUp(mouse(e.button.x, e.button.y));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) pointers_->MouseMove(mouse(e.motion.x, e.motion.y));
        break;
      // Likewise touches made up from the mouse.
      case SDL_FINGERDOWN:
        if (e.tfinger.touchId != SDL_MOUSE_TOUCHID)
          pointers_->FingerDown(e.tfinger.fingerId, finger(e.tfinger.x, e.tfinger.y));
        break;
      case SDL_FINGERMOTION:
        if (e.tfinger.touchId != SDL_MOUSE_TOUCHID)
          pointers_->FingerMove(e.tfinger.fingerId, finger(e.tfinger.x, e.tfinger.y));
        break;
      case SDL_FINGERUP:
        if (e.tfinger.touchId != SDL_MOUSE_TOUCHID)
          pointers_->FingerUp(e.tfinger.fingerId, finger(e.tfinger.x, e.tfinger.y));
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        // A release made while the app is in the background may not arrive here, so pointers still
        // down are ended now; losing focus and minimising need the same.
        pointers_->LiftAll();
        a.paused = true;
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        a.paused = false;
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESIZED:
            window_->SyncSize();
            a.resized = true;
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            pointers_->LiftAll();
            a.focus = false;
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            a.focus = true;
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            pointers_->LiftAll();
            a.paused = true;
            break;
          case SDL_WINDOWEVENT_RESTORED:
            a.paused = false;
            break;
          case SDL_WINDOWEVENT_CLOSE:
            a.quit = true;
            break;
          default:
            break;
        }
        break;
      default:
        break;
    }
  }
  // focus and paused stay unset when no event touched them, which the caller tells apart from
  // false.
  return a;
}

}  // namespace engine
