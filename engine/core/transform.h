#pragma once
// Transform: the pose of a GameObject and its place in the tree. Local pose is stored; the world
// matrix is cached and recomputed when the object or a parent moved.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/core/transform_journal.h"

namespace engine {

class Scene;

class Transform final : public Component {
 public:
  Transform() = default;
  ~Transform() override;

  // Local pose, relative to the parent.
  const Vector3& localPosition() const { return localPosition_; }
  const Quaternion& localRotation() const { return localRotation_; }
  const Vector3& localScale() const { return localScale_; }
  void SetLocalPosition(const Vector3& p);
  void SetLocalRotation(const Quaternion& q);
  void SetLocalScale(const Vector3& s);
  Vector3 localEulerAngles() const { return ToEulerDegrees(localRotation_); }
  void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(EulerDegrees(degrees)); }

  // World pose.
  // Inline: most reads find the cached pose clean.
  Vector3 position() const { return Vector3(localToWorldMatrix()[3]); }
  Quaternion rotation() const {
    if (dirty_) RebuildWorld();
    return worldRotation_;
  }
  /// World scale, assuming no skew (as game objects are authored).
  Vector3 lossyScale() const;
  void SetPosition(const Vector3& p);
  void SetRotation(const Quaternion& q);
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
  Vector3 eulerAngles() const { return ToEulerDegrees(rotation()); }
  void SetEulerAngles(const Vector3& degrees) { SetRotation(EulerDegrees(degrees)); }

  // Direction axes in world space.
  Vector3 forward() const { return rotation() * axis::Forward; }
  Vector3 up() const { return rotation() * axis::Up; }
  Vector3 right() const { return rotation() * axis::Right; }

  // Inline: a clean pose (the usual case) is a flag test away.
  const Matrix4x4& localToWorldMatrix() const { return dirty_ ? RebuildWorld() : world_; }
  /// Kept until this object or a parent moves.
  const Matrix4x4& worldToLocalMatrix() const;

  // Points and directions, both ways.
  // Inline: wheels, bodies and riders' parts place points through them every step.
  Vector3 TransformPoint(const Vector3& local) const {
    return Vector3(localToWorldMatrix() * Vector4(local, 1.0f));
  }
  Vector3 InverseTransformPoint(const Vector3& world) const {
    return Vector3(worldToLocalMatrix() * Vector4(world, 1.0f));
  }
  /// Rotation only (no scale), as directions are.
  Vector3 TransformDirection(const Vector3& local) const { return rotation() * local; }
  Vector3 InverseTransformDirection(const Vector3& world) const;
  /// Rotation and scale (vectors with length).
  Vector3 TransformVector(const Vector3& local) const;

  void Translate(const Vector3& worldDelta) { SetPosition(position() + worldDelta); }
  void LookAt(const Vector3& worldTarget, const Vector3& worldUp = axis::Up);

  // The tree.
  Transform* parent() const { return parent_; }
  /// Re-parents; with `worldPositionStays` the world pose is kept, otherwise the local pose.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  Transform* root();
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  /// Child by name; "a/b" walks down a path. Inactive children are found too.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* other) const;

  /// Bumped whenever this transform or a parent moves; physics and cameras compare it.
  std::uint64_t version() const { return version_; }

  /// What the world pose is made of at one moment: the pose itself when it is up to date, else
  /// the parent's world pose and the local one. Kept, it gives that moment's position() and
  /// rotation() to the bit (PoseFrom) however the tree moves afterwards, for less than making the
  /// pose now would cost when nobody may ever ask for it.
  struct PoseSource {
    enum class Kind : std::uint8_t { Made, Root, Child };
    Matrix4x4 parentWorld{1.0f};  ///< Child: the parent's world matrix
    Matrix4x4 local{1.0f};        ///< Root, Child: the local matrix
    Quaternion parentRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};  ///< Made: the world rotation; else the local one
    Vector3 position{0.0f};                       ///< Made: the world position
    Kind kind = Kind::Made;
  };
  void CapturePose(PoseSource& out) const;
  /// The world position and rotation a captured pose stands for.
  static void PoseFrom(const PoseSource& source, Vector3& position, Quaternion& rotation);
  /// The local matrix of a pose: translate(position) * mat4_cast(rotation) * scale(scale), to the bit.
  static Matrix4x4 LocalMatrix(const Vector3& position, const Quaternion& rotation, const Vector3& scale);

 private:
  friend class GameObject;
  friend class Runtime;
  friend class TransformJournal;
  void MarkDirty();
  /// This transform alone: a new version, world pose and inverse to be made again, watchers told.
  void MarkThisDirty() {
    ++version_;
    dirty_ = true;
    inverseDirty_ = true;
    if (watches_ != nullptr) NoteWatchers();
  }
  /// Makes the world pose again from the parent's and the local one.
  const Matrix4x4& RebuildWorld() const;
  /// Makes the local matrix again if the local pose changed.
  void RebuildLocal() const;
  /// Tells the watchers (their journals) that this transform changed.
  // Out of line: inlined, the journal's growth path made MarkDirty save and restore six registers
  // at every object of its walk.
  [[gnu::noinline]] void NoteWatchers() {
    for (TransformWatch* w = watches_; w != nullptr; w = w->next)
      if (!w->noted) w->journal->Note(*w);
  }
  /// Lists everything below this transform in the order MarkDirty's walk visits it.
  void ListBelow();
  /// The tree below this transform and its parents changed: their lists are made again.
  void ForgetBelow() {
    for (Transform* t = this; t != nullptr; t = t->parent_) t->belowListed_ = false;
  }
  void DetachFromParent();
  void MoveToScene(Scene* scene);  // this object and everything below it
  std::vector<Transform*>* SiblingList() const;

  Vector3 localPosition_{0.0f};
  Quaternion localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vector3 localScale_{1.0f};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  // Everything below, in the walk's order (depth first, children in order), for transforms marked
  // as a whole: a motorbike's body carries some thirty objects that every write-back marks.
  std::vector<Transform*> below_;
  std::vector<Transform*> watchedBelow_;  // those of below_ with watchers, in the same order
  bool belowListed_ = false;
  // A carried object (a rider's part, a wheel) keeps its local pose while its parent moves every
  // step: its local matrix is built once and reused until the local pose changes.
  mutable Matrix4x4 local_{1.0f};
  mutable Matrix4x4 world_{1.0f};
  mutable Quaternion worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  // Placing children asks for the parent's inverse again and again while the parent stands still.
  mutable Matrix4x4 worldInverse_{1.0f};
  // dirty_ and inverseDirty_ side by side: a mark sets both with one store.
  mutable bool dirty_ = true;
  mutable bool inverseDirty_ = true;
  mutable bool localDirty_ = true;
  std::uint64_t version_ = 1;
  TransformWatch* watches_ = nullptr;  // see TransformJournal
};

}  // namespace engine
