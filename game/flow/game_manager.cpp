/*
 * Runs one race from scene start to finish. Awake gathers the scene pieces and works out where the
 * finish lies, InitGame binds the assembled racers to the road, and SetPos places them on the grid
 * a frame later. GameBegin releases them directly or through the boss starter's callback. The
 * shared status gates the steps: 2 lets FixedUpdate move riders and camera, while 1 also lets
 * Update rank the field, look for stuck riders and serve the reset queue. The drivers list can
 * hold null for a racer that had no control, so loops over it must test each entry.
 */
#include "game/flow/game_manager.h"

#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/mathf.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/scene/fields.h"
#include "engine/spline/spline_computer.h"
#include "engine/tween/tween.h"
#include "game/data/cache_group.h"
#include "game/data/cache_manager.h"
#include "game/data/game_define.h"
#include "game/data/game_helper.h"
#include "game/framework/vell_notify_msg_helper.h"
#include "game/race/moto/buff_nitrogen.h"
#include "game/race/moto/effect_control.h"
#include "game/race/moto/moto_agent_control.h"
#include "game/race/moto/moto_drive_control.h"
#include "game/race/moto/reset_queue.h"
#include "game/race/road/begin_queue.h"
#include "game/race/road/reset_points.h"
#include "game/race/road/road_spline_replace_data.h"
#include "game/race/road/road_width.h"
#include "game/race/util/speed_random.h"

namespace RaceGame::Flow {

using engine::Vector3;
using Moto::MotoUserControl;

namespace {
template <class I>
I* As(const engine::Ref<engine::Component>& r) {
  // Gives null both when the reference is empty and when the component lacks the interface, so
  // callers need one test.
  return dynamic_cast<I*>(r.Get());
}
}  // namespace

// ---- read-outs -----------------------------------------------------------------------------------

int GameManager::PlayerRank() const {
  return player != nullptr ? player->Rank : 0;
}

float GameManager::PlayerLevelProgress() const {
  // Measures against the range set in Awake, not the whole road: with the finish at fraction 0.9,
  // a player at 0.45 is halfway.
  return player != nullptr ? levelProgress.InverseLerp(player->percent()) : 0.0f;
}

float GameManager::PlayerSpeedProgress() const {
  if (player == nullptr || !player->driveControl) return 0.0f;
  return player->driveControl->SpeedPercent;
}

int GameManager::PlayerSpeed() const {
  if (player == nullptr) return 0;
  const float speed = player->driveControl ? player->driveControl->CurrentSpeed : 0.0f;
  return player->N2Speed + static_cast<int>(speed);
}

MotoUserControl* GameManager::GetDriver(int _index) const {
  if (_index < 0 || _index >= DriverCount()) return nullptr;
  return drivers[static_cast<std::size_t>(_index)];
}

Road::RoadWidth* GameManager::GetRoadWidth() {
  return roadWidth.Get();
}

int GameManager::PlayerIndex() const {
  return beginQueue ? beginQueue->PlayerIndex : 0;
}
float GameManager::EndingPos() const {
  return beginQueue ? beginQueue->EndingPos : 1.0f;
}

// ---- creation ------------------------------------------------------------------------------------

engine::SplineComputer* GameManager::RaceSpline() const {
  // Needs both the flag and a set splineBuild, otherwise the race road is used. GetSpline can fill
  // splineBuild and so change this answer later.
  return isInitBySplineBuild && splineBuild ? splineBuild.Get() : spline.Get();
}

void GameManager::Awake() {
  engine::Runtime& rt = gameObject().runtime();
  camera = engine::Camera::main();
  // A reference assigned in the scene wins; the search only fills one left empty.
  if (!resetPoints) resetPoints = rt.FindObjectOfType<Road::ResetPoints>();
  if (!beginQueue) beginQueue = rt.FindObjectOfType<Road::BeginQueue>();
  std::vector<engine::Component*> all;
  rt.FindObjectsOfType<engine::Component>(all);
  for (engine::Component* c : all) {
    // The first component that implements the interface is kept. Its presence alone makes
    // GameBegin wait for the starter, whatever RoundCount says.
    if (dynamic_cast<IRaceBossStarter*>(c) != nullptr) {
      bossGirl = c;
      break;
    }
  }
  // Without a grid there is no finish position to read, so the finish is not initialised and
  // levelProgress keeps its default of 0 to 1.
  if (!beginQueue) {
    engine::Log::Error("GameManager '" + gameObject().name() + "': beginQueue: no start grid in the scene");
    return;
  }
  const float endingPos = beginQueue->EndingPos;
  // This has to come before the projection below, which reads the position that Init gives the
  // finish.
  if (IRaceEnding* ending = As<IRaceEnding>(endingEvent))
    ending->Init(splineBuild ? splineBuild.Get() : spline.Get(), endingPos, RoundCount);
  levelProgress.Init(0.0f, 1.0f);
  if (endingPos < 1.0f && spline && endingEvent) {
    // The search is confined to a tenth of the road either side of endingPos, so a stretch that
    // passes close by elsewhere is not matched. For endingPos 0.8 the window is 0.7 to 0.9.
    const engine::SplineSample s =
        spline->spline().Project(endingEvent->transform().position(), endingPos - 0.1f, endingPos + 0.1f);
    levelProgress.Init(0.0f, s.fraction);
  }
}

// ---- the field -----------------------------------------------------------------------------------

void GameManager::InitGame(const std::vector<IRaceActorEntry*>& _drivers) {
  buffFactory = std::make_unique<Moto::BuffFactory>();
  buffFactory->Init();
  // Slots start as null and stay so for a racer that fails below, which keeps each index in step
  // with its entry and grid slot.
  drivers.assign(_drivers.size(), nullptr);
  rank.assign(_drivers.size() + 1, -1);
  rankKey_.assign(_drivers.size(), 0.0f);
  player = nullptr;

  const int motoId = Data::GameDefine::PlayerMotoId;
  const float handling = Data::GameHelper::GetMotoParams(0, motoId);
  const float maxSpeed = Data::GameHelper::GetMotoParams(1, motoId);
  const float acc = Data::GameHelper::GetMotoParams(2, motoId);

  const int rivals = static_cast<int>(_drivers.size()) - 1;
  Race::SpeedRandom speeds;
  // Later levels widen the spread of rival bonuses: level_progress 3 gives 0.5 and an upper bound
  // of 25, and from 6 on it stays at 40.
  const float progress = engine::Mathf::Clamp01(static_cast<float>(Data::GameDefine::level_progress) / 6.0f);
  if (rivals > 0) speeds.Init(5.0f, engine::Mathf::Lerp(10.0f, 40.0f, progress), rivals);

  int playerIndex = -1;
  for (std::size_t i = 0; i < _drivers.size(); ++i) {
    IRaceActorEntry* entry = _drivers[i];
    MotoUserControl* control = entry != nullptr ? entry->GetControl() : nullptr;
    if (control == nullptr) {
      engine::Log::Error("GameManager '" + gameObject().name() + "': drivers[" + std::to_string(i) +
                         "]: racer without a motorbike control");
      continue;
    }
    drivers[i] = control;
    control->poolNode = dynamic_cast<engine::Component*>(entry);
    control->manager = this;
    entry->AddCollider2Cache(*this);
    // Riders are bound to RaceSpline(), whereas SetPos measures grid distances on spline; the two
    // differ when isInitBySplineBuild selects the built road.
    control->Init(RaceSpline(), normalStatus, normalType, resetPoints.Get(), resetQueue.Get());
    if (control->gameObject().CompareTag(MotoUserControl::kPlayerTag)) {
      player = control;
      if (control->effectControl && camera != nullptr) control->effectControl->camera = &camera->transform();
      control->SetParams(handling, maxSpeed, acc);
      playerIndex = static_cast<int>(i);
    } else {
      // Boss rivals get the fixed bonus and draw nothing from speeds; otherwise each rival takes
      // one draw from the set prepared for exactly this many rivals.
      const float bonus = IsBossLevel() ? kBossRivalBonus : speeds.RandomSpeed();
      control->SetParams(handling, maxSpeed + bonus, acc + kRivalExtraAcc);
    }
    control->UpdateGameInfo(this);
  }
  if (player == nullptr)
    engine::Log::Error("GameManager '" + gameObject().name() + "': drivers: no racer tagged \"Player\"");
  // A second pass is needed because the player may stand after some rivals in the list, so the
  // pointer is not known until the first loop ends.
  for (MotoUserControl* d : drivers) {
    if (auto* agent = dynamic_cast<Moto::MotoAgentControl*>(d); agent != nullptr && !agent->isPlayer)
      agent->player = player;
  }
  const int slot = PlayerIndex();
  // Moves the player to the index that PlayerIndex() reports, and the rival there takes the
  // vacated one. A player assembled at 5 with grid index 2 swaps with rival 2. This must precede
  // SetPos, which pairs drivers[i] with grid slot i.
  if (playerIndex >= 0 && playerIndex != slot && slot >= 0 && slot < DriverCount())
    std::swap(drivers[static_cast<std::size_t>(playerIndex)], drivers[static_cast<std::size_t>(slot)]);

  if (player != nullptr && player->effectControl && camera != nullptr) {
    // The nitro camera move and the wind lines live on the race camera.
    engine::Transform& cam = camera->transform();
    // The loop does not stop at a match, so the last component with the interface is the one used.
    for (const auto& c : cam.gameObject().components())
      if (dynamic_cast<Moto::ICameraN2*>(c.get()) != nullptr) player->effectControl->CameraN2 = c.get();
    if (engine::Transform* wind = cam.Find("Fx_WindLine"))
      player->effectControl->windLine = wind->gameObject().GetComponent<engine::ParticleSystem>();
  }
  if (IRaceCameraRig* rig = As<IRaceCameraRig>(autoCam); rig != nullptr && player != nullptr)
    rig->SetTarget(&player->transform());
  // From here physics steps run for the riders, while ranking and stuck checks wait for status 1.
  status = 2;
  StartRoutine(SetPos());
  if (roadWidth) roadWidth->RemapSpline(spline.Get());
  if (roadReplaceData) roadReplaceData->RemapSpline(spline.Get());
}

// Turns each grid node into a distance along the road and a sideways offset. It first waits a
// frame, then places the riders, and after a further 800 ms moves the camera to its starting pose.
engine::Routine GameManager::SetPos() {
  co_await engine::WaitFrames(1);
  engine::SplineComputer* road = spline.Get();
  if (road == nullptr || !beginQueue) co_return;
  const engine::Spline& sp = road->spline();
  const float L = sp.Length();
  const engine::SplineSample S = sp.Evaluate(sp.PointCount() > 0 ? sp.PointFraction(0) : 0.0f);
  const glm::mat4 M = glm::translate(glm::mat4(1.0f), S.position) * glm::mat4_cast(S.rotation);
  // The inverse takes a world point into the frame of the road's first point, where x is the
  // sideways offset and z runs along the road.
  const glm::mat4 inv = glm::inverse(M);
  for (std::size_t i = 0; i < drivers.size(); ++i) {
    engine::Transform* slot = beginQueue->GetPosNode(static_cast<int>(i));
    MotoUserControl* d = drivers[i];
    if (slot == nullptr || d == nullptr) continue;
    const Vector3 world = slot->position();
    const Vector3 local = Vector3(inv * glm::vec4(world, 1.0f));
    // A slot behind the first point has negative z and is counted back from the end of the road:
    // with length 1500 and z of -12 the distance is 1488.
    const float distance = local.z > 0.0f ? local.z : L + local.z;
    // Takes the sideways offset out of the world position, since the offset is handed over
    // separately as local.x.
    const Vector3 position = world - S.right * local.x;
    d->ResetUserByQueue(distance, local.x, position, Moto::MotoUserStatus::Idle);
    // A slot wrapped round on a long road would otherwise record nearly a full lap: length 2500
    // and z of -12 give 2488, which is stored as 0. The 1488 of a shorter road is kept.
    d->start_distance = distance > kFarGridDistance ? 0.0f : distance;
  }
  co_await engine::WaitMs(800);
  if (player != nullptr) {
    // The rig goes first; the camera's world pose is set afterwards, so a camera hanging under the
    // rig is not carried off it.
    if (engine::Component* rig = autoCam.Get()) rig->transform().SetPosition(player->transform().position());
  }
  if (camera != nullptr && beginQueue && beginQueue->CameraPos) {
    engine::Transform* pose = beginQueue->CameraPos.Get();
    camera->transform().SetPositionAndRotation(pose->position(), pose->rotation());
  }
}

// ---- start ---------------------------------------------------------------------------------------

bool GameManager::GameBegin() {
  if (auto* starter = dynamic_cast<IRaceBossStarter*>(bossGirl)) {
    // The starter calls back later, when this manager may be gone; the reference is resolved again
    // inside the callback instead of capturing a bare pointer.
    engine::Ref<GameManager> self(this);
    starter->Begin([self] {
      if (GameManager* m = self.Get()) m->_GameBegin(true);
    });
    // False tells the caller that the race has not started yet; _GameBegin will run from the
    // callback and show the HUD itself.
    return false;
  }
  _GameBegin(false);
  return true;
}

void GameManager::_GameBegin(bool _isSend) {
  if (camera != nullptr) {
    engine::Tween::FieldOfView(camera, 75.0f, 1.0f);
    // Eases the camera from the grid pose set by SetPos back to the origin of its parent, with the
    // rotation following over the same time.
    engine::Tween::LocalMove(&camera->transform(), Vector3(0.0f), 0.6f);
    engine::Tween::LocalRotate(&camera->transform(), engine::Quaternion(1, 0, 0, 0), 0.6f);
  }
  for (MotoUserControl* d : drivers)
    if (d != nullptr) d->Begin();
  status = 1;
  if (_isSend) TarnFramework::Core::VellNotifyMsgHelper::Send_GameCmd("ShowUI");
}

void GameManager::PlayerUseN2() {
  if (player == nullptr || !buffFactory) return;
  player->AddBuff(buffFactory->GetBuff<Moto::Buff_Nitrogen>());
}

void GameManager::OnEnding() {
  if (player == nullptr) return;
  if (player->effectControl) player->effectControl->DisableWind();
  if (TarnFramework::Core::CacheGroup* cache = TarnFramework::Core::CacheManager::Default())
    cache->SetInt("Rank", player->Rank);
}

Vector3 GameManager::World2Screen(const Vector3& _pos) {
  return camera != nullptr ? camera->WorldToScreenPoint(_pos) : Vector3(0.0f);
}

// ---- steps ---------------------------------------------------------------------------------------

void GameManager::FixedUpdate() {
  if (status != 1 && status != 2) return;
  for (MotoUserControl* d : drivers)
    if (d != nullptr) d->FixedLogic();
  // Runs after the riders have stepped, so the rig follows the player's position and up direction
  // from this same step.
  if (IRaceCameraRig* rig = CameraRig(); rig != nullptr && player != nullptr)
    rig->FixedLogic(player->CameraFollowUp());
}

IRaceCameraRig* GameManager::CameraRig() {
  engine::Component* source = autoCam.Get();
  if (source == nullptr) return nullptr;
  // Ids are never reused, so the same id is the same live component.
  if (!(autoCam == rigSource_)) {
    rigSource_ = autoCam;
    rig_ = dynamic_cast<IRaceCameraRig*>(source);
  }
  return rig_;
}

void GameManager::Update() {
  if (status != 1) return;
  stuck_tick += engine::Time::DeltaTime();
  if (stuck_tick >= stuck_time) {
    for (MotoUserControl* d : drivers)
      if (d != nullptr) d->StuckCheck();
    // Restarts from zero instead of carrying the remainder over, so checks are at least stuck_time
    // apart.
    stuck_tick = 0.0f;
  }
  RankLogic();
  if (resetQueue) resetQueue->Logic();
}

// One insertion step: rank[0..len) must already be sorted by ascending progress, and rider id is
// put in its place. Position p means rank n - p, so the last position is rank 1. With progress
// 0.5, 0.2 and 0.3 for riders 0, 1 and 2, the pass ends with rank as 1, 2, 0 and rider 0 first.
void GameManager::SortOne(int len, int id) {
  const int n = DriverCount();
  // Each rider's progress is read once a pass (ranking moves no one): the riders before this one
  // in the pass were read when they were placed.
  const float mine = drivers[static_cast<std::size_t>(id)]->percentForRank();
  rankKey_[static_cast<std::size_t>(id)] = mine;
  for (int j = 0; j < len; ++j) {
    const int other = rank[static_cast<std::size_t>(j)];
    // The comparison is strict, so on equal progress the rider with the higher index lands further
    // back in the array and gets the better rank.
    if (mine < rankKey_[static_cast<std::size_t>(other)]) {
      for (int k = len; k > j; --k) {
        rank[static_cast<std::size_t>(k)] = rank[static_cast<std::size_t>(k - 1)];
        // A shifted rider is told its new rank at once. Ranks sent during a pass are provisional
        // and become final only after the last insertion.
        drivers[static_cast<std::size_t>(rank[static_cast<std::size_t>(k)])]->UpdateRank(n - k);
      }
      rank[static_cast<std::size_t>(j)] = id;
      drivers[static_cast<std::size_t>(id)]->UpdateRank(n - j);
      return;
    }
  }
  rank[static_cast<std::size_t>(len)] = id;
  drivers[static_cast<std::size_t>(id)]->UpdateRank(n - len);
}

void GameManager::RankLogic() {
  const int n = DriverCount();
  if (static_cast<int>(rank.size()) != n + 1) rank.assign(static_cast<std::size_t>(n) + 1, -1);
  if (static_cast<int>(rankKey_.size()) != n) rankKey_.assign(static_cast<std::size_t>(n), 0.0f);
  std::fill(rank.begin(), rank.end(), -1);
  for (int id = 0; id < n; ++id) {
    // SortOne dereferences every rider it handles, so the pass ends here; the remaining positions
    // stay at -1.
    if (drivers[static_cast<std::size_t>(id)] == nullptr) return;  // a racer failed to assemble
    SortOne(id, id);
  }
}

// ---- collider look-up ----------------------------------------------------------------------------

void GameManager::AddCache(const std::string& _key, MotoUserControl* _control) {
  // emplace does not overwrite: on a duplicate name the motorbike registered first keeps it and
  // the new one is only logged.
  if (!colliderCache.emplace(_key, _control).second)
    engine::Log::Error("GameManager '" + gameObject().name() + "': colliderCache: key '" + _key +
                       "' is already registered");
}

MotoUserControl* GameManager::GetCache(const std::string& _key) {
  const auto it = colliderCache.find(_key);
  return it != colliderCache.end() ? it->second : nullptr;
}

// Picks a road once and stores it in splineBuild, so later calls return the same one. A lone road
// is taken whatever its name; among several, the longest wins. With no candidate the result is
// null and the search runs again next time.
engine::SplineComputer* GameManager::GetSpline() {
  if (splineBuild) return splineBuild.Get();
  std::vector<engine::SplineComputer*> roads;
  gameObject().runtime().FindObjectsOfType<engine::SplineComputer>(roads);
  if (roads.size() == 1) {
    splineBuild = roads.front();
    return roads.front();
  }
  engine::SplineComputer* best = nullptr;
  for (engine::SplineComputer* r : roads) {
    // Names containing "(1)" are passed over only when there are several roads to choose from.
    if (r->gameObject().name().find("(1)") != std::string::npos) continue;
    if (best == nullptr || r->Length() > best->Length()) best = r;
  }
  splineBuild = best;
  return best;
}

// Lists what scene data may set. The riders, player, camera and boss starter are left out because
// Awake and InitGame fill them.
void GameManager::Fields(engine::Fields& f) {
  f.Field("autoCam", autoCam);
  f.Field("spline", spline);
  f.Field("splineBuild", splineBuild);
  f.Field("roadWidth", roadWidth);
  f.Field("roadReplaceData", roadReplaceData);
  f.Field("endingEvent", endingEvent);
  f.Field("resetPoints", resetPoints);
  f.Field("resetQueue", resetQueue);
  f.Field("beginQueue", beginQueue);
  f.Field("GameUI", GameUI);
  f.Field("isInitBySplineBuild", isInitBySplineBuild);
  f.Field("stuck_time", stuck_time);
  f.Field("RoundCount", RoundCount);
  f.Enum("normalStatus", normalStatus);
  f.Enum("normalType", normalType);
}

}  // namespace RaceGame::Flow
