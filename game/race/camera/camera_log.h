#pragma once
// The camera tools' report of a bad scene value: "<scene file>: object '<name>', <Type>, field
// '<field>': <what>".
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace RaceGame::Camera {

inline void LogFieldProblem(const engine::Component& c, std::string_view type, std::string_view field,
                            std::string_view what) {
  const engine::Scene* scene = c.gameObject().scene();
  std::string text = scene != nullptr && !scene->path().empty() ? scene->path() + ": " : std::string();
  text += "object '" + c.gameObject().name() + "', ";
  text.append(type).append(", field '").append(field).append("': ").append(what);
  engine::Log::Error(text);
}

}  // namespace RaceGame::Camera
