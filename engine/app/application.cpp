/*
 * Opens the window if it can, then drives one attached runtime frame by frame. In a windowed frame
 * control passes from the event pump to the runtime's Tick or the frame step, then to the
 * screenshot, the frame-time read-out, the swap and the wait; headless, just the Tick or step
 * runs. A failed open leaves window_ null, and the other methods branch on that. Without a runtime
 * attached, Frame and Run do no work.
 */
#include "engine/app/application.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/app/event_pump.h"
#include "engine/app/frame_pacer.h"
#include "engine/app/sdl_pointer_source.h"
#include "engine/app/window.h"
#include "engine/core/log.h"
#include "engine/input/input_system.h"

namespace engine {

// Members are built in declaration order, so clock has to stay above pacer, whose constructor
// takes it.
struct Application::Loop {
  Loop(Window& window, SdlPointerSource& pointers)
      : pump(window, pointers), pacer(clock, [](double seconds) {
          std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        }) {}
  SteadySource clock;
  EventPump pump;
  FramePacer pacer;
};

Application::Application(ApplicationOptions options) : options_(std::move(options)) {
  if (options_.headless) return;
  std::string why;
  window_ = Window::Open(options_.window, why);
  if (!window_) {
    headlessReason_ = why;
    Log::Warning("No window: " + why + "; running headless");
    return;
  }
  pointers_ = std::make_unique<SdlPointerSource>();
  loop_ = std::make_unique<Loop>(*window_, *pointers_);
}

Application::~Application() {
  // Detach needs pointers_ alive to remove it from the input system. The pump in loop_ was built
  // on the window and the pointers, so it goes before both.
  Detach();
  loop_.reset();
  pointers_.reset();
  window_.reset();  // the GL context goes last: the renderer's objects live in it
}

RuntimeSettings Application::MakeRuntimeSettings(std::uint64_t seed) const {
  RuntimeSettings s;
  s.realClock = windowed();
  s.seed = seed;
  s.targetFrameRate = options_.targetFrameRate;
  return s;
}

void Application::Attach(Runtime& runtime, InputSystem* input) {
  Detach();
  runtime_ = &runtime;
  if (!windowed()) return;
  renderer_ = std::make_unique<GlRenderer>(runtime, options_.renderer);
  if (input != nullptr) {
    input->AddSource(pointers_.get());
    input_ = input;
  }
}

void Application::Detach() {
  if (input_ != nullptr && pointers_) input_->RemoveSource(pointers_.get());
  input_ = nullptr;
  renderer_.reset();
  runtime_ = nullptr;
}

void Application::SetFrameTimeShown(bool shown) {
  showFrameTime_ = shown;
  // Zero makes the next ApplyFrameTimeTitle write the title at once.
  titleCountdown_ = 0;
  if (!shown && window_) window_->SetTitle(options_.window.title);
}

void Application::ApplyFrameTimeTitle() {
  if (!showFrameTime_ || !window_) return;
  // The title too (a window manager shows it even where the read-out is hard to see); not every
  // frame: setting a title is a round trip to the display.
  if (titleCountdown_-- > 0) return;
  // The next 30 calls count this down to 0 and return early, so the title is written on one frame
  // in 31.
  titleCountdown_ = 30;
  char text[96] = {};
  std::snprintf(text, sizeof text, "%s - %.1f ms", options_.window.title.c_str(),
                static_cast<double>(frameMs_));
  window_->SetTitle(text);
}

bool Application::RequestScreenshot(std::string path) {
  if (!windowed()) return false;
  screenshotPath_ = std::move(path);
  screenshotWritten_ = false;
  return true;
}

bool Application::Frame() {
  if (runtime_ == nullptr) return !quit_;
  if (windowed()) {
    const WindowActions a = loop_->pump.Pump();
    if (a.quit) quit_ = true;
    if (quit_) return false;
    if (a.toggleFullscreen) window_->ToggleFullscreen();
    if (a.toggleFrameTime) SetFrameTimeShown(!showFrameTime_);
    if (keyListener_)
      for (int k = 0; k < a.keyCount; ++k) keyListener_(a.keys[static_cast<std::size_t>(k)]);
    if (a.focus) runtime_->SendApplicationFocus(*a.focus);
    if (a.paused) {
      runtime_->SendApplicationPause(*a.paused);
      loop_->pacer.Reset();
    }
    const double now = loop_->clock.Seconds();
    if (lastFrameStart_ >= 0.0) {
      const float ms = static_cast<float>((now - lastFrameStart_) * 1000.0);
      // The first interval is taken whole; later ones move the average a tenth of the way: at 16
      // ms, a 26 ms frame gives 17 ms.
      frameMs_ = frameMs_ > 0.0f ? frameMs_ + (ms - frameMs_) * 0.1f : ms;
    }
    lastFrameStart_ = now;
    ApplyFrameTimeTitle();
  }
  if (frameStep_)
    frameStep_();
  else
    runtime_->Tick();
  if (windowed()) {
    if (!screenshotPath_.empty()) {
      screenshotWritten_ = renderer_ && renderer_->Screenshot(screenshotPath_);
      // Cleared on failure too, so a request is tried once.
      screenshotPath_.clear();
    }
    // After the screenshot: the read-out is for the player, not the picture.
    if (showFrameTime_ && renderer_) renderer_->DrawFrameTime(frameMs_);
    window_->Swap();
    loop_->pacer.Wait(runtime_->time().targetFrameRate);
  }
  return !quit_;
}

int Application::Run(int maxFrames) {
  if (runtime_ == nullptr) return 0;  // nothing attached: nothing to run
  // Counts the runtime's frames, not turns of the loop: from frame 100 with maxFrames 5 it stops
  // at 105, and a frame cut short by quitting before its Tick adds nothing.
  const std::int64_t first = runtime_->time().frameCount;
  while (!quit_ && (maxFrames < 0 || runtime_->time().frameCount - first < maxFrames)) {
    if (!Frame()) break;
  }
  return static_cast<int>(runtime_->time().frameCount - first);
}

}  // namespace engine
