#pragma once
// Internal to engine/physics: Bullet's comparisons of a pose with the identity, four entries at a
// time. A lane of a four-lane compare is equal exactly when the single comparison is, so these
// answer what `basis == btMatrix3x3::getIdentity()` and `origin == btVector3(0, 0, 0)` answer, in a
// handful of instructions (the passes ask them of every road piece and part each step).
#include <btBulletCollisionCommon.h>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace engine::detail {

/// basis == btMatrix3x3::getIdentity() (its nine entries).
inline bool BasisIsIdentity(const btMatrix3x3& basis) {
#if defined(__SSE__)
  const int x = _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(basis[0].m_floats), _mm_set_ps(0, 0, 0, 1)));
  const int y = _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(basis[1].m_floats), _mm_set_ps(0, 0, 1, 0)));
  const int z = _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(basis[2].m_floats), _mm_set_ps(0, 1, 0, 0)));
  return (x & y & z & 0x7) == 0x7;
#else
  return basis == btMatrix3x3::getIdentity();
#endif
}

/// pose.getOrigin() == btVector3(0, 0, 0) (its four entries) and BasisIsIdentity: a road piece
/// standing at the origin, whose frame is the world's.
inline bool PoseAtOrigin(const btTransform& pose) {
#if defined(__SSE__)
  if (_mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(pose.getOrigin().m_floats), _mm_setzero_ps())) != 0xf)
    return false;
#else
  if (!(pose.getOrigin() == btVector3(0, 0, 0))) return false;
#endif
  return BasisIsIdentity(pose.getBasis());
}

}  // namespace engine::detail
