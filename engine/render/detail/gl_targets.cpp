/*
 * Makes, remakes and frees the GL framebuffers that rendering passes draw into. Both kinds of
 * target work alike: Ensure keeps what it has while the request is unchanged, otherwise it frees
 * everything, builds anew and asks the GL whether the result is usable. A failed build ends in
 * Free, so a target is either whole or back to zero ids. The calls need the GL context to be
 * current, and that includes the destructors, which go through Free.
 */
#include "engine/render/detail/gl_targets.h"

#include <string>

#include "engine/core/log.h"

namespace engine::detail {

namespace {
bool Complete(const char* what) {
  // Checks whichever framebuffer is bound now, so callers ask before they bind 0 again. The status
  // is logged in decimal: 36054, for example, is 0x8CD6, an incomplete attachment.
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status == GL_FRAMEBUFFER_COMPLETE) return true;
  Log::Error(std::string("Renderer: the ") + what + " framebuffer is incomplete (status " +
             std::to_string(status) + ")");
  return false;
}
}  // namespace

bool GlColorTarget::Ensure(int width, int height, bool withDepth) {
  if (fbo_ != 0 && width == width_ && height == height_ && withDepth == withDepth_) return true;
  // Remaking gives new GL ids, so ids fetched earlier from framebuffer() or texture() must not be
  // kept across a call that changes the size.
  Free();
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glGenTextures(1, &color_);
  glBindTexture(GL_TEXTURE_2D, color_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // The GL's default minifying filter wants mipmaps; with level 0 alone the texture could not be
  // sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
  if (withDepth) {
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  }
  width_ = width;
  height_ = height;
  withDepth_ = withDepth;
  const bool ok = Complete("colour");
  // A remake leaves the window's framebuffer bound, while the early return above leaves the
  // binding alone, so callers bind what they need after Ensure.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) Free();
  return ok;
}

void GlColorTarget::Free() {
  if (fbo_ != 0) glDeleteFramebuffers(1, &fbo_);
  if (color_ != 0) glDeleteTextures(1, &color_);
  if (depth_ != 0) glDeleteRenderbuffers(1, &depth_);
  fbo_ = color_ = depth_ = 0;
  // Zero ids make a second Free harmless and force the next Ensure to build.
  width_ = height_ = 0;
}

bool GlShadowMap::Ensure(int size) {
  if (fbo_ != 0 && size == size_) return true;
  Free();
  glGenTextures(1, &depth_);
  glBindTexture(GL_TEXTURE_2D, depth_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
               nullptr);
  // Linear filtering with comparison gives each lookup a 2 x 2 blend of depth tests.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  // A lookup passes when the compared depth is at most the stored one: 0.40 against a stored 0.55
  // gives 1, 0.60 gives 0.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
  // Depth only: no colour is written or read.
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  size_ = size;
  const bool ok = Complete("shadow");
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) Free();
  return ok;
}

void GlShadowMap::Free() {
  if (fbo_ != 0) glDeleteFramebuffers(1, &fbo_);
  if (depth_ != 0) glDeleteTextures(1, &depth_);
  fbo_ = depth_ = 0;
  size_ = 0;
}

}  // namespace engine::detail
