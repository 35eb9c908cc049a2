/*
 * Plays a list of callbacks one after another, driven by the scheduler's calls to Update. Delay
 * fills two parallel lists, Next moves to the following entry and starts its wait, and Destory
 * ends the chain when the entries run out.
 */
#include "game/framework/sequence_action.h"

#include <cassert>
#include <utility>

#include "engine/core/time.h"

namespace TarnFramework::Core {

namespace {
constexpr double kTimeSlack = 1e-9;  // frame lengths of 1/60 s do not add up exactly
}  // namespace

std::shared_ptr<SequenceAction> SequenceAction::Create() {
  auto chain = std::make_shared<SequenceAction>();
  chain->Init();
  return chain;
}

void SequenceAction::Init() {
  assert(TaskLogic::Instance != nullptr && "a SequenceAction needs the framework's scheduler");
  // shared_from_this needs an owning shared_ptr, so a chain must be made through Create, not on
  // the stack.
  if (TaskLogic::Instance != nullptr) TaskLogic::Instance->AddAction(shared_from_this());
}

SequenceAction& SequenceAction::Do(std::function<void()> callback) {
  return Delay(0.0f, std::move(callback));
}

SequenceAction& SequenceAction::Delay(float _delay, std::function<void()> callback) {
  _list.push_back(std::move(callback));
  _listTime.push_back(_delay);
  return *this;
}

void SequenceAction::Execute() {
  Next();
}

void SequenceAction::Next() {
  index += 1;
  if (index >= static_cast<int>(_list.size())) {
    Destory();
    return;
  }
  // The wait starts now, not when the last step was due: if a step due at 1.0 runs at 1.05, a
  // following 0.5 step is due at 1.55.
  timestamp = engine::Time::RealtimeSinceStartup();
  currentDelay = _listTime[static_cast<std::size_t>(index)];
}

void SequenceAction::Update() {
  // The chain is registered from Create on, so the scheduler may call this before Execute, while
  // index is still -1.
  if (index < 0 || index >= static_cast<int>(_list.size())) return;
  if (engine::Time::RealtimeSinceStartup() - timestamp + kTimeSlack < currentDelay) return;
  // A copy for the call: the step may append steps (moving the list) or destroy the chain.
  const auto step = _list[static_cast<std::size_t>(index)];
  if (step) step();
  Next();
}

void SequenceAction::Destory() {
  _list.clear();
  _listTime.clear();
  if (TaskLogic::Instance != nullptr) TaskLogic::Instance->RemoveAction(this);
}

}  // namespace TarnFramework::Core
