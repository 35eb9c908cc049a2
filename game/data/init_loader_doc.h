#pragma once
// InitLoader_Doc: the start-up step that loads the configuration tables. It makes the file-backed
// cache group "GlobalData" with the boss progress in it, asks for the five table resources and
// reads each as it arrives: the rider, paint, motorbike and level tables and the global numbers.
// After the five comes the localization texts step; then the loader ends.
//
// A table that does not read stops start-up there: one error names the resource, the row and the
// member, and the loader never ends (a game with broken tables must not start).
#include <memory>
#include <string>

#include "engine/resources/resources.h"
#include "game/data/init_loader.h"

namespace RaceGame::Data {

class InitLoader_Doc : public InitLoader {
 public:
  /// Resources requested (5 once Begin has run).
  int loadDocCount = 0;
  /// Steps completed: one per table read, one for the localization texts.
  int loadTimes = 0;

  void Begin() override;
  /// A requested resource has arrived (`_obj` is empty when the path names no file).
  void OnLoad(const std::string& path, const engine::ResourceHandle& _obj);
  /// One step done; after the last table, the localization texts, then End.
  void OnDocComplete();
  /// loadTimes / (loadDocCount + 1): six equal steps; 0 before anything is requested.
  float GetPercent() override;

  /// A table did not read and start-up stopped.
  bool HasFailed() const { return failed_; }

 private:
  void Request(const std::string& path);
  void Fail(const std::string& message);

  bool failed_ = false;
  // Loads that arrive after the loader is gone find this expired.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace RaceGame::Data
