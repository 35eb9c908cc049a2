#pragma once
// SplineComputer: the scene component that holds a road's control points and the Spline built
// from them. Other components (projectors, the road mesh, road data) refer to it.
//
// The spline is built at Awake from the fields (in a scene load every field is in place by then),
// and again whenever Rebuild() is called after a change. A component that asks for the spline
// before this one has woken gets it built on the spot, so wake order does not matter.
// Control points are world positions: moving the object does not move the road.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/scene/fields.h"
#include "engine/spline/spline.h"
#include "engine/spline/spline_fields.h"

namespace engine {

class SplineComputer final : public Component {
 public:
  std::vector<SplineControlPoint> points;  ///< in driving order
  bool closed = false;                     ///< the last point joins back to the first
  SplineUpMode upMode = SplineUpMode::WorldUp;
  float tableSpacing = 0.5f;  ///< metres between arc-length table entries (see SplineSettings)

  void Awake() override;

  /// Builds the spline from the fields now. A problem with them (SplineSettings::Check) is logged
  /// as an error naming the scene file and object; the spline is still built from what is sound.
  /// Returns false when there was such a problem.
  bool Rebuild();
  /// Replaces the control points and rebuilds.
  bool SetPoints(const std::vector<SplinePoint>& newPoints, bool isClosed);

  /// The built road (built now if it never was). Valid until the next Rebuild.
  const Spline& spline() const {
    if (!built_) BuildNow();
    return spline_;
  }
  /// Length of the road, metres.
  float Length() const { return spline().Length(); }
  /// The fields as spline settings.
  SplineSettings Settings() const;
  /// Counts builds, so users can tell that the road changed.
  std::uint32_t revision() const { return revision_; }

  void Fields(engine::Fields& f);

 private:
  mutable Spline spline_;
  mutable bool built_ = false;
  mutable std::uint32_t revision_ = 0;
  bool BuildNow() const;
};

}  // namespace engine
