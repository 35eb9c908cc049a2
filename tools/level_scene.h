#pragma once
// The level scene built from a description: the road with its mesh, widths, replacement stretches
// over the jumps and reset points; obstacles; falling props; reset, lane and gravity triggers; the
// start grid; the finish with its parking slots and fireworks; the camera rig, the light and the
// race objects (GameManager, ResetQueue, GameResLoader), in the scene format of
// docs/scene-format.md.
//
// Object order matters to the game: the road comes first so that its colliders exist when the
// finish casts its ray onto it, and the GameManager comes last, after everything it refers to.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/level_description.h"
#include "tools/level_road.h"

namespace RidgelineTools {

/// A built level: the scene document and the text written for it.
struct LevelScene {
  nlohmann::ordered_json document;
  std::string text;  ///< WriteLevelJson(document)
};

/// Builds the scene of a description; problems (an obstacle off the road, a feature beyond its
/// piece) are appended to `errors` and the result is empty when there was any.
std::optional<LevelScene> BuildLevelScene(const LevelDescription& d, std::vector<std::string>& errors);

/// Reads `<assets>/Levels/<name>.json` and builds its scene.
std::optional<LevelScene> BuildLevelFromAssets(const std::string& assets, const std::string& name,
                                               std::vector<std::string>& errors);

/// Names of the descriptions under `<assets>/Levels/` (file stems, sorted).
std::vector<std::string> LevelDescriptionNames(const std::string& assets);

}  // namespace RidgelineTools
