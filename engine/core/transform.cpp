#include "engine/core/transform.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"

namespace engine {

namespace {

// p * q, the same products and sums in the same order as glm's, four lanes at once (x, y, z, w):
// each world rotation is one such product, and a race makes about a hundred a step.
Quaternion Compose(const Quaternion& p, const Quaternion& q) {
#if defined(__SSE2__)
  static_assert(sizeof(Quaternion) == 4 * sizeof(float), "x, y, z, w side by side");
  const __m128 a = _mm_loadu_ps(&p.x);
  const __m128 b = _mm_loadu_ps(&q.x);
  const __m128 w = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 3, 3, 3));
  const __m128 t0 = _mm_mul_ps(w, b);  // (pw qx, pw qy, pw qz, pw qw)
  const __m128 t1 =
      _mm_mul_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(0, 2, 1, 0)),
                 _mm_shuffle_ps(b, b, _MM_SHUFFLE(0, 3, 3, 3)));  // (px qw, py qw, pz qw, px qx)
  const __m128 t2 =
      _mm_mul_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(1, 0, 2, 1)),
                 _mm_shuffle_ps(b, b, _MM_SHUFFLE(1, 1, 0, 2)));  // (py qz, pz qx, px qy, py qy)
  const __m128 t3 =
      _mm_mul_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 1, 0, 2)),
                 _mm_shuffle_ps(b, b, _MM_SHUFFLE(2, 0, 2, 1)));  // (pz qy, px qz, py qx, pz qz)
  // w subtracts where x, y, z add; a - b is exactly a + (-b).
  const __m128 wNegative = _mm_set_ps(-0.0f, 0.0f, 0.0f, 0.0f);
  __m128 r = _mm_add_ps(t0, _mm_xor_ps(t1, wNegative));
  r = _mm_add_ps(r, _mm_xor_ps(t2, wNegative));
  r = _mm_sub_ps(r, t3);
  Quaternion out;
  _mm_storeu_ps(&out.x, r);
  return out;
#else
  return p * q;
#endif
}

// glm::inverse(m), the same products, sums and division in the same order, with the cofactors
// made four at a time: each wheel model placed under a moving parent asks for one a step.
Matrix4x4 Invert(const Matrix4x4& m) {
#if defined(__SSE2__)
  static_assert(sizeof(Matrix4x4) == 16 * sizeof(float), "four columns side by side");
  const __m128 m0 = _mm_loadu_ps(&m[0].x);
  const __m128 m1 = _mm_loadu_ps(&m[1].x);
  const __m128 m2 = _mm_loadu_ps(&m[2].x);
  const __m128 m3 = _mm_loadu_ps(&m[3].x);
  // Row i of the three lower-right pairs: p(i) = (m2[i], m2[i], m1[i], m1[i]),
  // q(i) = (m3[i], m3[i], m3[i], m2[i]); v(i) = (m1[i], m0[i], m0[i], m0[i]).
  __m128 p[4], q[4], v[4];
  const auto rows = [&](auto i) {
    constexpr int k = decltype(i)::value;
    p[k] = _mm_shuffle_ps(m2, m1, _MM_SHUFFLE(k, k, k, k));
    const __m128 t = _mm_shuffle_ps(m3, m2, _MM_SHUFFLE(k, k, k, k));
    q[k] = _mm_shuffle_ps(t, t, _MM_SHUFFLE(2, 0, 0, 0));
    const __m128 u = _mm_shuffle_ps(m1, m0, _MM_SHUFFLE(k, k, k, k));
    v[k] = _mm_shuffle_ps(u, u, _MM_SHUFFLE(2, 2, 2, 0));
  };
  rows(std::integral_constant<int, 0>{});
  rows(std::integral_constant<int, 1>{});
  rows(std::integral_constant<int, 2>{});
  rows(std::integral_constant<int, 3>{});
  // The factors: lanes (Coef a, Coef a, Coef a+2, Coef a+3) of glm's cofactor table.
  const auto fac = [&](int i, int j) { return _mm_sub_ps(_mm_mul_ps(p[i], q[j]), _mm_mul_ps(q[i], p[j])); };
  const __m128 fac0 = fac(2, 3), fac1 = fac(1, 3), fac2 = fac(1, 2);
  const __m128 fac3 = fac(0, 3), fac4 = fac(0, 2), fac5 = fac(0, 1);
  const auto inv = [](__m128 a, __m128 fa, __m128 b, __m128 fb, __m128 c, __m128 fc) {
    return _mm_add_ps(_mm_sub_ps(_mm_mul_ps(a, fa), _mm_mul_ps(b, fb)), _mm_mul_ps(c, fc));
  };
  const __m128 signA = _mm_setr_ps(1.0f, -1.0f, 1.0f, -1.0f);
  const __m128 signB = _mm_setr_ps(-1.0f, 1.0f, -1.0f, 1.0f);
  const __m128 i0 = _mm_mul_ps(inv(v[1], fac0, v[2], fac1, v[3], fac2), signA);
  const __m128 i1 = _mm_mul_ps(inv(v[0], fac0, v[2], fac3, v[3], fac4), signB);
  const __m128 i2 = _mm_mul_ps(inv(v[0], fac1, v[1], fac3, v[3], fac5), signA);
  const __m128 i3 = _mm_mul_ps(inv(v[0], fac2, v[1], fac4, v[2], fac5), signB);
  // Row 0 of the adjugate against column 0: (x + y) + (z + w).
  const __m128 row0 =
      _mm_shuffle_ps(_mm_unpacklo_ps(i0, i1), _mm_unpacklo_ps(i2, i3), _MM_SHUFFLE(1, 0, 1, 0));
  alignas(16) float d[4];
  _mm_store_ps(d, _mm_mul_ps(m0, row0));
  const float oneOverDeterminant = 1.0f / ((d[0] + d[1]) + (d[2] + d[3]));
  const __m128 s = _mm_set1_ps(oneOverDeterminant);
  Matrix4x4 out;
  _mm_storeu_ps(&out[0].x, _mm_mul_ps(i0, s));
  _mm_storeu_ps(&out[1].x, _mm_mul_ps(i1, s));
  _mm_storeu_ps(&out[2].x, _mm_mul_ps(i2, s));
  _mm_storeu_ps(&out[3].x, _mm_mul_ps(i3, s));
  return out;
#else
  return glm::inverse(m);
#endif
}

}  // namespace

Matrix4x4 Transform::LocalMatrix(const Vector3& p, const Quaternion& q, const Vector3& s) {
  // translate(p) * mat4_cast(q) * scale(s), to the bit. Worked through with finite parts, each
  // rotation entry of that product is rotation entry times scale plus terms that are signed zeros,
  // each fourth-row entry a sum of zeros all of the scale's sign, and the last column
  // (p + 0, 1). Adding zeros to a value that is not zero leaves it as it is, so when no such
  // product is zero the matrix is made directly; otherwise (axis-aligned turns, zero scales)
  // glm's products settle the zeros' signs.
  const glm::mat3 r = glm::mat3_cast(q);
#if defined(__SSE2__)
  static_assert(sizeof(glm::mat3) == 9 * sizeof(float), "three columns side by side");
  const __m128 one = _mm_set_ss(1.0f);
  // Each column with 1 in its fourth lane, times its scale: the fourth lane is then the scale.
  const __m128 c0 = _mm_movelh_ps(_mm_unpacklo_ps(_mm_set_ss(r[0][0]), _mm_set_ss(r[0][1])),
                                  _mm_unpacklo_ps(_mm_set_ss(r[0][2]), one));
  const __m128 c1 = _mm_movelh_ps(_mm_unpacklo_ps(_mm_set_ss(r[1][0]), _mm_set_ss(r[1][1])),
                                  _mm_unpacklo_ps(_mm_set_ss(r[1][2]), one));
  const __m128 c2 = _mm_movelh_ps(_mm_unpacklo_ps(_mm_set_ss(r[2][0]), _mm_set_ss(r[2][1])),
                                  _mm_unpacklo_ps(_mm_set_ss(r[2][2]), one));
  const __m128 y0 = _mm_mul_ps(c0, _mm_set1_ps(s.x));
  const __m128 y1 = _mm_mul_ps(c1, _mm_set1_ps(s.y));
  const __m128 y2 = _mm_mul_ps(c2, _mm_set1_ps(s.z));
  const __m128 position = _mm_setr_ps(p.x, p.y, p.z, 1.0f);
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
  const __m128 infinity = _mm_castsi128_ps(_mm_set1_epi32(0x7f800000));
  const auto finite = [&](__m128 v) { return _mm_cmplt_ps(_mm_and_ps(v, magnitude), infinity); };
  const __m128 zero = _mm_setzero_ps();
  // Everything finite (the scales are the products' fourth lanes, and NaN is never finite), and
  // no product zero.
  __m128 ok = _mm_and_ps(_mm_and_ps(finite(c0), finite(c1)), _mm_and_ps(finite(c2), finite(position)));
  ok = _mm_and_ps(ok, _mm_and_ps(finite(y0), _mm_and_ps(finite(y1), finite(y2))));
  ok = _mm_and_ps(
      ok, _mm_and_ps(_mm_cmpneq_ps(y0, zero), _mm_and_ps(_mm_cmpneq_ps(y1, zero), _mm_cmpneq_ps(y2, zero))));
  if (_mm_movemask_ps(ok) == 0xF) {
    // The fourth lane keeps only the scale's sign: a zero of that sign.
    const __m128 keep = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, static_cast<int>(0x80000000u)));
    Matrix4x4 m;
    _mm_storeu_ps(&m[0].x, _mm_and_ps(y0, keep));
    _mm_storeu_ps(&m[1].x, _mm_and_ps(y1, keep));
    _mm_storeu_ps(&m[2].x, _mm_and_ps(y2, keep));
    // translate's column: each coordinate plus zeros, the identity's +0 last (so -0 becomes +0).
    _mm_storeu_ps(&m[3].x, _mm_add_ps(position, zero));
    return m;
  }
#endif
  return glm::translate(Matrix4x4(1.0f), p) * Matrix4x4(r) * glm::scale(Matrix4x4(1.0f), s);
}

Transform::~Transform() {
  // Watchers outlive their transform here (a collider's world state goes after the object's
  // transform): they are told by losing it.
  for (TransformWatch* w = watches_; w != nullptr;) {
    TransformWatch* next = w->next;
    w->journal->Drop(*w);
    w->transform = nullptr;
    w->next = nullptr;
    w = next;
  }
}

void Transform::MarkDirty() {
  // Children may be clean even when this one is dirty (read since), so always walk down, in the
  // listed order (one loop, no call per object that has children of its own).
  MarkThisDirty();
  if (children_.empty()) return;
  if (!belowListed_) ListBelow();
  // The watchers are told after the marks, in the walk's order: the journal's list comes out the
  // same, and the loop over everything has no watcher test.
  for (Transform* t : below_) {
    ++t->version_;
    t->dirty_ = true;
    t->inverseDirty_ = true;
  }
  for (Transform* t : watchedBelow_) t->NoteWatchers();
}

void Transform::ListBelow() {
  // Depth first: each object, then what is below it, children in order.
  const auto count = [](const Transform& t, auto& self) -> std::size_t {
    std::size_t n = t.children_.size();
    for (const Transform* c : t.children_) n += self(*c, self);
    return n;
  };
  const auto add = [this](const Transform& t, auto& self) -> void {
    for (Transform* c : t.children_) {
      below_.push_back(c);
      self(*c, self);
    }
  };
  // Room to spare: objects joining mid-race (a thrown rider back on, an effect) then fit
  // without allocating.
  const std::size_t n = count(*this, count);
  if (below_.capacity() < n) {
    below_.reserve(2 * n);
    watchedBelow_.reserve(2 * n);
  }
  below_.clear();
  add(*this, add);
  watchedBelow_.clear();
  for (Transform* t : below_)
    if (t->watches_ != nullptr) watchedBelow_.push_back(t);
  belowListed_ = true;
}

void Transform::SetLocalPosition(const Vector3& p) {
  localPosition_ = p;
  localDirty_ = true;
  MarkDirty();
}
void Transform::SetLocalRotation(const Quaternion& q) {
  localRotation_ = glm::normalize(q);
  localDirty_ = true;
  MarkDirty();
}
void Transform::SetLocalScale(const Vector3& s) {
  localScale_ = s;
  localDirty_ = true;
  MarkDirty();
}

void Transform::RebuildLocal() const {
  if (!localDirty_) return;
  local_ = LocalMatrix(localPosition_, localRotation_, localScale_);
  localDirty_ = false;
}

const Matrix4x4& Transform::RebuildWorld() const {
  RebuildLocal();
  if (parent_ != nullptr) {
    world_ = parent_->localToWorldMatrix() * local_;
    worldRotation_ = glm::normalize(Compose(parent_->rotation(), localRotation_));
  } else {
    world_ = local_;
    worldRotation_ = localRotation_;
  }
  dirty_ = false;
  return world_;
}

void Transform::CapturePose(PoseSource& out) const {
  if (!dirty_) {
    out.kind = PoseSource::Kind::Made;
    out.position = Vector3(world_[3]);
    out.rotation = worldRotation_;
    return;
  }
  RebuildLocal();
  out.local = local_;
  out.rotation = localRotation_;
  if (parent_ == nullptr) {
    out.kind = PoseSource::Kind::Root;
    return;
  }
  out.kind = PoseSource::Kind::Child;
  out.parentWorld = parent_->localToWorldMatrix();
  out.parentRotation = parent_->rotation();
}

void Transform::PoseFrom(const PoseSource& source, Vector3& position, Quaternion& rotation) {
  // RebuildWorld's operations, in its order.
  switch (source.kind) {
    case PoseSource::Kind::Made:
      position = source.position;
      rotation = source.rotation;
      return;
    case PoseSource::Kind::Root:
      position = Vector3(source.local[3]);
      rotation = source.rotation;
      return;
    case PoseSource::Kind::Child: {
      const Matrix4x4 world = source.parentWorld * source.local;
      position = Vector3(world[3]);
      rotation = glm::normalize(Compose(source.parentRotation, source.rotation));
      return;
    }
  }
}

const Matrix4x4& Transform::worldToLocalMatrix() const {
  const Matrix4x4& world = localToWorldMatrix();
  if (inverseDirty_) {
    worldInverse_ = Invert(world);
    inverseDirty_ = false;
  }
  return worldInverse_;
}

Vector3 Transform::lossyScale() const {
  const Vector3 s = parent_ != nullptr ? parent_->lossyScale() : Vector3(1.0f);
  return s * localScale_;
}

void Transform::SetPosition(const Vector3& p) {
  if (parent_ == nullptr) {
    SetLocalPosition(p);
  } else {
    SetLocalPosition(parent_->InverseTransformPoint(p));
  }
}

void Transform::SetRotation(const Quaternion& q) {
  if (parent_ == nullptr)
    SetLocalRotation(q);
  else
    SetLocalRotation(glm::inverse(parent_->rotation()) * q);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  // Both parts first, then one walk down the tree (bodies carry their riders' parts below them).
  if (parent_ == nullptr) {
    localRotation_ = glm::normalize(q);
    localPosition_ = p;
  } else {
    localRotation_ = glm::normalize(Compose(glm::inverse(parent_->rotation()), q));
    localPosition_ = parent_->InverseTransformPoint(p);
  }
  localDirty_ = true;
  MarkDirty();
}

Vector3 Transform::InverseTransformDirection(const Vector3& world) const {
  return glm::inverse(rotation()) * world;
}

Vector3 Transform::TransformVector(const Vector3& local) const {
  return Vector3(localToWorldMatrix() * Vector4(local, 0.0f));
}

void Transform::LookAt(const Vector3& worldTarget, const Vector3& worldUp) {
  const Vector3 d = worldTarget - position();
  if (glm::length(d) < 1e-6f) return;
  SetRotation(LookRotation(d, worldUp));
}

std::vector<Transform*>* Transform::SiblingList() const {
  if (parent_ != nullptr) return &parent_->children_;
  return nullptr;
}

void Transform::DetachFromParent() {
  if (parent_ != nullptr) {
    parent_->ForgetBelow();
    auto& v = parent_->children_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    parent_ = nullptr;
  }
}

void Transform::MoveToScene(Scene* scene) {
  gameObject().scene_ = scene;
  for (Transform* c : children_) c->MoveToScene(scene);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  if (newParent == this || (newParent != nullptr && newParent->IsChildOf(this))) return;  // no cycles
  GameObject& go = gameObject();
  const Vector3 wp = position();
  const Quaternion wr = rotation();
  const Vector3 ws = lossyScale();
  Runtime& rt = go.runtime();
  if (parent_ == nullptr)
    rt.DetachRoot(&go);
  else
    DetachFromParent();
  if (newParent != nullptr) {
    newParent->ForgetBelow();
    parent_ = newParent;
    // Room for a few more at once: a parent that takes a child mid-race (a racer's root taking
    // its thrown rider) then has space for it without allocating.
    std::vector<Transform*>& kids = newParent->children_;
    if (kids.size() == kids.capacity()) kids.reserve(std::max<std::size_t>(4, kids.size() * 2));
    kids.push_back(this);
    // A child lives in its parent's scene.
    // Recursion, not a work list: reparenting happens mid-race (a rider thrown off, an effect
    // moved to the exhaust) and must not allocate; trees are a few levels deep.
    MoveToScene(newParent->gameObject().scene());
  } else {
    rt.AttachRoot(&go, go.scene());
  }
  if (worldPositionStays) {
    if (parent_ == nullptr) {
      localPosition_ = wp;
      localRotation_ = wr;
      localScale_ = ws;
    } else {
      localPosition_ = parent_->InverseTransformPoint(wp);
      localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * wr);
      const Vector3 ps = parent_->lossyScale();
      localScale_ =
          Vector3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0);
    }
    localDirty_ = true;
  }
  MarkDirty();
  const bool parentActive = parent_ == nullptr || parent_->gameObject().activeInHierarchy();
  go.UpdateActiveInHierarchy(parentActive);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_ != nullptr) t = t->parent_;
  return t;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= static_cast<int>(children_.size())) return nullptr;
  return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
  const std::vector<Transform*>* list = SiblingList();
  if (list == nullptr) {
    const Scene* s = gameObject().scene();
    if (s == nullptr) return 0;
    const auto& roots = s->rootObjects();
    for (size_t i = 0; i < roots.size(); ++i)
      if (roots[i] == &gameObject()) return static_cast<int>(i);
    return 0;
  }
  for (size_t i = 0; i < list->size(); ++i)
    if ((*list)[i] == this) return static_cast<int>(i);
  return 0;
}

void Transform::SetSiblingIndex(int index) {
  auto move = [index](auto& v, auto* item) {
    auto it = std::find(v.begin(), v.end(), item);
    if (it == v.end()) return;
    v.erase(it);
    const int clamped = std::clamp(index, 0, static_cast<int>(v.size()));
    v.insert(v.begin() + clamped, item);
  };
  if (parent_ != nullptr) {
    parent_->ForgetBelow();
    move(parent_->children_, this);
  } else if (Scene* s = gameObject().scene()) {
    move(s->roots_, &gameObject());
  }
}

void Transform::SetAsLastSibling() {
  SetSiblingIndex(1 << 30);
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : t->children_) {
      if (c->gameObject().name() == part) {
        next = c;
        break;
      }
    }
    if (next == nullptr) return nullptr;
    t = next;
    if (slash == std::string_view::npos) break;
    path = path.substr(slash + 1);
  }
  return t == this ? nullptr : const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t != nullptr; t = t->parent_)
    if (t == other) return true;
  return false;
}

}  // namespace engine
