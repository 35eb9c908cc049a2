#pragma once
// ResManager: the game's one loader of resources by path. A caller queues a path with a number of
// copies; the manager loads every queued resource asynchronously and only once all of them are in
// does it hand the copies out, oldest request first, at most frameLoadNum per frame (copies are
// instantiated here, so the budget spreads their cost over frames). Each copy goes to the
// request's callback and, as (Msg_Resouce_Load, Cmd = path, GameObj = copy), to the bus; when the
// queue has emptied the bus gets "All". Nothing is kept once a request is handed out: asking again
// loads again.
//
// A copy is the new instance of a prefab (a GameObject) or, when the request does not instantiate
// or the resource is plain text, the loaded resource itself (a ResAsset). A path that names no file
// hands out its copies as null, silently.
#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/resources/resources.h"
#include "game/resources/res_asset.h"

namespace TarnFramework::Core {

/// Told about each copy of a request. A callback that goes away while its request is queued is
/// dropped from it (its copies are still handed out to the bus).
class IResLoadCallback {
 public:
  virtual ~IResLoadCallback();
  /// `_obj`: the copy (GameObject or ResAsset), null when the path names no resource. A ResAsset is
  /// valid for the call; keep it with shared_from_this(). `_data`: the request's data, unchanged.
  virtual void OnLoad(const std::string& path, engine::Object* _obj, const std::any& _data) = 0;
};

/// How a request's resource is read.
enum class ResLoadKind {
  Any,         ///< whatever the file is: a prefab document is instantiated, other text is handed as is
  GameObject,  ///< a prefab; a document that is not one is logged and hands out null
};

/// One queued request.
struct ResLoadCell {
  std::string path;
  /// Copies still to hand out.
  int number = 0;
  /// The loaded resource; null until its load has finished, and when the path names no file.
  std::shared_ptr<ResAsset> preload;
  /// Told about each copy; may be null. Not owned.
  IResLoadCallback* callback = nullptr;
  /// Passed back unchanged.
  std::any data;
  /// Hand out new instances (true) or the resource itself (false).
  bool isInstantiate = true;
  ResLoadKind kind = ResLoadKind::Any;
  /// Its asynchronous load has finished (whatever it found).
  bool loaded = false;
};

class ResManager : public engine::Component {
 public:
  /// The loader; set by ResourceKit, cleared with the framework root.
  static ResManager* instance;

  /// Default hand-out budget per frame.
  static constexpr int Frame_Load_Count = 15;

  /// Copies handed out per frame at most. Each step of a load plan sets it, and it keeps the last
  /// value given. Values below 1 count as 1.
  int frameLoadNum = Frame_Load_Count;
  /// Queued requests in order of arrival.
  std::vector<std::shared_ptr<ResLoadCell>> resLoadCells;
  /// Requests whose resource has loaded and that are not handed out completely.
  int number = 0;
  /// 0 = waiting for loads, 1 = handing out.
  int status = 0;

  ResManager() = default;
  ~ResManager() override;

  /// Queues `_number` copies of `_path` (any resource type).
  void LoadRes(std::string_view _path, int _number, IResLoadCallback* _callback = nullptr,
               bool _isInstantiate = true, std::any _data = {});
  /// As LoadRes, reading the resource as T: engine::GameObject for prefabs (the pools load scene
  /// objects this way); ResAsset or engine::Object for any resource.
  template <class T>
  void LoadRes(std::string_view _path, int _number, IResLoadCallback* _callback = nullptr,
               bool _isInstantiate = true, std::any _data = {}) {
    static_assert(std::is_same_v<T, engine::GameObject> || std::is_same_v<T, ResAsset> ||
                      std::is_same_v<T, engine::Object>,
                  "resources load as GameObject (prefabs) or as themselves");
    Queue(_path, _number, _callback, _isInstantiate, std::move(_data),
          std::is_same_v<T, engine::GameObject> ? ResLoadKind::GameObject : ResLoadKind::Any);
  }

  /// The per-frame hand-out; called by ResourceKit.
  void Logic();

  /// Drops `callback` from every queued request (its copies still go to the bus).
  void DropCallback(const IResLoadCallback* callback);

 private:
  void Queue(std::string_view path, int count, IResLoadCallback* callback, bool isInstantiate, std::any data,
             ResLoadKind kind);
  void OnLoaded(const std::shared_ptr<ResLoadCell>& cell, const engine::ResourceHandle& resource);
  /// The copy to hand out next: a new instance, the resource itself, or null.
  engine::Object* MakeCopy(ResLoadCell& cell) const;
  /// Removes the cell at `index` from the queue.
  void FinishCell(std::size_t index);
};

}  // namespace TarnFramework::Core
