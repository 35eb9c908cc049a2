/*
 * Turns a logged value into text, wraps it in a flag and a colour tag, and hands the line to the
 * engine log. The templates in the header call LogTextOf and then Log, which returns the installed
 * log or a fallback. The two log classes build their lines with Format and differ in colour and in
 * the engine channel they write to.
 */
#include "game/framework/tarn_debug.h"

#include <memory>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/framework/framework_main.h"
#include "game/framework/framework_singletons.h"

namespace TarnFramework::Core {

std::string LogTextOf(const engine::Object* object) {
  if (object == nullptr) return "null";
  if (const auto* go = dynamic_cast<const engine::GameObject*>(object)) return go->name();
  if (const auto* c = dynamic_cast<const engine::Component*>(object))
    return c->name() + " (" + c->TypeName() + ")";
  return "object";
}

TarnBaseLog* TarnDebug::logInstance = nullptr;

void TarnDebug::Init() {
  // The choice is made at this moment: a later change of isDev counts only after another Init.
  const bool dev = FrameworkMain::instance == nullptr || FrameworkMain::instance->isDev;
  if (dev)
    FrameworkSingletons::Install(logInstance, std::make_unique<TarnDebugLog>());
  else
    FrameworkSingletons::Install(logInstance, std::make_unique<TarnReleaseLog>());
}

std::string TarnDebug::Format(std::string_view flag, std::string_view message, std::string_view _color) {
  std::string line;
  // The fixed text around the three parts takes 21 characters, so 24 is enough for the appends to
  // need no second allocation.
  line.reserve(message.size() + flag.size() + _color.size() + 24);
  line.append("<color=").append(_color).append(">[").append(flag).append("] : ").append(message).append(
      "</color>");
  return line;
}

TarnBaseLog* TarnDebug::Log() {
  if (logInstance != nullptr) return logInstance;
  // Code that runs before the root exists (tools, tests of single classes) still gets its lines.
  static TarnDebugLog fallback;
  // logInstance stays null here, so a later Init still decides which log is used.
  return &fallback;
}

void TarnDebugLog::Info(std::string_view message) {
  engine::Log::Info(TarnDebug::Format("Info", message, "#00ff00"));
}
void TarnDebugLog::Warning(std::string_view message) {
  engine::Log::Info(TarnDebug::Format("Warning", message, "#ffff00"));
}
void TarnDebugLog::Error(std::string_view message) {
  engine::Log::Info(TarnDebug::Format("Error", message, "#ff0000"));
}

void TarnReleaseLog::Info(std::string_view /*message*/) {}
void TarnReleaseLog::Warning(std::string_view message) {
  engine::Log::Warning(TarnDebug::Format("Warning", message, "#ffffff"));
}
void TarnReleaseLog::Error(std::string_view message) {
  engine::Log::Error(TarnDebug::Format("Error", message, "#ffffff"));
}

}  // namespace TarnFramework::Core
