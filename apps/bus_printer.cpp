/*
 * Writes one stamped line for each log message and each bus post to a borrowed stream, which must
 * outlive the printer. The log sink works from construction to destruction, while the bus is heard
 * only between Attach and Detach, since the bus may not exist yet when the printer is made.
 */
#include "apps/bus_printer.h"

#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/framework/notifacition_manager.h"
#include "game/framework/notify_type.h"

namespace ridgeline_app {

using TarnFramework::Core::EventListenerDelegate;
using TarnFramework::Core::NotifacitionManager;
using TarnFramework::Core::NotifyEvent;
using TarnFramework::Core::NotifyType;

BusPrinter::BusPrinter(std::ostream& out) : out_(out) {
  sink_ = engine::Log::AddSink([this](engine::LogLevel level, std::string_view text) {
    Stamp();
    out_ << "log  " << engine::Log::LevelName(level) << "  " << text << '\n';
    ++lines_;
  });
}

BusPrinter::~BusPrinter() {
  // Both registrations carry this object's address, so both have to go before it does.
  Detach();
  engine::Log::RemoveSink(sink_);
}

void BusPrinter::Stamp() {
  char buf[32];
  // The time is padded to eight characters: 1.5 prints as three spaces and 1.500.
  std::snprintf(buf, sizeof buf, "[%8.3f] ", engine::Time::GameTime());
  out_ << buf;
}

void BusPrinter::Attach() {
  if (attached_) return;
  attached_ = true;
  const auto listener = EventListenerDelegate::Bind<BusPrinter, &BusPrinter::OnEvent>(this);
  for (int c = 1; c < TarnFramework::Core::kNotifyTypeCount; ++c)
    NotifacitionManager::AddObserver(static_cast<NotifyType>(c), listener);
}

void BusPrinter::Detach() {
  // The bus may already be gone here, which leaves nothing to unregister from.
  if (!attached_ || NotifacitionManager::instance == nullptr) return;
  attached_ = false;
  const auto listener = EventListenerDelegate::Bind<BusPrinter, &BusPrinter::OnEvent>(this);
  for (int c = 1; c < TarnFramework::Core::kNotifyTypeCount; ++c)
    NotifacitionManager::RemoveObserver(static_cast<NotifyType>(c), listener);
}

void BusPrinter::OnEvent(NotifyEvent* evt) {
  ++posts_;
  Stamp();
  out_ << "bus  " << TarnFramework::Core::NotifyTypeName(evt->Type) << " \"" << evt->Cmd << '"';
  // Zero and empty parameters are left out, so a posted 0 looks like no number at all.
  if (evt->ParamsInt != 0) out_ << " int=" << evt->ParamsInt;
  if (evt->ParamsFloat != 0.0f) out_ << " float=" << evt->ParamsFloat;
  if (!evt->ParamsString.empty()) out_ << " string=\"" << evt->ParamsString << '"';
  if (!evt->Sender.IsNull()) out_ << " from " << evt->Sender.ToString();
  out_ << '\n';
}

}  // namespace ridgeline_app
