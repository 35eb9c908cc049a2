#include "engine/physics/detail/solver_rows.h"

#include "engine/physics/detail/row_solve.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::detail {

namespace {

bool engineRows = true;

}  // namespace

void UseEngineRows(bool on) {
  engineRows = on;
}

bool EngineRowsInUse() {
  return engineRows;
}

#if defined(__SSE2__)

namespace {

// Unaligned loads: the solver bodies handed to a row are not all on 16-byte boundaries.
[[gnu::always_inline]] inline __m128 Load(const btVector3& v) {
  return _mm_loadu_ps(&v.x());
}

// Bullet's `+=` on a vector writes three lanes; the fourth keeps what it held.
[[gnu::always_inline]] inline void AddXyz(btVector3& to, __m128 add) {
  const __m128 old = Load(to);
  const __m128 sum = _mm_add_ps(old, add);
  const __m128 high = _mm_unpackhi_ps(sum, old);  // sum z, old z, sum w, old w
  _mm_storeu_ps(static_cast<btScalar*>(to), _mm_shuffle_ps(sum, high, _MM_SHUFFLE(3, 0, 1, 0)));
}

// Four dot products of lane products p: lane i is (p_i.x + p_i.y) + p_i.z, btVector3::dot's sum.
[[gnu::always_inline]] inline __m128 Dots(__m128 p0, __m128 p1, __m128 p2, __m128 p3) {
  const __m128 lo01 = _mm_unpacklo_ps(p0, p1);  // p0x p1x p0y p1y
  const __m128 lo23 = _mm_unpacklo_ps(p2, p3);  // p2x p3x p2y p3y
  const __m128 hi01 = _mm_unpackhi_ps(p0, p1);  // p0z p1z . .
  const __m128 hi23 = _mm_unpackhi_ps(p2, p3);  // p2z p3z . .
  const __m128 x = _mm_movelh_ps(lo01, lo23);
  const __m128 y = _mm_movehl_ps(lo23, lo01);
  const __m128 z = _mm_movelh_ps(hi01, hi23);
  return _mm_add_ps(_mm_add_ps(x, y), z);
}

// Bullet's btSolverBody::internalApplyImpulse with the row's components: the linear change
// ((normal * inverse mass) * impulse) * linear factor, the angular one component * (impulse * factor).
[[gnu::always_inline]] inline void Apply(btSolverBody& body, const btVector3& normal,
                                         const btVector3& angularComponent, __m128 impulse) {
  if (body.m_originalBody == nullptr) return;
  const __m128 linear =
      _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(Load(normal), Load(body.internalGetInvMass())), impulse),
                 Load(body.m_linearFactor));
  AddXyz(body.internalGetDeltaLinearVelocity(), linear);
  const __m128 angular = _mm_mul_ps(Load(angularComponent), _mm_mul_ps(impulse, Load(body.m_angularFactor)));
  AddXyz(body.internalGetDeltaAngularVelocity(), angular);
}

// Bullet's scalar row (gResolveSingleConstraintRowGeneric / LowerLimit), step for step.
template <bool kUpperLimit>
btScalar Row(btSolverBody& bodyA, btSolverBody& bodyB, const btSolverConstraint& c) {
  const __m128 dots =
      Dots(_mm_mul_ps(Load(c.m_contactNormal1), Load(bodyA.internalGetDeltaLinearVelocity())),
           _mm_mul_ps(Load(c.m_contactNormal2), Load(bodyB.internalGetDeltaLinearVelocity())),
           _mm_mul_ps(Load(c.m_relpos1CrossNormal), Load(bodyA.internalGetDeltaAngularVelocity())),
           _mm_mul_ps(Load(c.m_relpos2CrossNormal), Load(bodyB.internalGetDeltaAngularVelocity())));
  // Lane 0: the normal's dot plus the turning part's for body A; lane 1 the same for body B.
  const __m128 sides = _mm_add_ps(dots, _mm_movehl_ps(dots, dots));
  const btScalar deltaVel1Dotn = _mm_cvtss_f32(sides);
  const btScalar deltaVel2Dotn = _mm_cvtss_f32(_mm_shuffle_ps(sides, sides, _MM_SHUFFLE(1, 1, 1, 1)));

  btScalar deltaImpulse = c.m_rhs - btScalar(c.m_appliedImpulse) * c.m_cfm;
  deltaImpulse -= deltaVel1Dotn * c.m_jacDiagABInv;
  deltaImpulse -= deltaVel2Dotn * c.m_jacDiagABInv;
  const btScalar sum = btScalar(c.m_appliedImpulse) + deltaImpulse;
  if (sum < c.m_lowerLimit) {
    deltaImpulse = c.m_lowerLimit - c.m_appliedImpulse;
    c.m_appliedImpulse = c.m_lowerLimit;
  } else if (kUpperLimit && sum > c.m_upperLimit) {
    deltaImpulse = c.m_upperLimit - c.m_appliedImpulse;
    c.m_appliedImpulse = c.m_upperLimit;
  } else {
    c.m_appliedImpulse = sum;
  }
  const __m128 impulse = _mm_set1_ps(deltaImpulse);
  Apply(bodyA, c.m_contactNormal1, c.m_angularComponentA, impulse);
  Apply(bodyB, c.m_contactNormal2, c.m_angularComponentB, impulse);
  // The residual, worked in double as Bullet's row does.
  return static_cast<btScalar>(static_cast<double>(deltaImpulse) *
                               (1. / static_cast<double>(c.m_jacDiagABInv)));
}

btScalar SolveRowGeneric(btSolverBody& bodyA, btSolverBody& bodyB, const btSolverConstraint& row) {
  return Row<true>(bodyA, bodyB, row);
}

btScalar SolveRowLowerLimit(btSolverBody& bodyA, btSolverBody& bodyB, const btSolverConstraint& row) {
  return Row<false>(bodyA, bodyB, row);
}

}  // namespace

void FitRows(btSequentialImpulseConstraintSolver& solver) {
  const btSingleConstraintRowSolver generic = solver.getActiveConstraintRowSolverGeneric();
  const btSingleConstraintRowSolver lower = solver.getActiveConstraintRowSolverLowerLimit();
  if (engineRows) {
    if (generic != &SolveRowGeneric && generic == solver.getScalarConstraintRowSolverGeneric())
      solver.setConstraintRowSolverGeneric(&SolveRowGeneric);
    if (lower != &SolveRowLowerLimit && lower == solver.getScalarConstraintRowSolverLowerLimit())
      solver.setConstraintRowSolverLowerLimit(&SolveRowLowerLimit);
    return;
  }
  if (generic == &SolveRowGeneric)
    solver.setConstraintRowSolverGeneric(solver.getScalarConstraintRowSolverGeneric());
  if (lower == &SolveRowLowerLimit)
    solver.setConstraintRowSolverLowerLimit(solver.getScalarConstraintRowSolverLowerLimit());
}

#else

// Without SSE2 the solver keeps Bullet's own rows.
void FitRows(btSequentialImpulseConstraintSolver& /*solver*/) {}

#endif

}  // namespace engine::detail
