#pragma once
// Prints every post on every channel of the game's event bus, and every log line, with the game
// time at which it happened.
#include <ostream>

#include "game/framework/notify_event.h"

namespace ridgeline_app {

class BusPrinter {
 public:
  explicit BusPrinter(std::ostream& out);
  ~BusPrinter();
  BusPrinter(const BusPrinter&) = delete;
  BusPrinter& operator=(const BusPrinter&) = delete;

  /// Listens on every channel (call once the bus exists).
  void Attach();
  void Detach();
  void OnEvent(TarnFramework::Core::NotifyEvent* evt);
  int posts() const { return posts_; }
  int lines() const { return lines_; }

 private:
  void Stamp();
  std::ostream& out_;
  int sink_ = 0;
  bool attached_ = false;
  int posts_ = 0;
  int lines_ = 0;
};

}  // namespace ridgeline_app
