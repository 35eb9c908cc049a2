#pragma once
// Routines: C++20 coroutines on the main thread. A routine awaits game-time or real-time
// milliseconds, frames, the end of the frame, a condition, or another routine. Each belongs to a
// component (Component::StartRoutine) and ends with its object's deactivation or destruction, on
// StopRoutine, or when its cancellation token is cancelled.
//
//   engine::Routine Blink(Light* l) {
//     while (true) { l->Toggle(); co_await engine::WaitMs(500); }
//   }
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

/// Identifies a started routine; stale handles are ignored.
struct RoutineHandle {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  explicit operator bool() const { return generation != 0; }
};

/// Cancellation: routines started with a source's token end when the source is cancelled.
struct CancellationToken {
  std::uint64_t id = 0;
};

class CancellationSource {
 public:
  CancellationSource();
  CancellationToken Token() const { return {id_}; }
  /// Ends every routine started with this source's token; later starts with it end at once.
  void Cancel();
  bool IsCancellationRequested() const { return cancelled_; }

 private:
  std::uint64_t id_;
  bool cancelled_ = false;
};

/// What a suspended routine waits for.
struct RoutineWait {
  enum class Kind : std::uint8_t { NextFrame, GameTime, RealTime, Frames, EndOfFrame, Condition };
  Kind kind = Kind::NextFrame;
  double until = 0.0;      // GameTime / RealTime: resume when the clock reaches it
  std::int64_t frame = 0;  // Frames / NextFrame: resume in this frame's routine phase
  bool (*predicate)(void*) = nullptr;
  void* predicateContext = nullptr;
};

/// Memory for routine frames: freed frames are kept by size and handed out again, so a routine
/// started during a race (a reset's delay, a buff's timer) reuses the frame of one that ended.
void* AllocateRoutineFrame(std::size_t size);
void FreeRoutineFrame(void* frame, std::size_t size) noexcept;

/// Shared by a routine and the routines it awaits: the innermost suspended frame and its wait.
struct RoutineState {
  RoutineWait wait;
  std::coroutine_handle<> current;
};

class [[nodiscard]] Routine {
 public:
  struct promise_type {
    RoutineState* state = nullptr;
    std::coroutine_handle<> continuation;
    std::exception_ptr error;

    static void* operator new(std::size_t size) { return AllocateRoutineFrame(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { FreeRoutineFrame(frame, size); }

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    auto final_suspend() noexcept {
      struct Final {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
          promise_type& p = h.promise();
          if (p.continuation) {
            if (p.state != nullptr) p.state->current = p.continuation;
            return p.continuation;
          }
          return std::noop_coroutine();
        }
        void await_resume() noexcept {}
      };
      return Final{};
    }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Destroy(); }

  bool Valid() const { return static_cast<bool>(handle_); }
  bool Done() const { return !handle_ || handle_.done(); }
  Handle GetHandle() const { return handle_; }

  // Awaiting a routine runs it inside the caller; the caller resumes when it finishes.
  bool await_ready() const noexcept { return Done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept {
    promise_type& p = handle_.promise();
    p.continuation = parent;
    p.state = parent.promise().state;
    if (p.state != nullptr) p.state->current = handle_;
    return handle_;
  }
  void await_resume() {
    if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
  }

 private:
  void Destroy() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

namespace detail {
/// Records a wait in the routine's shared state; used by every awaitable below.
void Suspend(Routine::Handle h, const RoutineWait& wait);
double NowGame();
double NowReal();
std::int64_t NowFrame();
}  // namespace detail

/// Waits `ms` milliseconds of game time (stops while the time scale is 0).
struct WaitMs {
  double ms;
  explicit WaitMs(double m) : ms(m) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    RoutineWait w;
    w.kind = RoutineWait::Kind::GameTime;
    w.until = detail::NowGame() + ms / 1000.0;
    w.frame = detail::NowFrame() + 1;  // never resumes in the frame it began waiting
    detail::Suspend(h, w);
  }
  void await_resume() const noexcept {}
};

/// Waits `ms` milliseconds of real time (the time scale does not matter).
struct WaitRealMs {
  double ms;
  explicit WaitRealMs(double m) : ms(m) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    RoutineWait w;
    w.kind = RoutineWait::Kind::RealTime;
    w.until = detail::NowReal() + ms / 1000.0;
    w.frame = detail::NowFrame() + 1;
    detail::Suspend(h, w);
  }
  void await_resume() const noexcept {}
};

/// Waits `n` frames (1 = the next frame's routine phase).
struct WaitFrames {
  int n;
  explicit WaitFrames(int frames = 1) : n(frames) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Frames;
    w.frame = detail::NowFrame() + (n < 1 ? 1 : n);
    detail::Suspend(h, w);
  }
  void await_resume() const noexcept {}
};

/// Waits for the end of the current frame, after drawing.
struct WaitEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    RoutineWait w;
    w.kind = RoutineWait::Kind::EndOfFrame;
    detail::Suspend(h, w);
  }
  void await_resume() const noexcept {}
};

/// Waits until `pred()` is true, checked once per frame in the routine phase.
template <class F>
struct WaitUntil {
  F pred;
  explicit WaitUntil(F p) : pred(std::move(p)) {}
  bool await_ready() { return pred(); }
  void await_suspend(Routine::Handle h) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Condition;
    w.frame = detail::NowFrame() + 1;
    w.predicate = [](void* ctx) { return static_cast<WaitUntil*>(ctx)->pred(); };
    w.predicateContext = this;
    detail::Suspend(h, w);
  }
  void await_resume() const noexcept {}
};

}  // namespace engine
