#pragma once
// SimplePool<T>: a plain first-in first-out queue of reusable things (transforms of a container's
// children, mostly). The queue is a ring over storage set up by Init, so taking and returning never
// allocate while no more than the initial number are in it.
#include <cstddef>
#include <stdexcept>
#include <utility>
#include <vector>

namespace TarnFramework::Core {

/// A first-in first-out ring queue that grows only when full.
template <class T>
class SimpleQueue {
 public:
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  std::size_t capacity() const { return slots_.size(); }
  void reserve(std::size_t n) {
    if (n > slots_.size()) Regrow(n);
  }
  void push(T t) {
    if (count_ == slots_.size()) Regrow(slots_.empty() ? 8 : slots_.size() * 2);
    slots_[(head_ + count_) % slots_.size()] = std::move(t);
    ++count_;
  }
  /// The oldest; the queue must not be empty.
  T pop() {
    T t = std::move(slots_[head_]);
    slots_[head_] = T{};
    head_ = (head_ + 1) % slots_.size();
    --count_;
    return t;
  }
  const T& front() const { return slots_[head_]; }
  /// The i-th oldest.
  const T& at(std::size_t i) const { return slots_[(head_ + i) % slots_.size()]; }
  void clear() {
    for (T& s : slots_) s = T{};
    head_ = 0;
    count_ = 0;
  }

 private:
  void Regrow(std::size_t n) {
    std::vector<T> next(n);
    for (std::size_t i = 0; i < count_; ++i) next[i] = std::move(slots_[(head_ + i) % slots_.size()]);
    slots_.swap(next);
    head_ = 0;
  }
  std::vector<T> slots_;
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

template <class T>
class SimplePool {
 public:
  /// Queued things, oldest first.
  SimpleQueue<T> freeObject;

  /// Queues every element in order (after what is queued already).
  void Init(const std::vector<T>& data) {
    freeObject.reserve(freeObject.size() + data.size());
    for (const T& t : data) freeObject.push(t);
  }
  /// The same as Recycle.
  void Add(T _t) { Recycle(std::move(_t)); }
  /// Appends to the queue.
  void Recycle(T _t) { freeObject.push(std::move(_t)); }
  /// Takes the oldest. Throws std::out_of_range when the queue is empty.
  T Get() {
    if (freeObject.empty()) throw std::out_of_range("SimplePool.Get: the pool is empty");
    return freeObject.pop();
  }
  /// Queue length.
  int Left() const { return static_cast<int>(freeObject.size()); }
  void Clear() { freeObject.clear(); }
};

}  // namespace TarnFramework::Core
