/*
 * Binds a pooled body and rider to one racer, and takes them apart again. Combine does the first
 * assembly and ReBindMoto a later change of motorbike; both mount the body and then share
 * BindBody, which moves wheels and colliders to suit it. UnBindMoto has to come before ReBindMoto,
 * which takes a new body without returning the old one. Exhaust and nitro flame hang on the body,
 * so they are bound after it and recycled before it.
 */
#include "game/flow/pool_node_controller.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/renderer.h"
#include "engine/scene/fields.h"
#include "game/data/game_define.h"
#include "game/data/game_helper.h"
#include "game/data/moto_data.h"
#include "game/data/script_data_manager.h"
#include "game/race/moto/effect_control.h"
#include "game/race/moto/moto_agent_control.h"
#include "game/race/moto/moto_drive_control.h"
#include "game/race/moto/rider_controller.h"
#include "game/resources/pool_manager.h"

namespace RaceGame::Res {

using engine::Vector3;
using TarnFramework::Core::PoolManager;

namespace {
/// The nitro flame of a starred motorbike: this followed by the star.
constexpr std::string_view kN2EffectPrefix = "Effect/Fx_Nitrogen_Exhaust0";

// The pointer is borrowed from the data manager and may be null, so callers check it before use.
const Data::MotoData<Data::MotoDataNode>* MotoTable() {
  return Data::ScriptDataManager::GetInstance<Data::MotoDataNode, Data::MotoData<Data::MotoDataNode>>().get();
}

// The painted shell is the motorbike's bulk; the first renderer stands in for a body without one.
engine::Renderer* Shell(const PoolNode_Moto& moto) {
  engine::Renderer* shell = nullptr;
  for (const engine::Ref<engine::Renderer>& r : moto.allRenders) {
    if (!r) continue;
    // Remembered as the fallback while the search for a tagged renderer goes on; the result is
    // null only when no slot holds a renderer.
    if (shell == nullptr) shell = r.Get();
    if (r->gameObject().CompareTag(PoolNode_Moto::kBodyColorTag)) return r.Get();
  }
  return shell;
}
}  // namespace

// Position and rotation are set after parenting, so nothing is left of the pose the part had in
// the pool. The half turn about y makes a part's local (0, 0, 1) point along (0, 0, -1) of
// motoRoot.
void PoolNode_Controller::Attach(engine::Transform& part) {
  part.SetParent(motoRoot.Get(), false);
  part.SetLocalPosition(Vector3(0.0f));
  part.SetLocalEulerAngles(Vector3(0.0f, 180.0f, 0.0f));
}

// The body must already be attached: a wheel position of zero is resolved from the mesh's place in
// the world. A body without ColliderParams gets its wheel colliders at the meshes, and ColliderFit
// leaves the body colliders where they are.
void PoolNode_Controller::BindBody(PoolNode_Moto& moto) {
  Moto::MotoUserControl* c = control.Get();
  SetWheel(0, moto.Wheel_F.Get(),
           moto.ColliderParams ? moto.ColliderParams->Collider_Wheel_F : Vector3(0.0f));
  SetWheel(1, moto.Wheel_B.Get(),
           moto.ColliderParams ? moto.ColliderParams->Collider_Wheel_B : Vector3(0.0f));
  ColliderFit(moto.ColliderParams.Get());
  ColliderSize(moto);
  // The body's own wheels hang under the wheel colliders now; the placeholders would show inside.
  ShowPlaceholderWheels(false);
  if (c != nullptr && c->effectControl) c->effectControl->fire = moto.effectFire.Get();
}

// Either part may be null; steps that need both, such as giving the rider this motorbike's clips,
// are then skipped.
void PoolNode_Controller::Combine(PoolNode_Dirver* driver, PoolNode_Moto* moto, bool _isPlayer) {
  // The 16 matches the digit buffer in N2EffectRes: the 27 characters of the prefix plus 16 fit in
  // the reserved 43, so writing the path later never reallocates.
  n2ResBuffer_.reserve(kN2EffectPrefix.size() + 16);
  motoNode = moto;
  driverNode = driver;
  if (driver != nullptr) Attach(driver->transform());
  if (moto != nullptr) Attach(moto->transform());
  Moto::MotoUserControl* c = control.Get();
  if (c != nullptr && driver != nullptr) {
    c->riderController = driver->riderController;
    if (Moto::RiderController* rider = driver->riderController.Get(); rider != nullptr && moto != nullptr)
      rider->SetAnimation(moto->Clips());
  }
  if (moto != nullptr) BindBody(*moto);
  if (!_isPlayer && moto != nullptr) RelayVisibility(*moto);
  if (_isPlayer && moto != nullptr) {
    // Reads motoNode, so it must follow the assignment above.
    AddExhaustsNode(Data::GameDefine::PlayerMotoId);
    moto->ChangeColor(Data::GameHelper::GetMotoColor(-1));
    // The rider takes the material now on the body, so the body is painted first.
    if (driver != nullptr) driver->ChangeColor(moto->GetMainMat());
  }
}

// Does nothing if the drive control, the mesh or the collider is absent. A negative id turns into
// a huge index and fails the range check.
void PoolNode_Controller::SetWheel(int id, engine::Transform* mesh, const Vector3& _pos) {
  Moto::MotoUserControl* c = control.Get();
  Moto::MotoDriveControl* drive = c != nullptr ? c->driveControl.Get() : nullptr;
  if (drive == nullptr || mesh == nullptr) return;
  const std::size_t i = static_cast<std::size_t>(id);
  if (i >= drive->m_WheelColliders.size() || !drive->m_WheelColliders[i]) return;
  engine::Transform& wheel = drive->m_WheelColliders[i]->transform();
  // Zero stands for "at the mesh" and uses world space; any other value is local to the collider's
  // parent.
  if (_pos == Vector3(0.0f))
    wheel.SetPosition(mesh->position());
  else
    wheel.SetLocalPosition(_pos);
  if (i < drive->m_WheelMeshes.size()) drive->m_WheelMeshes[i] = &mesh->gameObject();
  // Hung up last, after the collider has moved; done earlier, the mesh would be dragged along with
  // it.
  mesh->SetParent(&wheel, true);
}

void PoolNode_Controller::ColliderFit(const MotoColliderParams* p) {
  if (p == nullptr) return;
  if (engine::Transform* f = Collider_Front.Get()) f->SetLocalPosition(p->Collider_Front);
  if (engine::Transform* b = Collider_Back.Get()) b->SetLocalPosition(p->Collider_Back);
  if (engine::Transform* m = Collider_Mid.Get()) {
    Vector3 s = m->localScale();
    // The middle box covers nine tenths of the distance between the end colliders: front z 0.7 and
    // back z -0.6 give 1.3 * 0.9 = 1.17. The x and y scales stay, and ColliderSize divides by
    // them.
    s.z = std::fabs(p->Collider_Front.z - p->Collider_Back.z) * 0.9f;
    m->SetLocalScale(s);
    m->SetLocalPosition(p->Collider_Mid);
  }
}

// Returns false for a missing, flat or non-finite shell; `size` may have been written by then, so
// use it only on true.
bool PoolNode_Controller::BodyShellSize(const PoolNode_Moto& moto, Vector3& size) {
  const engine::Renderer* shell = Shell(moto);
  if (shell == nullptr) return false;
  const engine::Transform& body = moto.transform();
  const engine::Transform& at = shell->transform();
  const Vector3 lo = shell->localBounds.min();
  const Vector3 hi = shell->localBounds.max();
  Vector3 min(std::numeric_limits<float>::max());
  Vector3 max(std::numeric_limits<float>::lowest());
  // All eight corners are needed because the shell may be rotated against the body, and two
  // opposite corners alone would then give a wrong box. The bits of `corner` pick the side per
  // axis: 5 is hi.x, lo.y, hi.z.
  for (int corner = 0; corner < 8; ++corner) {
    const Vector3 local((corner & 1) != 0 ? hi.x : lo.x, (corner & 2) != 0 ? hi.y : lo.y,
                        (corner & 4) != 0 ? hi.z : lo.z);
    // Going through world space into the body's frame cancels the pose of the racer, so the size
    // does not depend on where it stands.
    const Vector3 p = body.InverseTransformPoint(at.TransformPoint(local));
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
  size = max - min;
  // Length is not checked, since ColliderSize uses only width and height.
  return std::isfinite(size.x) && std::isfinite(size.y) && size.x > 0.0f && size.y > 0.0f;
}

void PoolNode_Controller::ColliderSize(const PoolNode_Moto& moto) {
  Vector3 shell(0.0f);
  if (!BodyShellSize(moto, shell)) return;
  // The end spheres are as tall as the shell; the middle box takes its cross-section (its length
  // is the z scale ColliderFit sets).
  for (engine::Transform* end : {Collider_Front.Get(), Collider_Back.Get()}) {
    auto* sphere = end != nullptr ? end->gameObject().GetComponent<engine::SphereCollider>() : nullptr;
    if (sphere == nullptr) continue;
    const Vector3 s = glm::abs(end->localScale());
    // A sphere collider grows with its largest axis scale, so that scale is divided out. A shell
    // 1.2 high with scale 0.5 gives a local radius of 0.5 * 1.2 / 0.5 = 1.2, which is 0.6 after
    // scaling.
    const float scale = std::max(s.x, std::max(s.y, s.z));
    if (scale > 0.0f) sphere->SetRadius(0.5f * shell.y / scale);
  }
  engine::Transform* mid = Collider_Mid.Get();
  auto* box = mid != nullptr ? mid->gameObject().GetComponent<engine::BoxCollider>() : nullptr;
  if (box != nullptr) {
    const Vector3 s = glm::abs(mid->localScale());
    // Starts from the present size, so z and any axis with zero scale keep their value. A shell
    // 0.4 wide with x scale 0.5 gives 0.8.
    Vector3 size = box->size();
    if (s.x > 0.0f) size.x = shell.x / s.x;
    if (s.y > 0.0f) size.y = shell.y / s.y;
    box->SetSize(size);
  }
}

void PoolNode_Controller::AddCollider2Cache(Flow::GameManager& manager) {
  for (engine::Ref<engine::Transform>* part : {&Collider_Front, &Collider_Back, &Collider_Mid}) {
    engine::Transform* t = part->Get();
    if (t == nullptr) continue;
    // The object's id is unique among live objects, so every body collider gets its own name.
    const engine::ObjectId id = t->gameObject().Id();
    // Generation fills the upper 32 bits and index the lower: generation 2, index 7 becomes
    // "8589934599". The rename comes before AddCache because the name is the key, and all three
    // keys lead to the same control.
    t->gameObject().set_name(std::to_string((static_cast<std::uint64_t>(id.generation) << 32) | id.index));
    manager.AddCache(t->gameObject().name(), control.Get());
  }
}

void PoolNode_Controller::AddExhaustsNode(int _moto_id) {
  // The old exhaust goes back before anything can fail, so a failed lookup leaves the racer with
  // none instead of one from another star level.
  if (PoolNode_Exhausts* old = exhaustsNode.Get()) old->Recycle(true);
  exhaustsNode = nullptr;
  const auto* table = MotoTable();
  PoolManager* pools = PoolManager::instance;
  PoolNode_Moto* moto = motoNode.Get();
  if (table == nullptr || pools == nullptr || moto == nullptr) return;
  const int star = table->GetStar(_moto_id);
  auto* node =
      dynamic_cast<PoolNode_Exhausts*>(pools->Get("Level/Exhausts/Exhaust0" + std::to_string(star), false));
  if (node == nullptr) return;
  exhaustsNode = node;
  node->ChangeColor(Data::GameHelper::GetMotoColor(-1), moto->defaultMatSingle);
  node->SetParentWithParams(moto->ExhaustPos.Get(), 0);
}

// The row and the body are checked before the racer is touched, so a failure leaves its bindings
// as they were.
void PoolNode_Controller::ReBindMoto(int _id) {
  const auto* table = MotoTable();
  PoolManager* pools = PoolManager::instance;
  const Data::MotoDataNode* row = table != nullptr ? table->GetData(_id) : nullptr;
  if (row == nullptr || pools == nullptr) return;
  auto* body = dynamic_cast<PoolNode_Moto*>(pools->Get(row->Res, false));
  if (body == nullptr) {
    engine::Log::Error("PoolNode_Controller '" + gameObject().name() + "': ReBindMoto: motorbike row " +
                       std::to_string(_id) + " Res \"" + row->Res + "\" is not a motorbike body");
    return;
  }
  // Set before AddExhaustsNode, which takes the exhaust's mounting point from motoNode.
  motoNode = body;
  Attach(body->transform());
  Moto::MotoUserControl* c = control.Get();
  if (c != nullptr && c->riderController) c->riderController->SetAnimation(body->Clips());
  BindBody(*body);
  AddExhaustsNode(_id);
  if (c != nullptr && c->driveControl) c->driveControl->RefreshBodyOffset();
  body->ChangeColor(Data::GameHelper::GetMotoColor(-1));
  if (PoolNode_Dirver* d = driverNode.Get()) d->ChangeColor(body->GetMainMat());
}

// Takes everything that hangs between racer and body apart, then returns the body. Safe to call
// without a body: the placeholder wheels are shown and the references cleared all the same.
void PoolNode_Controller::UnBindMoto() {
  PoolNode_Moto* moto = motoNode.Get();
  // The wheels hang under the racer's wheel colliders, so they must return to the body before it
  // is recycled, or it would reach its pool without them.
  if (moto != nullptr) moto->RestoreWheel();
  // The flame may hang under the body, so it is recycled first; otherwise it would go into the
  // pool along with the body.
  UnloadN2Effect();
  Moto::MotoUserControl* c = control.Get();
  if (c != nullptr && c->driveControl) {
    std::vector<engine::Ref<engine::GameObject>>& meshes = c->driveControl->m_WheelMeshes;
    // The drive control must not keep pointing at wheels that leave with the body, so the
    // placeholders take their slots.
    if (meshes.size() > 0 && EmptyFront) meshes[0] = &EmptyFront->gameObject();
    if (meshes.size() > 1 && EmptyBack) meshes[1] = &EmptyBack->gameObject();
  }
  if (PoolNode_Exhausts* e = exhaustsNode.Get()) e->Recycle(true);
  exhaustsNode = nullptr;
  if (moto != nullptr) moto->Recycle(true);
  motoNode = nullptr;
  ShowPlaceholderWheels(true);
}

void PoolNode_Controller::ShowPlaceholderWheels(bool _show) {
  for (engine::Transform* wheel : {EmptyFront.Get(), EmptyBack.Get()})
    if (wheel != nullptr) wheel->gameObject().SetActive(_show);
}

void PoolNode_Controller::RelayVisibility(PoolNode_Moto& moto) {
  // The engine tells a renderer's own object when the race camera stops seeing it; the rival's
  // control, which slows down out of view, sits above the body on the motorbike's object, so the
  // shell passes the news up.
  engine::Renderer* shell = Shell(moto);
  // A pooled body can come back with the relay still on it; the check prevents a second one.
  if (shell != nullptr && shell->GetComponent<Moto::MotoAgentVisibilityRelay>() == nullptr)
    shell->gameObject().AddComponent<Moto::MotoAgentVisibilityRelay>();
}

void PoolNode_Controller::RebindRole() {
  PoolNode_Dirver* d = driverNode.Get();
  if (d == nullptr) return;
  if (Moto::RiderController* rider = d->riderController.Get()) rider->DeAcitveRagdoll();
  Attach(d->transform());
  // Attach places only the rider's top object. Its "root" child has its own offset, which has to
  // be zeroed separately.
  if (engine::Transform* root = d->transform().Find("root")) root->SetLocalPosition(Vector3(0.0f));
}

// The body comes first because the rider copies its material. If the name is unknown, the body
// falls back to its own colours and the rider follows.
void PoolNode_Controller::ChangeColor(const std::string& _color) {
  PoolNode_Moto* moto = motoNode.Get();
  if (moto == nullptr) return;
  moto->ChangeColor(_color);
  if (PoolNode_Exhausts* e = exhaustsNode.Get()) e->ChangeColor(_color, moto->defaultMatSingle);
  if (PoolNode_Dirver* d = driverNode.Get()) d->ChangeColor(moto->GetMainMat());
}

std::string PoolNode_Controller::GetN2EffectRes() const {
  std::string buffer;
  // The view may point into the local buffer, so the text is copied before that buffer goes.
  return std::string(N2EffectRes(buffer));
}

// The result points either into the table row or into `buffer`, so it is valid only while both
// live and `buffer` is unchanged. It is empty when the table or row is missing.
std::string_view PoolNode_Controller::N2EffectRes(std::string& buffer) const {
  const auto* table = MotoTable();
  // The path follows PlayerMotoId and not the bound body, so the id must be up to date before
  // LoadN2Effect runs.
  const int id = Data::GameDefine::PlayerMotoId;
  if (table == nullptr) return {};
  const int star = table->GetStar(id);
  // Star 0 uses the motorbike's own effect from its row; star 3 gives
  // "Effect/Fx_Nitrogen_Exhaust03".
  if (star == 0) {
    const Data::MotoDataNode* row = table->GetData(id);
    return row != nullptr ? std::string_view(row->Effect) : std::string_view();
  }
  char digits[16];
  const auto written = std::to_chars(digits, digits + sizeof digits, star);
  buffer.assign(kN2EffectPrefix);
  buffer.append(digits, written.ptr);
  return buffer;
}

void PoolNode_Controller::LoadN2Effect() {
  // Recycles a flame that is still bound, so a racer never holds two.
  UnloadN2Effect();
  PoolManager* pools = PoolManager::instance;
  PoolNode_Moto* moto = motoNode.Get();
  if (pools == nullptr || moto == nullptr) return;
  auto* fx = dynamic_cast<PoolNode_Effect_Particle*>(pools->Get(N2EffectRes(n2ResBuffer_), false));
  if (fx == nullptr) return;
  n2Effect = fx;
  // With an exhaust bound the flame sits at its mounting point, otherwise beside the fire point
  // under the same parent. The local pose is reset afterwards, which clears what an earlier use
  // left.
  if (exhaustsNode && moto->ExhaustPos)
    fx->transform().SetParent(moto->ExhaustPos.Get(), false);
  else if (moto->FirePos)
    fx->transform().SetParent(moto->FirePos->parent(), true);
  fx->transform().SetLocalPosition(Vector3(0.0f));
  fx->transform().SetLocalEulerAngles(Vector3(0.0f));
  fx->transform().SetLocalScale(Vector3(1.0f));
}

void PoolNode_Controller::UnloadN2Effect() {
  if (PoolNode_Effect_Particle* fx = n2Effect.Get()) fx->Recycle(true);
  // Clearing the reference makes a repeated call harmless.
  n2Effect = nullptr;
}

// The bound body, rider, exhaust and flame are left out, since they are set at run time.
void PoolNode_Controller::Fields(engine::Fields& f) {
  PoolNode::Fields(f);
  f.Field("control", control);
  f.Field("motoRoot", motoRoot);
  f.Field("Collider_Front", Collider_Front);
  f.Field("Collider_Back", Collider_Back);
  f.Field("Collider_Mid", Collider_Mid);
  f.Field("EmptyFront", EmptyFront);
  f.Field("EmptyBack", EmptyBack);
  f.Field("HeadUI", HeadUI);
}

}  // namespace RaceGame::Res
