/*
 * Writes each log line to stderr, when that is on, then passes it to the registered sinks in the
 * order they were added. The sink list and console switch are shared by the whole process.
 * LogCapture is one such sink, registered for its own lifetime.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <utility>

namespace engine {

namespace {
struct SinkEntry {
  int id;
  Log::Sink sink;
};
std::vector<SinkEntry>& Sinks() {
  // Built on first use, so static initialisers elsewhere can already add sinks.
  static std::vector<SinkEntry> sinks;
  return sinks;
}
bool g_console = true;
int g_nextSink = 1;
}  // namespace

const char* Log::LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
  if (g_console) {
    // A string_view need not end in a null, so its length is passed along.
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(text.size()), text.data());
  }
  // Copy the ids so a sink that removes itself does not break the walk.
  auto& sinks = Sinks();
  for (size_t i = 0; i < sinks.size(); ++i) {
    // The copy keeps the callable alive while it runs, even if the call erases its entry.
    Sink s = sinks[i].sink;
    s(level, text);
  }
}

int Log::AddSink(Sink sink) {
  const int id = g_nextSink++;
  Sinks().push_back({id, std::move(sink)});
  return id;
}

void Log::RemoveSink(int id) {
  auto& sinks = Sinks();
  for (auto it = sinks.begin(); it != sinks.end(); ++it) {
    if (it->id == id) {
      sinks.erase(it);
      return;
    }
  }
}

void Log::SetConsole(bool on) {
  g_console = on;
}

LogCapture::LogCapture() {
  // The sink holds this object's address, so the destructor has to remove it.
  sink_ = Log::AddSink([this](LogLevel level, std::string_view text) {
    lines_.push_back({level, std::string(text)});
  });
}

LogCapture::~LogCapture() {
  Log::RemoveSink(sink_);
}

std::vector<std::string> LogCapture::Of(LogLevel level) const {
  std::vector<std::string> out;
  for (const auto& l : lines_)
    if (l.level == level) out.push_back(l.text);
  return out;
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
  for (const auto& l : lines_)
    if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace engine
