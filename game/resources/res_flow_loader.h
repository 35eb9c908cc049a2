#pragma once
// ResFlowLoader: a load plan run one step at a time on top of the resource manager. Each step is a
// path with a number of copies and a hand-out budget per frame; a pool step fills an object pool
// instead of handing its copies out. The flow counts the copies of its running step as they are
// announced on the bus (Msg_Resouce_Load with the step's path), moves handed-out scene objects
// under the step's parent, and reports progress per copy and per step. Used once: Begin runs the
// plan to its end and calls the end action.
//
//   ResFlowLoader flow(this);
//   flow.Add("Level/Moto/Moto01", 2, 10, true, poolParent);
//   flow.AddTexture("Texture/Road01");
//   flow.Begin([this] { OnLoadingOver(); });
#include <any>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace TarnFramework::Core {

class NotifyEvent;

/// Progress of a flow.
class IResFlowLoaderCallback {
 public:
  virtual ~IResFlowLoaderCallback() = default;
  /// One copy of the running step arrived; `left` copies of the step are still expected.
  /// `target` is the copy as handed out (for a pool step, the object now idle in its pool); null
  /// when the path names no resource.
  virtual void OnObjectLoad(engine::Object* target, const std::string& path, int left,
                            const std::any& data) = 0;
  virtual void OnStepComplete(const std::string& path) = 0;
  virtual void OnAllComplete() = 0;
};

/// One step of a plan.
struct ResFlowNode {
  /// Copies to load. A step of fewer than 1 loads nothing and completes at once.
  int count = 1;
  std::string path;
  /// Hand-out budget per frame while the step runs.
  int frameLoad = 1;
  /// Fill an object pool instead of handing out.
  bool isPoolNode = false;
  /// Parent of the copies: the pool's container, or the new parent of handed-out copies (none:
  /// the scene root).
  engine::Ref<engine::Transform> poolParent;
  /// The pool emptied with the race scene (true) or the one kept for the run (false).
  bool isDestoryPool = true;
  /// Hand out instances (true) or the resource itself; pool steps always instantiate.
  bool isInstantiate = true;
  /// The caller's tag, passed to OnObjectLoad.
  std::any data;
};

class ResFlowLoader {
 public:
  /// The plan in order. A deque, so the node Add returns stays valid as steps are added.
  std::deque<ResFlowNode> resFlowNodes;
  /// Index of the running step.
  int id = 0;
  /// Called once at the end.
  std::function<void()> callback;
  /// Path of the running step.
  std::string currentPath;
  /// Copies of the running step still expected.
  int currentCount = 0;
  /// The running step fills a pool.
  bool isPool = false;
  /// Progress listener; may be null. Not owned.
  IResFlowLoaderCallback* flowLoaderCallback = nullptr;
  /// Parent for handed-out copies of the running step.
  engine::Ref<engine::Transform> currentParent;

  ResFlowLoader() = default;
  explicit ResFlowLoader(IResFlowLoaderCallback* _callback) : flowLoaderCallback(_callback) {}
  /// A flow that goes away while running stops listening (its remaining steps never run).
  ~ResFlowLoader();
  ResFlowLoader(const ResFlowLoader&) = delete;
  ResFlowLoader& operator=(const ResFlowLoader&) = delete;

  /// Appends a step; the caller may set the returned node's data. Valid while the flow lives.
  ResFlowNode& Add(const std::string& _path, int count, int frameLoad, bool _isInPool = false,
                   engine::Transform* _parent = nullptr, bool _isDestoryPool = true,
                   bool _isInstantiate = true);
  /// One copy of the resource itself, one per frame (textures and materials kept in caches).
  ResFlowNode& AddTexture(const std::string& _path);
  ResFlowNode& AddMaterial(const std::string& _path);
  /// Appends prepared steps.
  void Add(const std::vector<ResFlowNode>& nodes);

  /// Runs the plan; `action` (may be empty) is called once when the last step completes.
  void Begin(std::function<void()> action);
  /// True from Begin until the end.
  bool IsRunning() const { return listening_; }

  /// The bus handler on Msg_Resouce_Load.
  void OnMsg(NotifyEvent* notify);

 private:
  /// Starts step `id`, skipping steps that have nothing to load; ends the flow after the last.
  void StartStep();
  void End();
  void Listen(bool on);

  bool listening_ = false;
};

}  // namespace TarnFramework::Core
