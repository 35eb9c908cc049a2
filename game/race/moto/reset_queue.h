#pragma once
// ResetQueue: the re-entry spots of a race that are still occupied, shared by every motorbike. A
// motorbike that re-enters the road takes a spot; a second one re-entering within 0.5 of an
// occupied spot is put 8 behind it (MotoUserControl::SendToResetQueue). A spot stays occupied until
// its motorbike has moved more than 7.5 away from it (Logic, once per frame by the race manager).
//
// Only the MaxCount entries made at creation circulate, so taking and returning spots never
// allocates. When every entry is occupied, the oldest spot is given up for the new one.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/scene/fields.h"
#include "game/resources/simple_pool.h"

namespace RaceGame::Moto {

/// One occupied re-entry spot.
struct ResetQueueData {
  float distance = 0.0f;                  ///< road distance of the spot, metres
  float hor = 0.0f;                       ///< sideways offset of the spot, metres
  engine::Vector3 position{0.0f};         ///< recorded world position of the spot
  engine::Ref<engine::Transform> target;  ///< the motorbike that took the spot; none while pooled
};

class ResetQueue final : public engine::Component {
 public:
  /// Closer than this to an occupied spot counts as the same spot, metres.
  static constexpr float kNearDistance = 0.5f;
  /// A spot is free again once its motorbike is further than this from it, metres.
  static constexpr float kLeaveDistance = 7.5f;

  ResetQueue() = default;

  /// Entries made at creation (scene value; at least 1).
  int MaxCount = 10;
  /// Spare entries.
  TarnFramework::Core::SimplePool<ResetQueueData*> pool;
  /// Occupied spots, oldest first.
  std::vector<ResetQueueData*> queue;

  /// Makes MaxCount entries and puts them into the pool.
  void Awake() override;

  /// Takes an entry, fills it and appends it to the queue (the oldest spot is given up when none
  /// is spare). Returns the entry, valid while it stays in the queue.
  ResetQueueData* AddTarget(float _distance, float _hor, const engine::Vector3& pos,
                            engine::Transform* target);
  /// The oldest spot closer than 0.5 to `_pos`, or nullptr.
  ResetQueueData* GetNearTarget(const engine::Vector3& _pos) const;
  /// The oldest spot within 0.5 of road distance `_distance` and sideways offset `_hor`, or nullptr.
  ResetQueueData* GetTargetAt(float _distance, float _hor) const;
  /// Frees a spot: it leaves the queue and goes back to the pool. An entry not in the queue is
  /// left alone.
  void Recycle(ResetQueueData* data);
  /// Frees every spot whose motorbike has moved more than 7.5 from it (or is gone). Once per frame.
  void Logic();

  /// Entries the queue owns (MaxCount at creation).
  int EntryCount() const { return static_cast<int>(entries_.size()); }

  void Fields(engine::Fields& f);

 private:
  std::vector<std::unique_ptr<ResetQueueData>> entries_;
};

}  // namespace RaceGame::Moto
