/*
 * Links each watch into a list headed on its transform and keeps the journal's changed list in
 * step with it, so a moving transform reaches its watches directly and notes them without
 * allocating.
 */
#include "engine/core/transform_journal.h"

#include <algorithm>
#include <cassert>

#include "engine/core/transform.h"

namespace engine {

TransformJournal::~TransformJournal() {
  assert(watching_ == 0 && "a watch outlived its journal");
}

void TransformJournal::Watch(TransformWatch& watch, Transform& t) {
  Unwatch(watch);
  watch.transform = &t;
  watch.journal = this;
  watch.noted = false;
  watch.next = t.watches_;
  t.watches_ = &watch;
  t.ForgetBelow();  // the lists of watched transforms above it
  ++watching_;
  // A watch is in the changed list at most once, so room for watching_ entries is enough. With a
  // capacity of 64, the 65th watch reserves 130.
  if (changed_.capacity() < watching_) changed_.reserve(std::max<std::size_t>(64, watching_ * 2));
}

void TransformJournal::Unwatch(TransformWatch& watch) {
  if (watch.journal == nullptr) return;
  if (watch.journal != this) {
    watch.journal->Unwatch(watch);
    return;
  }
  if (watch.transform != nullptr) {
    watch.transform->ForgetBelow();
    for (TransformWatch** link = &watch.transform->watches_; *link != nullptr; link = &(*link)->next) {
      if (*link == &watch) {
        *link = watch.next;
        break;
      }
    }
  }
  // Without this the changed list would keep a pointer to a watch that its owner may free.
  Drop(watch);
  watch.transform = nullptr;
  watch.journal = nullptr;
  watch.next = nullptr;
  --watching_;
}

void TransformJournal::Drop(TransformWatch& watch) {
  if (!watch.noted) return;
  changed_.erase(std::find(changed_.begin(), changed_.end(), &watch));
  watch.noted = false;
}

void TransformJournal::Clear() {
  for (TransformWatch* w : changed_) w->noted = false;
  changed_.clear();
}

}  // namespace engine
