#pragma once
// TransformJournal: which watched transforms moved (or whose object changed layer) since it was last
// cleared. A system that mirrors many objects that mostly stand still (the physics world's
// colliders: road pieces, trigger volumes, props) reads the few that changed instead of looking
// at every one of them each step.
#include <cstddef>
#include <vector>

namespace engine {

class Transform;
class TransformJournal;

/// One watcher's link on a transform, kept by the watcher (a transform may carry several).
struct TransformWatch {
  Transform* transform = nullptr;  ///< nullptr when not watching, or once the transform is gone
  TransformJournal* journal = nullptr;
  TransformWatch* next = nullptr;  ///< the transform's next watch
  void* owner = nullptr;           ///< what the watcher stands for (the journal never reads it)
  bool noted = false;              ///< in the journal's changed list
};

class TransformJournal {
 public:
  TransformJournal() = default;
  TransformJournal(const TransformJournal&) = delete;
  TransformJournal& operator=(const TransformJournal&) = delete;
  /// Every watch must have been ended first (the watches live in their watchers).
  ~TransformJournal();

  /// Starts noting `t`'s changes in `watch` (ends a watch it held before). Noting never allocates:
  /// room for every watch is made here.
  void Watch(TransformWatch& watch, Transform& t);
  /// Ends the watch; harmless when it is not watching.
  void Unwatch(TransformWatch& watch);

  /// The watches whose transform (or a parent) moved, or whose object changed layer, since the
  /// last Clear: each once, in the order they first changed. A watch whose transform was
  /// destroyed leaves the list.
  const std::vector<TransformWatch*>& changed() const { return changed_; }
  void Clear();
  std::size_t watching() const { return watching_; }

 private:
  friend class Transform;
  void Note(TransformWatch& watch) {
    watch.noted = true;
    changed_.push_back(&watch);  // capacity made in Watch
  }
  void Drop(TransformWatch& watch);  // the transform goes: out of the changed list

  std::vector<TransformWatch*> changed_;
  std::size_t watching_ = 0;
};

}  // namespace engine
