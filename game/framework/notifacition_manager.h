#pragma once
// NotifacitionManager: the game's synchronous event bus. A message is a NotifyEvent posted on a
// NotifyType channel; listeners register per channel and are called in registration order before
// Post returns. Each dispatch works on the listener list as it was when the dispatch began, so
// listeners may add or remove listeners (theirs apply from the next post) and post further events
// (dispatched at once, nested). Events come from a pool of 100 and go back to it after their
// dispatch; once warm, posting does not allocate.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "game/framework/notify_event.h"
#include "game/framework/ref_pool.h"

namespace TarnFramework::Core {

/// A listener: equal to another when both name the same method of the same object, so a delegate
/// built anew removes the one registered earlier.
///   EventListenerDelegate::Bind<GameController, &GameController::OnGameCmd>(this)
using EventListenerDelegate = engine::Delegate<NotifyEvent*>;

/// What a post throws when a listener fails: "Error dispatching event{channel}: {listener's message} "
/// with the listener's exception nested (std::rethrow_if_nested reaches it).
class EventDispatchException : public std::runtime_error, public std::nested_exception {
 public:
  /// Build it inside the handler of the listener's exception: that is the one it nests.
  EventDispatchException(NotifyType channel, const std::string& message)
      : std::runtime_error(message), channel_(channel) {}
  NotifyType channel() const { return channel_; }

 private:
  NotifyType channel_;
};

class NotifacitionManager {
 public:
  /// The bus; made by getInstance, cleared with the framework root.
  static NotifacitionManager* instance;

  /// Pool of events, capacity 100.
  RefPool eventPool{100};
  /// Listeners per channel, in registration order; a channel is present only while it has one.
  std::map<NotifyType, std::vector<EventListenerDelegate>> notifications;

  NotifacitionManager();
  NotifacitionManager(const NotifacitionManager&) = delete;
  NotifacitionManager& operator=(const NotifacitionManager&) = delete;

  /// The bus, made on the first call.
  static NotifacitionManager* getInstance();
  /// An event from the pool, reset, with retainNum 1. Hand it to Post (or FreeEvent).
  static NotifyEvent* AllocateEvent();
  /// Returns an event to the pool (which may destroy it at the cap).
  static void FreeEvent(NotifyEvent* _event);

  /// Dispatches an event from AllocateEvent; afterwards it belongs to the pool again.
  static void Post(NotifyEvent* evt);
  // Post forms: each fills the fields it names, leaves the rest at their reset values, dispatches.
  // A component or game object passed on its own takes the engine-object form (GameObj); to post
  // one as the sender, pass it with a command or wrap it: NotifySender(this).
  static void Post(NotifyType type, const NotifySender& sender);
  static void Post(NotifyType type, std::string_view _Cmd);
  static void Post(NotifyType type, engine::Object* _obj);
  static void Post(NotifyType type, std::string_view _Cmd, engine::Object* _obj);
  static void Post(NotifyType type, const NotifySender& sender, std::string_view _Cmd);
  static void Post(NotifyType type, const NotifySender& sender, std::string_view _Cmd, std::string_view _obj);
  static void Post(NotifyType type, const NotifySender& sender, std::string_view _Cmd, int _params_int);
  static void Post(NotifyType type, const NotifySender& sender, std::string_view _Cmd, float _params_f);
  static void Post(NotifyType type, const NotifySender& sender, std::string_view _Cmd, int _params_i,
                   float _params_f);
  static void Post(NotifyType type, const NotifySender& sender, std::string_view _Cmd, int _params_i,
                   float _params_f, engine::Object* obj);
  static void Post(NotifyType type, const NotifySender& sender, std::string_view _Cmd, int _params_i,
                   float _params_f, std::string_view _obj);

  static void AddObserver(NotifyType type, const EventListenerDelegate& listener);
  /// Does nothing when there is no bus (a listener going away after the framework root).
  static void RemoveObserver(NotifyType type, const EventListenerDelegate& listener);
  /// "Ref Count:{counted}  Queue Count:{free}" of the event pool.
  static std::string GetRefPool();

  /// Appends the listener to the channel (twice registered = called twice per post). An empty
  /// listener is refused with an error-log line.
  void _AddObserver(NotifyType type, const EventListenerDelegate& listener);
  /// Removes the last registration equal to `listener`; drops the channel when it empties.
  void _DelObserver(NotifyType type, const EventListenerDelegate& listener);
  /// Drops every channel.
  void ClearObserver();
  /// The dispatch. A listener's exception stops it: the event still goes back to the pool, then
  /// EventDispatchException is thrown to the poster.
  void postNotification(NotifyEvent* evt);

 private:
  /// The snapshot buffer of one dispatch depth; kept between posts so dispatching never allocates.
  std::vector<EventListenerDelegate>& Scratch(std::size_t depth);
  void Finish(NotifyEvent* evt);

  std::vector<std::unique_ptr<std::vector<EventListenerDelegate>>> scratch_;
  std::size_t depth_ = 0;
};

}  // namespace TarnFramework::Core
