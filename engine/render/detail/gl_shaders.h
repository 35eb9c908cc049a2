#pragma once
// Shader bodies of the GL renderer, written to the OpenGL ES 3.0 subset (GlProgram prepends the
// version line). Engine internal.

namespace engine::detail::shaders {

// Lit meshes: the sun (Lambert plus a Blinn highlight), sky/ground ambient, a 2 x 2 filtered
// shadow map, emission, and distance haze toward the camera's clear colour.
inline constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_model;
uniform mat3 u_normalMatrix;
uniform mat4 u_viewProj;
uniform mat4 u_shadowMatrix;
uniform float u_shadowNormalOffset;
out vec3 v_world;
out vec3 v_normal;
out vec4 v_shadow;
out vec2 v_uv;
void main() {
  v_uv = a_uv;
  vec4 world = u_model * vec4(a_position, 1.0);
  vec3 n = normalize(u_normalMatrix * a_normal);
  v_world = world.xyz;
  v_normal = n;
  // Looked up a little off the surface, so a surface does not shadow itself.
  v_shadow = u_shadowMatrix * vec4(world.xyz + n * u_shadowNormalOffset, 1.0);
  gl_Position = u_viewProj * world;
}
)";

inline constexpr const char* kLitFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec4 v_shadow;
in vec2 v_uv;
uniform vec4 u_color;
uniform float u_laneMarks;
uniform vec3 u_emission;
uniform float u_gloss;
uniform vec3 u_toLight;
uniform vec3 u_lightColor;
uniform vec3 u_ambientSky;
uniform vec3 u_ambientGround;
uniform vec3 u_cameraPos;
uniform vec4 u_fog;
uniform float u_shadowStrength;
uniform vec2 u_shadowTexel;
uniform sampler2DShadow u_shadowMap;
out vec4 o_color;
float Lit() {
  if (u_shadowStrength <= 0.0) return 1.0;
  vec3 p = v_shadow.xyz / v_shadow.w;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  // One lookup: the map's linear comparison already blends the four nearest depth tests.
  float s = texture(u_shadowMap, p);
  return mix(1.0, s, u_shadowStrength);
}
// Road paint: a dashed centre line and solid edge lines (road uv: x -1..1 edge to edge, y metres).
float LaneMark() {
  float x = abs(v_uv.x);
  float centre = step(x, 0.02) * step(fract(v_uv.y / 8.0), 0.5);
  float edge = step(0.93, x) * step(x, 0.96);
  return max(centre, edge);
}
void main() {
  vec3 n = normalize(v_normal);
  vec3 albedo = u_color.rgb;
  if (u_laneMarks > 0.0) albedo = mix(albedo, vec3(0.92, 0.92, 0.88), LaneMark() * u_laneMarks);
  float diffuse = max(dot(n, u_toLight), 0.0);
  float lit = diffuse > 0.0 ? Lit() : 1.0 - u_shadowStrength;
  vec3 ambient = mix(u_ambientGround, u_ambientSky, n.y * 0.5 + 0.5);
  vec3 toEye = normalize(u_cameraPos - v_world);
  vec3 halfway = normalize(u_toLight + toEye);
  float highlight = 0.0;
  if (u_gloss > 0.0 && diffuse > 0.0)
    highlight = pow(max(dot(n, halfway), 0.0), mix(8.0, 160.0, u_gloss)) * u_gloss;
  vec3 c = albedo * (ambient + u_lightColor * diffuse * lit) + u_lightColor * highlight * lit + u_emission;
  float haze = 1.0 - exp(-u_fog.a * length(u_cameraPos - v_world));
  o_color = vec4(mix(c, u_fog.rgb, clamp(haze, 0.0, 1.0)), u_color.a);
}
)";

// Depth only, for the shadow map.
inline constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 a_position;
uniform mat4 u_model;
uniform mat4 u_viewProj;
void main() { gl_Position = u_viewProj * u_model * vec4(a_position, 1.0); }
)";

inline constexpr const char* kDepthFragment = R"(
out vec4 o_color;
void main() { o_color = vec4(1.0); }
)";

// Object ids: one flat colour per drawn renderer (24 bits across red, green, blue).
inline constexpr const char* kIdFragment = R"(
uniform vec4 u_id;
out vec4 o_color;
void main() { o_color = u_id; }
)";

// Camera-facing particle quads, already in world space; round soft dots.
inline constexpr const char* kParticleVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_viewProj;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = u_viewProj * vec4(a_position, 1.0);
}
)";

inline constexpr const char* kParticleFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform float u_additive;
out vec4 o_color;
void main() {
  float r = length(v_uv * 2.0 - 1.0);
  float a = v_color.a * clamp(1.0 - r, 0.0, 1.0);
  // Additive particles carry their coverage in the colour; blended ones in alpha.
  o_color = u_additive > 0.5 ? vec4(v_color.rgb * a, 1.0) : vec4(v_color.rgb, a);
}
)";

// A triangle covering the screen, from the vertex number alone.
inline constexpr const char* kFullScreenVertex = R"(
out vec2 v_uv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  v_uv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Radial blur: each pixel averages taps toward the centre.
inline constexpr const char* kRadialBlurFragment = R"(
in vec2 v_uv;
uniform sampler2D u_scene;
uniform vec2 u_center;
uniform float u_strength;
uniform int u_samples;
out vec4 o_color;
void main() {
  vec2 toCenter = u_center - v_uv;
  vec3 sum = vec3(0.0);
  float count = 0.0;
  for (int i = 0; i < 16; ++i) {
    if (i >= u_samples) break;
    float t = float(i) / float(u_samples - 1) * u_strength * 0.2;
    sum += texture(u_scene, v_uv + toCenter * t).rgb;
    count += 1.0;
  }
  o_color = vec4(sum / count, 1.0);
}
)";

}  // namespace engine::detail::shaders
