#pragma once
// Framebuffers the GL renderer draws into: colour (a texture, so later passes can read it, or a
// renderbuffer) with an optional depth buffer, and the shadow map (a depth texture read with
// comparison). Engine internal.
#include <epoxy/gl.h>

namespace engine::detail {

class GlColorTarget {
 public:
  GlColorTarget() = default;
  ~GlColorTarget() { Free(); }
  GlColorTarget(const GlColorTarget&) = delete;
  GlColorTarget& operator=(const GlColorTarget&) = delete;

  /// (Re)makes the target at this size; false when the GL refuses it.
  bool Ensure(int width, int height, bool withDepth);
  void Free();
  GLuint framebuffer() const { return fbo_; }
  GLuint texture() const { return color_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  GLuint fbo_ = 0;
  GLuint color_ = 0;
  GLuint depth_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool withDepth_ = false;
};

class GlShadowMap {
 public:
  GlShadowMap() = default;
  ~GlShadowMap() { Free(); }
  GlShadowMap(const GlShadowMap&) = delete;
  GlShadowMap& operator=(const GlShadowMap&) = delete;

  bool Ensure(int size);
  void Free();
  GLuint framebuffer() const { return fbo_; }
  GLuint texture() const { return depth_; }
  int size() const { return size_; }

 private:
  GLuint fbo_ = 0;
  GLuint depth_ = 0;
  int size_ = 0;
};

}  // namespace engine::detail
