#pragma once
// RoadSplineReplaceData: stretches of road where riders in the air steer by fixed directions (a
// blend of the stretch's first and last directions) instead of the road's own, so a jump over a
// twisting stretch flies straight. The drive model asks for the stretch under an airborne rider.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/core/object.h"
#include "engine/scene/fields.h"
#include "engine/spline/spline_fields.h"

namespace engine {
class SplineComputer;
}

namespace RaceGame::Road {

class RoadSplineReplaceData;

/// One stretch, widened before and after its authored bounds.
struct RoadSplineReplaceDataNode {
  float from = 0.0f;      ///< start of the widened stretch, fraction of the road (may be below 0)
  float to = 0.0f;        ///< end of the widened stretch, fraction (may be above 1)
  float from_dis = 0.0f;  ///< start of the widened stretch, metres
  float to_dis = 0.0f;    ///< end of the widened stretch, metres
  float src_from = 0.0f;  ///< authored start, fraction of the road
  float src_to = 0.0f;    ///< authored end, fraction of the road
  float weight = 1.0f;    ///< blend from the first sample's directions (0) to the last's (1)
  /// Samples of the widened stretch; after an update all carry the blended forward and up.
  std::vector<engine::SplineSampleRecord> samples;
  float length = 0.0f;                      ///< road length at the last update, metres
  engine::Ref<RoadSplineReplaceData> root;  ///< the owner (set by the owner when it wakes)

  /// Blended up of the stretch (up of the sample at the index the distance picks, the first one
  /// for any distance inside). World up when the stretch holds no samples.
  engine::Vector3 GetNormal(float _dis) const;
  /// Blended forward, as GetNormal. World forward when the stretch holds no samples.
  engine::Vector3 GetForward(float _dis) const;
  /// Recomputes the widened stretch on the owner's spline and the blended directions. With
  /// `isUsingOldSmaple` the ends of the blend are the samples held before (the authored ones);
  /// otherwise the freshly taken ones. Logs and changes nothing when there is no owner or road.
  void UpdateParams(bool isUsingOldSmaple = false);

  void Fields(engine::Fields& f);

 private:
  int SampleIndex(float _dis) const;
};

class RoadSplineReplaceData final : public engine::Component {
 public:
  std::vector<RoadSplineReplaceDataNode> data;  ///< searched in list order
  engine::Ref<engine::SplineComputer> spline;   ///< the road the stretches refer to now
  float front_dis = 3.0f;                       ///< metres each stretch is widened before its authored start
  float back_dis = 30.0f;                       ///< metres each stretch is widened after its authored end

  void Awake() override;

  /// The first stretch with from_dis <= _t < to_dis, or nullptr. Valid until `data` changes.
  const RoadSplineReplaceDataNode* GetSample(float _t) const;
  /// The stretch's blended up at distance `_t`, or `_default` outside every stretch.
  engine::Vector3 GetNormal(float _t, const engine::Vector3& _default) const;
  /// The stretch's blended forward at distance `_t`, or `_default` outside every stretch.
  engine::Vector3 GetForward(float _t, const engine::Vector3& _default) const;
  /// Re-expresses every stretch on `_path` (the race's road) and updates it. Nothing happens when
  /// `_path` is already `spline`.
  void RemapSpline(engine::SplineComputer* _path);
  /// Sets every stretch's owner to this component (done at Awake; again after changing `data`).
  void AdoptNodes();

  void Fields(engine::Fields& f);
};

}  // namespace RaceGame::Road
