#include "engine/physics/detail/body_damping.h"

#include "engine/physics/detail/damping_pass.h"

namespace engine::detail {

namespace {

bool gSkip = true;
std::uint64_t gSkips = 0;

// Bullet keeps to itself whether a body takes its additional damping; an explicit instantiation
// may name the member (access is not checked there), and MemberOf hands it out.
struct AdditionalDampingTag {
  using Member = bool btRigidBody::*;
};
bool btRigidBody::*MemberOf(AdditionalDampingTag);
template <typename Tag, typename Tag::Member kMember>
struct Expose {
  friend typename Tag::Member MemberOf(Tag) { return kMember; }
};
template struct Expose<AdditionalDampingTag, &btRigidBody::m_additionalDamping>;

}  // namespace

void UseDampingSkip(bool on) {
  gSkip = on;
}

bool DampingSkipInUse() {
  return gSkip;
}

std::uint64_t DampingSkips() {
  return gSkips;
}

bool Undamped(const btRigidBody& body) {
  return body.getLinearDamping() == btScalar(0) && body.getAngularDamping() == btScalar(0) &&
         !(body.*MemberOf(AdditionalDampingTag{}));
}

void ApplyDamping(btRigidBody& body, btScalar timeStep) {
  if (gSkip && Undamped(body)) {
    ++gSkips;
    return;
  }
  body.applyDamping(timeStep);
}

}  // namespace engine::detail
