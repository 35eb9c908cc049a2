/*
 * Writes one JSON line per physics step with the riders' figures and the bus posts gathered since
 * the line before. Attach hooks the trace to the bus channels and to the session's steps; OnEvent
 * copies posts into pending_ as they arrive, and PhysicsStep formats them after the riders, writes
 * the line and empties the queue. Both buffers are reused from step to step. The session must
 * outlive an attached trace, because Detach reaches the runtime through it.
 */
#include "apps/race_trace.h"

#include <cmath>

#include "apps/race_session.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "game/framework/notifacition_manager.h"
#include "game/framework/notify_type.h"
#include "game/race/moto/moto_drive_control.h"
#include "game/race/moto/moto_user_control.h"

namespace ridgeline_app {

using TarnFramework::Core::EventListenerDelegate;
using TarnFramework::Core::NotifacitionManager;
using TarnFramework::Core::NotifyEvent;
using TarnFramework::Core::NotifyType;

RaceTrace::RaceTrace(RaceSession& session, std::FILE* out) : session_(session), out_(out) {
  pending_.resize(kEventCapacity);
  channelNames_.reserve(TarnFramework::Core::kNotifyTypeCount);
  for (int c = 0; c < TarnFramework::Core::kNotifyTypeCount; ++c)
    channelNames_.push_back(TarnFramework::Core::NotifyTypeName(static_cast<NotifyType>(c)));
  line_.reserve(4096);
}

RaceTrace::~RaceTrace() {
  Detach();
}

void RaceTrace::Attach() {
  // Keeps a second call from registering again, which could record each post twice. Channel 0 is
  // left out here and in Detach.
  if (attached_) return;
  attached_ = true;
  const auto listener = EventListenerDelegate::Bind<RaceTrace, &RaceTrace::OnEvent>(this);
  for (int c = 1; c < TarnFramework::Core::kNotifyTypeCount; ++c)
    NotifacitionManager::AddObserver(static_cast<NotifyType>(c), listener);
  session_.AddStepObserver(this);
}

void RaceTrace::Detach() {
  if (!attached_) return;
  attached_ = false;
  session_.runtime().RemoveSystem(this);
  // Without a bus there is nothing left to unregister from.
  if (NotifacitionManager::instance == nullptr) return;
  const auto listener = EventListenerDelegate::Bind<RaceTrace, &RaceTrace::OnEvent>(this);
  for (int c = 1; c < TarnFramework::Core::kNotifyTypeCount; ++c)
    NotifacitionManager::RemoveObserver(static_cast<NotifyType>(c), listener);
}

void RaceTrace::OnEvent(NotifyEvent* evt) {
  if (evt == nullptr) return;
  // Doubling, 64 to 128 and so on, happens before the slot reference is taken, since a resize
  // could leave it dangling. Slots are reused, so each field is overwritten.
  if (pendingCount_ == pending_.size()) pending_.resize(pending_.size() * 2);
  Pending& p = pending_[pendingCount_++];
  p.channel = static_cast<int>(evt->Type);
  p.cmd.assign(evt->Cmd);
  p.paramsInt = evt->ParamsInt;
  p.paramsFloat = evt->ParamsFloat;
}

void RaceTrace::Raw(const char* s) {
  line_.append(s);
}

void RaceTrace::Number(double v) {
  // JSON has no NaN or infinity. Finite values keep seven significant digits: 12.3456789 becomes
  // 12.34568.
  if (!std::isfinite(v)) {
    line_.append("null");
    return;
  }
  char buf[32];
  const int n = std::snprintf(buf, sizeof buf, "%.7g", v == 0.0 ? 0.0 : v);  // no "-0"
  line_.append(buf, static_cast<std::size_t>(n > 0 ? n : 0));
}

void RaceTrace::Int(std::int64_t v) {
  char buf[24];
  const int n = std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
  line_.append(buf, static_cast<std::size_t>(n > 0 ? n : 0));
}

void RaceTrace::Text(const std::string& s) {
  line_.push_back('"');
  for (const char ch : s) {
    // Unsigned, so that bytes from 0x80 up, as in UTF-8 text, pass through unchanged; as negative
    // chars they would test below 0x20 and be escaped.
    const auto u = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      line_.push_back('\\');
      line_.push_back(ch);
    } else if (u < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      line_.append(buf);
    } else {
      line_.push_back(ch);
    }
  }
  line_.push_back('"');
}

void RaceTrace::PhysicsStep(float /*dt*/) {
  line_.clear();
  Raw("{\"t\":");
  Number(session_.RaceTime());
  Raw(",\"step\":");
  Int(session_.Steps());
  Raw(",\"riders\":[");
  // A flag rather than the index decides on commas, because riders without a control are skipped.
  bool first = true;
  for (const RaceRider& r : session_.riders()) {
    const RaceGame::Moto::MotoUserControl* c = r.control;
    if (c == nullptr) continue;
    if (!first) line_.push_back(',');
    first = false;
    const RaceGame::Moto::MotoDriveControl* drive = c->driveControl.Get();
    const engine::Vector3 pos = c->transform().position();
    Raw("{\"i\":");
    Int(r.index);
    Raw(r.isPlayer ? ",\"player\":true" : ",\"player\":false");
    Raw(",\"status\":");
    Int(static_cast<int>(c->status));
    Raw(",\"distance\":");
    Number(c->distance());
    Raw(",\"percent\":");
    Number(c->percent());
    Raw(",\"round\":");
    Int(c->RoundCount);
    Raw(",\"rank\":");
    Int(c->Rank);
    Raw(",\"offset\":");
    Int(c->RankOffset);
    Raw(",\"speed\":");
    Number(drive != nullptr ? drive->CurrentSpeed : 0.0f);
    Raw(",\"cap\":");
    Number(drive != nullptr ? drive->MaxSpeed() : 0.0f);
    Raw(",\"hor\":");
    Number(c->fixHor);
    Raw(",\"pos\":[");
    Number(pos.x);
    line_.push_back(',');
    Number(pos.y);
    line_.push_back(',');
    Number(pos.z);
    Raw("]}");
  }
  Raw("],\"events\":[");
  // Bounded by the count, not by pending_.size(), as slots past it may hold posts already written.
  for (std::size_t i = 0; i < pendingCount_; ++i) {
    const Pending& p = pending_[i];
    if (i > 0) line_.push_back(',');
    Raw("{\"channel\":");
    if (p.channel >= 0 && p.channel < TarnFramework::Core::kNotifyTypeCount)
      Text(channelNames_[static_cast<std::size_t>(p.channel)]);
    else
      Text(TarnFramework::Core::NotifyTypeName(static_cast<NotifyType>(p.channel)));
    Raw(",\"cmd\":");
    Text(p.cmd);
    Raw(",\"int\":");
    Int(p.paramsInt);
    Raw(",\"float\":");
    Number(p.paramsFloat);
    line_.push_back('}');
  }
  // Resetting the count alone keeps the slots and their string storage for the next step.
  pendingCount_ = 0;
  Raw("]}\n");
  // With no output the step is still formatted and counted.
  if (out_ != nullptr) std::fwrite(line_.data(), 1, line_.size(), out_);
  ++lines_;
}

}  // namespace ridgeline_app
