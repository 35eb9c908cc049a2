/*
 * Draws the enabled cameras of one runtime with OpenGL, and can also draw a picture of object ids.
 * RenderFrame sorts the cameras, picks the window or an offscreen texture as the target, and hands
 * each camera to DrawCamera, which runs the shadow pass, solid and see-through renderers,
 * particles and last the radial blur. The passes share one Impl with its programs, targets, mesh
 * cache, draw lists and counters. Lists are refilled as passes need them, and each pass sets the
 * GL state it relies on, because the one before leaves its own behind.
 */
#include "engine/render/gl_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/gtc/matrix_transform.hpp>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/render/detail/gl_mesh_cache.h"
#include "engine/render/detail/gl_particle_batch.h"
#include "engine/render/detail/gl_program.h"
#include "engine/render/detail/gl_shaders.h"
#include "engine/render/detail/gl_targets.h"
#include "engine/render/light.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_primitives.h"
#include "engine/render/particle_system.h"
#include "engine/render/png_writer.h"
#include "engine/render/radial_blur.h"
#include "engine/render/renderer.h"

namespace engine {

namespace {

using detail::GlProgram;

// One renderer to draw in a pass.
struct DrawItem {
  // Both pointers are borrowed, and the item is meant to live no longer than the pass that
  // collected it.
  const Renderer* renderer = nullptr;
  const Mesh* mesh = nullptr;
  Matrix4x4 model{1.0f};
  float distance = 0.0f;  // from the eye, for see-through ordering
  bool road = false;      // a road strip: lane marks unless the material says "_LaneMarks" 0
};

// The sun as a frame uses it.
struct Sun {
  Vector3 direction{0.0f, -1.0f, 0.0f};  // travel, unit
  Vector3 color{1.0f};
  Vector3 sky{0.4f};
  float shadowStrength = 0.0f;
};

// Init fills this by position, so the order of the fields here must match the order of the Uniform
// calls there. A location of -1 is ignored by the GL's uniform calls.
struct LitUniforms {
  GLint model = -1, normalMatrix = -1, viewProj = -1, shadowMatrix = -1, shadowNormalOffset = -1;
  GLint color = -1, emission = -1, gloss = -1, toLight = -1, lightColor = -1, ambientSky = -1;
  GLint ambientGround = -1, cameraPos = -1, fog = -1, shadowStrength = -1, shadowTexel = -1, shadowMap = -1;
  GLint laneMarks = -1;
};

// The normal matrix of a model matrix, and whether it mirrors (turning the winding over).
struct Matrix3x3Helper {
  explicit Matrix3x3Helper(const Matrix4x4& model) {
    const glm::mat3 linear(model);
    const float det = glm::determinant(linear);
    // A negative determinant means an odd number of flipped axes: scale (-1, 1, 1) gives -1 and
    // mirrors, (-1, -1, 1) gives 1 and does not.
    mirrored = det < 0.0f;
    // The inverse transpose keeps normals at right angles to a surface under uneven scale: a scale
    // of (2, 1, 1) becomes (0.5, 1, 1). A flattened model has no inverse, so its own matrix is
    // used instead.
    m = std::fabs(det) > 1e-20f ? glm::transpose(glm::inverse(linear)) : linear;
  }
  glm::mat3 m{1.0f};
  bool mirrored = false;
};

Vector3 Rgb(const Color& c) {
  return {c.r, c.g, c.b};
}

// A 3 x 5 pixel font for the frame-time read-out: rows top to bottom, 3 bits each.
std::uint16_t Glyph(char c) {
  // The leftmost group is the top row and the high bit of each group is the left column, the
  // layout Overlay unpacks. Characters without a shape, such as the space, give 0 and stay blank.
  switch (c) {
    case '0':
      return 0b111'101'101'101'111;
    case '1':
      return 0b010'110'010'010'111;
    case '2':
      return 0b111'001'111'100'111;
    case '3':
      return 0b111'001'111'001'111;
    case '4':
      return 0b101'101'111'001'001;
    case '5':
      return 0b111'100'111'001'111;
    case '6':
      return 0b111'100'111'101'111;
    case '7':
      return 0b111'001'001'001'001;
    case '8':
      return 0b111'101'111'101'111;
    case '9':
      return 0b111'101'111'001'111;
    case '.':
      return 0b000'000'000'000'010;
    case 'M':
      return 0b101'111'111'101'101;
    case 'S':
      return 0b111'100'111'001'111;
    default:
      return 0;
  }
}

}  // namespace

const Renderer* ObjectIdBuffer::At(int x, int y) const {
  // Row 0 is the bottom of the picture, as RenderObjectIds stores the rows in GL order.
  if (x < 0 || y < 0 || x >= width || y >= height) return nullptr;
  const std::uint32_t id =
      ids[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  // Ids start at 1, so id 1 is renderers[0]; 0 means that no renderer covers the pixel.
  return id > 0 && id <= renderers.size() ? renderers[id - 1] : nullptr;
}

int ObjectIdBuffer::CountOf(const Renderer* r) const {
  std::uint32_t want = 0;
  for (std::size_t i = 0; i < renderers.size(); ++i)
    if (renderers[i] == r) want = static_cast<std::uint32_t>(i + 1);
  // A renderer that was not drawn has no id; without this return the background pixels, which are
  // 0, would be counted for it.
  if (want == 0) return 0;
  return static_cast<int>(std::count(ids.begin(), ids.end(), want));
}

struct GlRenderer::Impl {
  Runtime* runtime = nullptr;
  GlRendererSettings settings;
  bool ok = false;

  // Programs are built once in Init, and the locations below belong to them. A location is good
  // only for the program it was asked from.
  GlProgram lit, depth, id, particle, blur;
  LitUniforms litU;
  GLint depthModel = -1, depthViewProj = -1;
  GLint idModel = -1, idViewProj = -1, idColor = -1;
  GLint particleViewProj = -1, particleAdditive = -1;
  GLint blurScene = -1, blurCenter = -1, blurStrength = -1, blurSamples = -1;

  detail::GlMeshCache meshes;
  // scene holds frames that cannot go straight to the window, post takes the blurred picture on
  // its way back to scene, and ids is used by RenderObjectIds alone.
  detail::GlColorTarget scene, post, ids;
  detail::GlShadowMap shadow;
  std::unique_ptr<detail::GlParticleBatch> particles;
  GLuint emptyVao = 0;

  // These lists are members so that their memory is reused from frame to frame; each user clears
  // them before filling.
  std::vector<Camera*> cameras;
  std::vector<DrawItem> opaque, clear, casters;
  std::vector<std::uint8_t> readback;
  RenderStats stats;
  std::int64_t frame = 0;
  GLuint target = 0;  // where this frame draws: the window (0) or the scene texture
  int width = 0, height = 0;
  bool windowHasDepth = false;
  bool drawn = false;

  bool Init();
  void Collect(const Camera& camera, const FrustumPlanes& planes, const Vector3& eye, bool forIds);
  bool Item(Renderer* r, DrawItem& out) const;
  Sun SunOf() const;
  Matrix4x4 ShadowPass(const Camera& camera, const Sun& sun);
  void DrawCamera(Camera& camera, bool first);
  void DrawParticles(const Camera& camera, const Matrix4x4& viewProj, const Vector3& eye);
  void Blur(const RadialBlur& blur);
  void Overlay(float milliseconds);
  void DrawMesh(const DrawItem& item, GLint modelLoc);
};

bool GlRenderer::Impl::Init() {
  namespace s = detail::shaders;
  // The chain stops at the first program that fails, and the renderer then stays not ok for good,
  // since Init runs only from the constructor.
  if (!lit.Build("lit", s::kLitVertex, s::kLitFragment) ||
      !depth.Build("depth", s::kDepthVertex, s::kDepthFragment) ||
      !id.Build("object ids", s::kDepthVertex, s::kIdFragment) ||
      !particle.Build("particles", s::kParticleVertex, s::kParticleFragment) ||
      !blur.Build("radial blur", s::kFullScreenVertex, s::kRadialBlurFragment))
    return false;
  const GlProgram& l = lit;
  litU = {l.Uniform("u_model"),
          l.Uniform("u_normalMatrix"),
          l.Uniform("u_viewProj"),
          l.Uniform("u_shadowMatrix"),
          l.Uniform("u_shadowNormalOffset"),
          l.Uniform("u_color"),
          l.Uniform("u_emission"),
          l.Uniform("u_gloss"),
          l.Uniform("u_toLight"),
          l.Uniform("u_lightColor"),
          l.Uniform("u_ambientSky"),
          l.Uniform("u_ambientGround"),
          l.Uniform("u_cameraPos"),
          l.Uniform("u_fog"),
          l.Uniform("u_shadowStrength"),
          l.Uniform("u_shadowTexel"),
          l.Uniform("u_shadowMap"),
          l.Uniform("u_laneMarks")};
  depthModel = depth.Uniform("u_model");
  depthViewProj = depth.Uniform("u_viewProj");
  idModel = id.Uniform("u_model");
  idViewProj = id.Uniform("u_viewProj");
  idColor = id.Uniform("u_id");
  particleViewProj = particle.Uniform("u_viewProj");
  particleAdditive = particle.Uniform("u_additive");
  blurScene = blur.Uniform("u_scene");
  blurCenter = blur.Uniform("u_center");
  blurStrength = blur.Uniform("u_strength");
  blurSamples = blur.Uniform("u_samples");
  // A shadow map always exists, so the sampler is never left without a texture.
  if (!shadow.Ensure(settings.shadowMapSize > 0 ? settings.shadowMapSize : 1)) return false;
  // Frames draw straight into the window when it has a depth buffer (one copy less per frame).
  GLint depthBits = 0;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE,
                                        &depthBits);
  // A window without a depth buffer may answer the query with an error, in which case depthBits is
  // not to be trusted. Fewer than 16 bits also sends frames through the scene texture.
  windowHasDepth = glGetError() == GL_NO_ERROR && depthBits >= 16;
  // A vertex array with no attributes: core profiles refuse to draw without one bound, even when
  // the shader needs no vertex data, as in Blur.
  glGenVertexArrays(1, &emptyVao);
  particles = std::make_unique<detail::GlParticleBatch>();
  cameras.reserve(8);
  opaque.reserve(1024);
  clear.reserve(256);
  casters.reserve(1024);
  return true;
}

Sun GlRenderer::Impl::SunOf() const {
  Sun sun;
  const Light* light = nullptr;
  // The first active light of this runtime wins; further lights have no effect.
  for (const Light* l : Light::allEnabled()) {
    if (&l->gameObject().runtime() == runtime && l->isActiveAndEnabled()) {
      light = l;
      break;
    }
  }
  if (light != nullptr) {
    sun.direction = light->direction();
    // Intensity scales the direct light only and cannot go below zero; the ambient colour is taken
    // as it is.
    sun.color = Rgb(light->color) * std::max(0.0f, light->intensity);
    sun.sky = Rgb(light->ambientColor);
    sun.shadowStrength = light->shadows ? std::clamp(light->shadowStrength, 0.0f, 1.0f) : 0.0f;
  } else {
    // The default direction comes from settings and may have any length, so it is made unit here;
    // one close to zero falls back to straight down.
    const float len = glm::length(settings.defaultLightDirection);
    sun.direction = len > 1e-6f ? settings.defaultLightDirection / len : Vector3(0.0f, -1.0f, 0.0f);
    sun.color = Rgb(settings.defaultLightColor);
    sun.sky = Rgb(settings.defaultAmbient);
    sun.shadowStrength = 0.75f;
  }
  // Comes after both branches, so turning the map off overrides the light's own setting as well as
  // the default. DrawCamera then skips the shadow pass.
  if (settings.shadowMapSize <= 0) sun.shadowStrength = 0.0f;
  return sun;
}

bool GlRenderer::Impl::Item(Renderer* r, DrawItem& out) const {
  MeshFilter* filter = r->GetComponent<MeshFilter>();
  out.renderer = r;
  const Matrix4x4& world = r->transform().localToWorldMatrix();
  if (filter != nullptr) {
    out.mesh = filter->Resolve();
    out.model = world;
    // Bit 0 of roadParts must be set as well as the shape being a road; without it the material's
    // lane mark setting is not looked at.
    out.road = filter->mesh == MeshShape::Road && (filter->roadParts & 1) != 0;
    // A filter that yields no mesh hides the renderer; the box below is only for renderers that
    // have no filter.
    return out.mesh != nullptr;
  }
  // No mesh given: the renderer's box is its shape.
  const Vector3 size = glm::max(r->localBounds.size(), Vector3(1e-4f));
  out.mesh = MeshPrimitives::Box().get();
  out.model = glm::scale(glm::translate(world, r->localBounds.center), size);
  return true;
}

void GlRenderer::Impl::Collect(const Camera& camera, const FrustumPlanes& planes, const Vector3& eye,
                               bool forIds) {
  opaque.clear();
  clear.clear();
  for (Renderer* r : Renderer::allEnabled()) {
    GameObject& go = r->gameObject();
    if (&go.runtime() != runtime || !r->isActiveAndEnabled() || !camera.Sees(go.layer())) continue;
    // Culling comes before Item, so meshes are resolved only for renderers that can be in view.
    if (!TestPlanesAABB(planes, r->bounds())) continue;
    DrawItem item;
    if (!Item(r, item)) continue;
    // Measured to the model's origin, not to its nearest point, so large see-through meshes that
    // overlap are ordered by their origins.
    item.distance = glm::length(Vector3(item.model[3]) - eye);
    // For ids everything goes into the one list, so see-through objects can be picked too.
    // Otherwise an alpha of 0.999 or more counts as solid, which leaves room for rounding.
    if (forIds || r->material().color.a >= 0.999f)
      opaque.push_back(item);
    else
      clear.push_back(item);
  }
  // Fewer state changes: same meshes together; creation order settles ties, so frames repeat.
  std::sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.mesh->id() != b.mesh->id()) return a.mesh->id() < b.mesh->id();
    return a.renderer->order() < b.renderer->order();
  });
  // Farthest first, because each blend mixes with what is already behind it; nearer surfaces drawn
  // first would be covered wrongly.
  std::sort(clear.begin(), clear.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.distance != b.distance) return a.distance > b.distance;
    return a.renderer->order() < b.renderer->order();
  });
}

void GlRenderer::Impl::DrawMesh(const DrawItem& item, GLint modelLoc) {
  const detail::GpuMesh& gpu = meshes.Get(*item.mesh, frame);
  // Writes to the program in use, so the caller must have called Use on the program that modelLoc
  // came from.
  glUniformMatrix4fv(modelLoc, 1, GL_FALSE, &item.model[0][0]);
  glBindVertexArray(gpu.vao);
  glDrawElements(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr);
  ++stats.drawCalls;
  // Three indices make a triangle. The counters run on until RenderFrame resets them, so an id
  // pass after a frame adds to that frame's figures.
  stats.triangles += gpu.indexCount / 3;
}

Matrix4x4 GlRenderer::Impl::ShadowPass(const Camera& camera, const Sun& sun) {
  // Fit a square light view around the near part of the camera's view.
  const float n = std::max(camera.nearClipPlane, 1e-3f);
  // The upper bound is never below the lower one, as std::clamp requires. With near 0.3, far 1000
  // and a shadow distance of 60, f is 60; a distance of 0 gives 0.4.
  const float f = std::clamp(settings.shadowDistance, n + 0.1f, std::max(camera.farClipPlane, n + 0.1f));
  Vector3 corners[8];
  int k = 0;
  for (float z : {n, f})
    for (float y : {0.0f, 1.0f})
      for (float x : {0.0f, 1.0f}) corners[k++] = camera.ViewportToWorldPoint({x, y, z});
  Vector3 centre(0.0f);
  // Each of the eight corners weighs an eighth, so this is their mean. The radius then reaches the
  // farthest corner, and a sphere around the view keeps its size however the camera turns.
  for (const Vector3& c : corners) centre += c * 0.125f;
  float radius = 0.0f;
  for (const Vector3& c : corners) radius = std::max(radius, glm::length(c - centre));
  radius = std::max(radius, 1.0f);
  // A look-at matrix needs an up that is not parallel to the view direction, so a nearly vertical
  // sun takes the z axis instead.
  const Vector3 up = std::fabs(sun.direction.y) > 0.99f ? Vector3(0.0f, 0.0f, 1.0f) : axis::Up;
  const float casterReach = radius + 100.0f;  // casters up-sun of the view still throw shadows in
  // Snap the centre to whole texels of the map, so shadow edges stay put while the camera moves.
  const Matrix4x4 rot = glm::lookAtLH(Vector3(0.0f), sun.direction, up);
  // The map spans 2 * radius: with radius 50 and 2048 texels, one texel covers about 0.049 units.
  const float texel = 2.0f * radius / static_cast<float>(shadow.size());
  Vector3 lc(rot * Vector4(centre, 1.0f));
  // Only x and y, the axes of the map, are snapped. The depth along the sun moves freely, as it
  // does not shift texels.
  lc.x = std::floor(lc.x / texel) * texel;
  lc.y = std::floor(lc.y / texel) * texel;
  centre = Vector3(glm::inverse(rot) * Vector4(lc, 1.0f));
  const Matrix4x4 view = glm::lookAtLH(centre - sun.direction * casterReach, centre, up);
  // Depth runs from the light's eye to one radius past the centre: with radius 50 the eye stands
  // 150 back and the far plane lies at 200.
  const Matrix4x4 proj = glm::orthoLH_NO(-radius, radius, -radius, radius, 0.0f, casterReach + radius);
  const Matrix4x4 viewProj = proj * view;

  casters.clear();
  // Casters are tested against the light's box, not the camera's view, so an object behind the
  // camera can still throw a shadow into the picture.
  const FrustumPlanes planes = FrustumPlanesOf(viewProj);
  for (Renderer* r : Renderer::allEnabled()) {
    GameObject& go = r->gameObject();
    if (&go.runtime() != runtime || !r->isActiveAndEnabled() || !camera.Sees(go.layer())) continue;
    // The limit is lower than the one for solid drawing: an object with alpha 0.7 is blended in
    // the picture but still casts a shadow.
    if (r->material().color.a < 0.5f || !TestPlanesAABB(planes, r->bounds())) continue;
    DrawItem item;
    if (Item(r, item)) casters.push_back(item);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, shadow.framebuffer());
  glViewport(0, 0, shadow.size(), shadow.size());
  // glClear obeys the depth mask, so writing must be on before the clear or the old depths would
  // remain.
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // With culling off, thin surfaces cast from both sides, and mirrored models need no change of
  // winding here.
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depths slightly away from the light, more on steep slopes, so that lit
  // surfaces do not shadow themselves.
  glPolygonOffset(2.0f, 4.0f);
  depth.Use();
  glUniformMatrix4fv(depthViewProj, 1, GL_FALSE, &viewProj[0][0]);
  for (const DrawItem& item : casters) DrawMesh(item, depthModel);
  glDisable(GL_POLYGON_OFFSET_FILL);
  // From clip space to the map's 0..1 texture and depth range.
  const Matrix4x4 bias =
      glm::translate(Matrix4x4(1.0f), Vector3(0.5f)) * glm::scale(Matrix4x4(1.0f), Vector3(0.5f));
  // Multiplying by 0.5 and adding 0.5 maps -1 to 0, 0 to 0.5 and 1 to 1.
  return bias * viewProj;
}

void GlRenderer::Impl::DrawCamera(Camera& camera, bool first) {
  const Sun sun = SunOf();
  const bool shadows = sun.shadowStrength > 0.0f;
  const Matrix4x4 shadowMatrix = shadows ? ShadowPass(camera, sun) : Matrix4x4(1.0f);
  const float shadowTexelWorld =
      shadows ? 2.0f * std::max(settings.shadowDistance, 1.0f) / static_cast<float>(shadow.size()) : 0.0f;

  // Has to follow ShadowPass, which leaves its own framebuffer and viewport set.
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, width, height);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  const Color& bg = camera.backgroundColor;
  if (first) {
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    // Later cameras keep the colours drawn so far and start with fresh depth, so they draw on top
    // of the earlier ones.
    glClear(GL_DEPTH_BUFFER_BIT);
  }

  const Vector3 eye = camera.transform().position();
  const Matrix4x4 viewProj = camera.projectionMatrix() * camera.worldToCameraMatrix();
  Collect(camera, camera.CalculateFrustumPlanes(), eye, false);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  lit.Use();
  const LitUniforms& u = litU;
  glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, &viewProj[0][0]);
  glUniformMatrix4fv(u.shadowMatrix, 1, GL_FALSE, &shadowMatrix[0][0]);
  // One and a half texels in world units: a shadow distance of 60 on a 2048 map gives about 0.059
  // per texel and an offset of about 0.088.
  glUniform1f(u.shadowNormalOffset, shadowTexelWorld * 1.5f);
  const Vector3 toLight = -sun.direction;
  glUniform3fv(u.toLight, 1, &toLight[0]);
  glUniform3fv(u.lightColor, 1, &sun.color[0]);
  glUniform3fv(u.ambientSky, 1, &sun.sky[0]);
  const Vector3 ground = Rgb(settings.groundAmbient);
  glUniform3fv(u.ambientGround, 1, &ground[0]);
  glUniform3fv(u.cameraPos, 1, &eye[0]);
  // Fog takes the background colour, so distant objects fade into what the camera clears to.
  glUniform4f(u.fog, bg.r, bg.g, bg.b, std::max(0.0f, settings.fogDensity));
  glUniform1f(u.shadowStrength, sun.shadowStrength);
  const float texel = 1.0f / static_cast<float>(shadow.size());
  glUniform2f(u.shadowTexel, texel, texel);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, shadow.texture());
  glUniform1i(u.shadowMap, 0);

  // Used for both lists, so the two differ only in the blend and depth state set around the loops.
  // The lit program must be in use.
  const auto drawLit = [&](const DrawItem& item) {
    const Material& m = item.renderer->material();
    const Matrix3x3Helper normal(item.model);
    glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, &normal.m[0][0]);
    // A mirroring scale turns the winding over.
    glFrontFace(normal.mirrored ? GL_CCW : GL_CW);
    glUniform4f(u.color, m.color.r, m.color.g, m.color.b, m.color.a);
    Vector3 emission(0.0f);
    if (m.HasColor("_EmissionColor")) emission = Rgb(m.GetColor("_EmissionColor"));
    glUniform3fv(u.emission, 1, &emission[0]);
    glUniform1f(u.gloss,
                m.HasFloat("_Glossiness") ? std::clamp(m.GetFloat("_Glossiness"), 0.0f, 1.0f) : 0.25f);
    // Strips that are not road get 0 whatever their material says; a road without the setting gets
    // full marks.
    const float marks = !item.road                 ? 0.0f
                        : m.HasFloat("_LaneMarks") ? std::clamp(m.GetFloat("_LaneMarks"), 0.0f, 1.0f)
                                                   : 1.0f;
    glUniform1f(u.laneMarks, marks);
    DrawMesh(item, u.model);
    ++stats.renderers;
  };
  for (const DrawItem& item : opaque) drawLit(item);
  if (!clear.empty()) {
    // Blends keep the window's alpha at 1: a compositor would show a see-through window.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    // See-through surfaces are still hidden by solid ones but write no depth, so they do not cut
    // out particles drawn later.
    glDepthMask(GL_FALSE);
    for (const DrawItem& item : clear) drawLit(item);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  // drawLit may have left the mirrored winding set, so the usual one is put back.
  glFrontFace(GL_CW);
  DrawParticles(camera, viewProj, eye);

  if (const RadialBlur* rb = camera.GetComponent<RadialBlur>(); rb != nullptr && rb->isActiveAndEnabled()) {
    // The same limit as in RenderFrame, which had to choose the scene texture beforehand for the
    // blur to have something to read. Coming last, the blur covers this camera and those before
    // it, while later cameras stay sharp.
    if (rb->EffectiveStrength() > 0.001f) Blur(*rb);
  }
}

void GlRenderer::Impl::DrawParticles(const Camera& camera, const Matrix4x4& viewProj, const Vector3& eye) {
  const Transform& ct = camera.transform();
  // The camera's axes go to Build with the eye, so quads can be laid out to face the view.
  const Vector3 right = ct.right();
  const Vector3 up = ct.up();
  bool bound = false;
  for (ParticleSystem* ps : ParticleSystem::allEnabled()) {
    GameObject& go = ps->gameObject();
    if (&go.runtime() != runtime || !ps->isActiveAndEnabled() || !camera.Sees(go.layer())) continue;
    if (ps->particleCount() == 0) continue;
    // One batch serves all systems, so each Build is followed by its own Draw before the next
    // system is built.
    const int quads = particles->Build(*ps, eye, right, up);
    if (quads == 0) continue;
    // State is set at the first system that has something to draw and undone after the loop, so a
    // view without particles changes nothing.
    if (!bound) {
      particle.Use();
      glUniformMatrix4fv(particleViewProj, 1, GL_FALSE, &viewProj[0][0]);
      glDisable(GL_CULL_FACE);
      glEnable(GL_BLEND);
      glDepthMask(GL_FALSE);
      bound = true;
    }
    glUniform1f(particleAdditive, ps->additive ? 1.0f : 0.0f);
    // Additive particles add their colour to the picture and can only brighten it; the others mix
    // by alpha. Both leave the target's alpha as it was.
    if (ps->additive)
      glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
    else
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    if (particles->Draw()) {
      ++stats.drawCalls;
      stats.triangles += quads * 2;
      stats.particles += quads;
    }
  }
  if (bound) {
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
  }
}

void GlRenderer::Impl::Blur(const RadialBlur& rb) {
  // A frame going straight to the window has no texture to read, so there is no blur. Ensure also
  // has to come before the bind below, because a remake binds the window's framebuffer.
  if (target != scene.framebuffer() || !post.Ensure(scene.width(), scene.height(), false)) return;
  // A texture must not be read while it is being drawn into, so the result goes to post and is
  // then copied back to scene, where later cameras and the final copy expect it.
  glBindFramebuffer(GL_FRAMEBUFFER, post.framebuffer());
  glViewport(0, 0, post.width(), post.height());
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  blur.Use();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, scene.texture());
  glUniform1i(blurScene, 0);
  glUniform2f(blurCenter, rb.center.x, rb.center.y);
  glUniform1f(blurStrength, rb.EffectiveStrength());
  glUniform1i(blurSamples, std::clamp(rb.sampleCount, 2, 16));
  glBindVertexArray(emptyVao);
  // Three vertices without attributes; the full-screen vertex shader has to place them itself.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats.drawCalls;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, post.framebuffer());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scene.framebuffer());
  glBlitFramebuffer(0, 0, post.width(), post.height(), 0, 0, scene.width(), scene.height(),
                    GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, scene.framebuffer());
  glEnable(GL_DEPTH_TEST);
}

void GlRenderer::Impl::Overlay(float milliseconds) {
  char text[16] = {};
  // The clamp bounds the text: the longest, 9999.0 MS, has 9 characters and fits the 16 bytes with
  // its end mark.
  std::snprintf(text, sizeof text, "%.1f MS", static_cast<double>(std::clamp(milliseconds, 0.0f, 9999.0f)));
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  const int h = height;
  // A window 1080 high gives 4 screen pixels per font pixel, 720 gives 3, and small windows stay
  // at 2.
  const int px = std::max(2, h / 240);  // one font pixel, in screen pixels
  const int margin = px * 2;
  const int len = static_cast<int>(std::string_view(text).size());
  glEnable(GL_SCISSOR_TEST);
  // A dark plate, then each lit font pixel as a small cleared rectangle: no shader needed.
  glScissor(margin - px, h - margin - 6 * px, (len * 4 + 1) * px, 7 * px);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glClearColor(1.0f, 0.9f, 0.2f, 1.0f);
  for (int i = 0; i < len; ++i) {
    const std::uint16_t g = Glyph(text[i]);
    for (int row = 0; row < 5; ++row) {
      for (int col = 0; col < 3; ++col) {
        // The top left pixel is bit 14 and the bottom right bit 0. For '1' the top row is 010, so
        // only bit 13 is set and column 1 is lit.
        if (((g >> ((4 - row) * 3 + (2 - col))) & 1u) == 0) continue;
        // Characters are 4 font pixels apart, 3 for the shape and 1 for the gap. GL counts y from
        // the bottom, so rows go down from the top edge.
        glScissor(margin + (i * 4 + col) * px, h - margin - (row + 1) * px, px, px);
        glClear(GL_COLOR_BUFFER_BIT);
      }
    }
  }
  // Left on, the scissor would limit the next frame's clears to the last font pixel.
  glDisable(GL_SCISSOR_TEST);
}

GlRenderer::GlRenderer(Runtime& runtime, GlRendererSettings settings) : impl_(std::make_unique<Impl>()) {
  impl_->runtime = &runtime;
  // Settings and runtime must be in place before Init, which reads the shadow map size. A GL
  // context has to be current by then.
  impl_->settings = settings;
  impl_->ok = impl_->Init();
  if (!impl_->ok) Log::Error("Renderer: could not set up drawing; frames stay empty");
  runtime.AddSystem(this);
}

GlRenderer::~GlRenderer() {
  // The runtime is used here, so it must outlive the renderer. The GL context must still be
  // current too, for this delete and those of the members that follow.
  impl_->runtime->RemoveSystem(this);
  if (impl_->emptyVao != 0) glDeleteVertexArrays(1, &impl_->emptyVao);
}

bool GlRenderer::ok() const {
  return impl_->ok;
}

GlRendererSettings& GlRenderer::settings() {
  return impl_->settings;
}

void GlRenderer::Finish() const {
  glFinish();
}

const RenderStats& GlRenderer::stats() const {
  return impl_->stats;
}

void GlRenderer::DrawFrameTime(float milliseconds) {
  if (impl_->ok && impl_->drawn) impl_->Overlay(milliseconds);
}

void GlRenderer::RenderFrame() {
  Impl& m = *impl_;
  // Reset even when the renderer is not ok, so stats() then reports zeros instead of old figures.
  m.stats = RenderStats{};
  ++m.frame;
  if (!m.ok) return;
  const int w = Screen::width(), h = Screen::height();
  m.width = w;
  m.height = h;
  // If the map cannot be made, the setting itself is zeroed, which turns shadows off and stops a
  // new attempt each frame until someone sets a size again.
  if (m.settings.shadowMapSize > 0 && !m.shadow.Ensure(m.settings.shadowMapSize))
    m.settings.shadowMapSize = 0;

  m.cameras.clear();
  bool blur = false;
  for (Camera* c : Camera::allEnabled()) {
    if (&c->gameObject().runtime() != m.runtime || !c->isActiveAndEnabled()) continue;
    m.cameras.push_back(c);
    const RadialBlur* rb = c->GetComponent<RadialBlur>();
    blur = blur || (rb != nullptr && rb->isActiveAndEnabled() && rb->EffectiveStrength() > 0.001f);
  }
  // Lower depth draws first, and creation order settles ties, so overlapping cameras stack the
  // same way each frame.
  std::sort(m.cameras.begin(), m.cameras.end(), [](const Camera* a, const Camera* b) {
    if (a->depth != b->depth) return a->depth < b->depth;
    return a->order() < b->order();
  });
  // A blur reads the frame back, so such frames draw into a texture first and copy it over.
  const bool offscreen = blur || !m.windowHasDepth;
  // Without a target the frame is given up here, before anything is drawn.
  if (offscreen && !m.scene.Ensure(w, h, true)) return;
  m.target = offscreen ? m.scene.framebuffer() : 0;
  // With no camera nothing else would clear the target, and the last picture or garbage would
  // show.
  if (m.cameras.empty()) {
    glBindFramebuffer(GL_FRAMEBUFFER, m.target);
    glViewport(0, 0, w, h);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (std::size_t i = 0; i < m.cameras.size(); ++i) {
    m.DrawCamera(*m.cameras[i], i == 0);
    ++m.stats.cameras;
  }
  glBindVertexArray(0);
  if (offscreen) {
    // Onto the window's back buffer; the caller swaps.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.scene.framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    // Source and window have the same size, so pixels copy one to one; depth is left behind.
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  m.drawn = true;
  if (m.frame % 300 == 0) m.meshes.Sweep(m.frame, 600);
}

bool GlRenderer::ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) const {
  const Impl& m = *impl_;
  // Before the first drawn frame there is no size or picture to give, and the output arguments
  // stay untouched.
  if (!m.ok || !m.drawn) return false;
  width = m.width;
  height = m.height;
  const std::size_t row = static_cast<std::size_t>(width) * 4u;
  rgba.resize(row * static_cast<std::size_t>(height));
  // Reads the window itself, so call it before the swap, after which the back buffer's contents
  // are no longer defined. A read-out drawn by DrawFrameTime is then in the picture.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL rows run bottom to top; pictures top to bottom.
  for (int y = 0; y < height / 2; ++y) {
    std::swap_ranges(
        rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)),
        rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y + 1)),
        rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(height - 1 - y)));
  }
  return true;
}

bool GlRenderer::Screenshot(const std::string& pngPath) const {
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  if (!ReadPixels(rgba, w, h)) {
    Log::Error("Screenshot: " + pngPath + ": no frame has been drawn");
    return false;
  }
  return PngWriter::Write(pngPath, w, h, rgba);
}

void GlRenderer::RenderObjectIds(const Camera& camera, ObjectIdBuffer& out) {
  Impl& m = *impl_;
  // Emptied first, so an early return leaves a valid empty buffer in which At gives nullptr.
  out.width = out.height = 0;
  out.ids.clear();
  out.renderers.clear();
  if (!m.ok) return;
  const int w = Screen::width(), h = Screen::height();
  if (!m.ids.Ensure(w, h, true)) return;
  const Vector3 eye = camera.transform().position();
  m.Collect(camera, camera.CalculateFrustumPlanes(), eye, true);
  const Matrix4x4 viewProj = camera.projectionMatrix() * camera.worldToCameraMatrix();
  glBindFramebuffer(GL_FRAMEBUFFER, m.ids.framebuffer());
  glViewport(0, 0, w, h);
  glDepthMask(GL_TRUE);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Blending would mix the colours of two objects into the id of a third.
  glDisable(GL_BLEND);
  m.id.Use();
  glUniformMatrix4fv(m.idViewProj, 1, GL_FALSE, &viewProj[0][0]);
  out.renderers.reserve(m.opaque.size());
  for (const DrawItem& item : m.opaque) {
    const auto n = static_cast<std::uint32_t>(out.renderers.size() + 1);
    out.renderers.push_back(item.renderer);
    const Matrix3x3Helper normal(item.model);
    glFrontFace(normal.mirrored ? GL_CCW : GL_CW);
    // The id is split over red, green and blue, one byte each: 300 gives 44 and 1, read back below
    // as 44 + 1 * 256. Three bytes hold ids up to 16777215.
    glUniform4f(m.idColor, static_cast<float>(n & 0xFFu) / 255.0f,
                static_cast<float>((n >> 8) & 0xFFu) / 255.0f, static_cast<float>((n >> 16) & 0xFFu) / 255.0f,
                1.0f);
    m.DrawMesh(item, m.idModel);
  }
  glFrontFace(GL_CW);
  m.readback.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Must run while the id target is still bound, and waits for the GL to finish drawing, so it is
  // costly to call each frame.
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, m.readback.data());
  glBindVertexArray(0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  out.width = w;
  out.height = h;
  out.ids.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (std::size_t i = 0; i < out.ids.size(); ++i) {
    const std::uint8_t* p = &m.readback[i * 4];
    out.ids[i] = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                 (static_cast<std::uint32_t>(p[2]) << 16);
  }
}

}  // namespace engine
