/*
 * Delivers events synchronously to the listeners registered on their channel. The static Post
 * forms that take fields draw an event from the pool, fill it and pass it on to postNotification,
 * which copies the channel's listeners into a buffer, calls them one after another and then gives
 * up the bus's hold on the event. Posts may nest: depth_ counts the dispatches in progress and
 * selects each one's buffer in scratch_. The listener map, the pool and the buffers belong to one
 * instance that getInstance creates on demand.
 */
#include "game/framework/notifacition_manager.h"

#include <exception>
#include <utility>

#include "engine/core/log.h"
#include "game/framework/framework_singletons.h"

namespace TarnFramework::Core {

namespace {
constexpr std::size_t kScratchDepths = 4;      // nested posts rarely go deeper
constexpr std::size_t kScratchListeners = 32;  // listeners of the busiest channel, roughly

// Rethrows the exception being handled to learn its type, so it may be called only inside a catch
// block; with no exception in flight, the bare throw would end the program through std::terminate.
std::string CurrentErrorMessage() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}
}  // namespace

NotifacitionManager* NotifacitionManager::instance = nullptr;

NotifacitionManager::NotifacitionManager() {
  scratch_.reserve(16);
  for (std::size_t i = 0; i < kScratchDepths; ++i) {
    scratch_.push_back(std::make_unique<std::vector<EventListenerDelegate>>());
    scratch_.back()->reserve(kScratchListeners);
  }
}

NotifacitionManager* NotifacitionManager::getInstance() {
  if (instance == nullptr) FrameworkSingletons::Install(instance, std::make_unique<NotifacitionManager>());
  return instance;
}

NotifyEvent* NotifacitionManager::AllocateEvent() {
  NotifyEvent* evt = getInstance()->eventPool.Get<NotifyEvent>();
  // Adds to the count instead of setting it, so the promised 1 relies on the event arriving at 0,
  // the value NotifyEvent::Reset gives it.
  evt->retainNum += 1;
  return evt;
}

void NotifacitionManager::FreeEvent(NotifyEvent* _event) {
  getInstance()->eventPool.Recycle(_event);
}

void NotifacitionManager::Post(NotifyEvent* evt) {
  getInstance()->postNotification(evt);
}

void NotifacitionManager::Post(NotifyType type, const NotifySender& sender) {
  NotifyEvent* evt = AllocateEvent();
  evt->Type = type;
  evt->Sender = sender;
  Post(evt);
}

void NotifacitionManager::Post(NotifyType type, std::string_view _Cmd) {
  NotifyEvent* evt = AllocateEvent();
  evt->Type = type;
  evt->Cmd.assign(_Cmd);
  Post(evt);
}

void NotifacitionManager::Post(NotifyType type, engine::Object* _obj) {
  NotifyEvent* evt = AllocateEvent();
  evt->Type = type;
  evt->GameObj = _obj;
  Post(evt);
}

void NotifacitionManager::Post(NotifyType type, std::string_view _Cmd, engine::Object* _obj) {
  NotifyEvent* evt = AllocateEvent();
  evt->Type = type;
  evt->Cmd.assign(_Cmd);
  evt->GameObj = _obj;
  Post(evt);
}

void NotifacitionManager::Post(NotifyType type, const NotifySender& sender, std::string_view _Cmd) {
  NotifyEvent* evt = AllocateEvent();
  evt->Type = type;
  evt->Sender = sender;
  evt->Cmd.assign(_Cmd);
  Post(evt);
}

void NotifacitionManager::Post(NotifyType type, const NotifySender& sender, std::string_view _Cmd,
                               std::string_view _obj) {
  NotifyEvent* evt = AllocateEvent();
  evt->Type = type;
  evt->Sender = sender;
  evt->Cmd.assign(_Cmd);
  evt->ParamsString.assign(_obj);
  Post(evt);
}

void NotifacitionManager::Post(NotifyType type, const NotifySender& sender, std::string_view _Cmd,
                               int _params_int) {
  NotifyEvent* evt = AllocateEvent();
  evt->Type = type;
  evt->Sender = sender;
  evt->Cmd.assign(_Cmd);
  evt->ParamsInt = _params_int;
  Post(evt);
}

void NotifacitionManager::Post(NotifyType type, const NotifySender& sender, std::string_view _Cmd,
                               float _params_f) {
  NotifyEvent* evt = AllocateEvent();
  evt->Type = type;
  evt->Sender = sender;
  evt->Cmd.assign(_Cmd);
  evt->ParamsFloat = _params_f;
  Post(evt);
}

void NotifacitionManager::Post(NotifyType type, const NotifySender& sender, std::string_view _Cmd,
                               int _params_i, float _params_f) {
  NotifyEvent* evt = AllocateEvent();
  evt->Type = type;
  evt->Sender = sender;
  evt->Cmd.assign(_Cmd);
  evt->ParamsInt = _params_i;
  evt->ParamsFloat = _params_f;
  Post(evt);
}

void NotifacitionManager::Post(NotifyType type, const NotifySender& sender, std::string_view _Cmd,
                               int _params_i, float _params_f, engine::Object* obj) {
  NotifyEvent* evt = AllocateEvent();
  evt->Type = type;
  evt->Sender = sender;
  evt->Cmd.assign(_Cmd);
  evt->ParamsInt = _params_i;
  evt->ParamsFloat = _params_f;
  evt->GameObj = obj;
  Post(evt);
}

void NotifacitionManager::Post(NotifyType type, const NotifySender& sender, std::string_view _Cmd,
                               int _params_i, float _params_f, std::string_view _obj) {
  NotifyEvent* evt = AllocateEvent();
  evt->Type = type;
  evt->Sender = sender;
  evt->Cmd.assign(_Cmd);
  evt->ParamsInt = _params_i;
  evt->ParamsFloat = _params_f;
  evt->ParamsString.assign(_obj);
  Post(evt);
}

void NotifacitionManager::AddObserver(NotifyType type, const EventListenerDelegate& listener) {
  getInstance()->_AddObserver(type, listener);
}

void NotifacitionManager::RemoveObserver(NotifyType type, const EventListenerDelegate& listener) {
  // Tests instance directly because getInstance would build a new bus just to remove a listener
  // from it.
  if (instance == nullptr) return;
  instance->_DelObserver(type, listener);
}

std::string NotifacitionManager::GetRefPool() {
  return getInstance()->eventPool.ToString();
}

void NotifacitionManager::_AddObserver(NotifyType type, const EventListenerDelegate& listener) {
  if (!listener) {
    engine::Log::Error("registerObserver: listener不能为空");
    return;
  }
  notifications[type].push_back(listener);
}

void NotifacitionManager::_DelObserver(NotifyType type, const EventListenerDelegate& listener) {
  if (!listener) {
    engine::Log::Error("removeObserver: listener不能为空");
    return;
  }
  auto it = notifications.find(type);
  if (it == notifications.end()) return;
  std::vector<EventListenerDelegate>& list = it->second;
  // Searches from the back: with A, B, A registered, removing A erases index 2 and leaves A, B.
  // The test comes before the decrement, so the unsigned index stops after 0 and an empty list is
  // never entered.
  for (std::size_t i = list.size(); i-- > 0;) {
    if (list[i] == listener) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  // May destroy the list a running dispatch started from; postNotification therefore stops using
  // its iterator once the snapshot is taken.
  if (list.empty()) notifications.erase(it);
}

void NotifacitionManager::ClearObserver() {
  notifications.clear();
}

// Grows on demand: with four buffers, depth 4 adds a fifth. Each buffer sits behind its own
// unique_ptr, so growing scratch_ moves just the pointers, and the snapshot references held by
// outer dispatches stay valid.
std::vector<EventListenerDelegate>& NotifacitionManager::Scratch(std::size_t depth) {
  while (scratch_.size() <= depth) {
    scratch_.push_back(std::make_unique<std::vector<EventListenerDelegate>>());
    scratch_.back()->reserve(kScratchListeners);
  }
  return *scratch_[depth];
}

void NotifacitionManager::Finish(NotifyEvent* evt) {
  // Gives up the hold taken in AllocateEvent. Normally 1 drops to 0 and the event is recycled; if
  // a listener called Retain, 2 drops to 1 and the event stays out until that holder calls Release
  // and then FreeEvent.
  evt->retainNum -= 1;
  if (evt->retainNum <= 0) eventPool.Recycle(evt);
}

void NotifacitionManager::postNotification(NotifyEvent* evt) {
  if (evt == nullptr) return;
  const auto it = notifications.find(evt->Type);
  if (it != notifications.end() && !it->second.empty()) {
    // The list as it is now: changes made by listeners apply from the next post. The buffer
    // belongs to this depth, so a nested post takes the next one and this one stays intact.
    std::vector<EventListenerDelegate>& snapshot = Scratch(depth_);
    snapshot.assign(it->second.begin(), it->second.end());
    // Raised before the first listener runs, so that a post made inside one picks the next buffer;
    // both ways out of the loop lower it again.
    ++depth_;
    try {
      for (const EventListenerDelegate& listener : snapshot) listener(evt);
    } catch (...) {
      --depth_;
      snapshot.clear();
      // Read before Finish, because recycling may reset or destroy the event.
      const NotifyType channel = evt->Type;
      // The event goes back to the pool even so: a failing listener must not leak it.
      Finish(evt);
      // Thrown inside the handler so that the listener's exception is still current, both for the
      // message and for nesting. A listener failing with "boom" on Msg_GameCmd gives "Error
      // dispatching eventMsg_GameCmd: boom "; if the post was nested and the outer listener lets
      // this through, the outer dispatch wraps it once more.
      throw EventDispatchException(
          channel, "Error dispatching event" + NotifyTypeName(channel) + ": " + CurrentErrorMessage() + " ");
    }
    --depth_;
    snapshot.clear();
  }
  Finish(evt);
}

}  // namespace TarnFramework::Core
