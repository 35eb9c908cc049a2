/*
 * Text and plates become textured quads in one CPU-side vertex list, which Draw uploads and paints
 * with a single indexed draw call. AddText and AddPlate both go through Impl::Quad, which takes
 * its texture coordinates from a cell of the font atlas, so glyphs and plates share one texture,
 * shader and blend state and cover each other in the order they were added. The list outlives Draw
 * and is emptied by Clear. The constructor makes the GL objects through Init, and Draw returns
 * early when that failed.
 */
#include "engine/render/text_overlay.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/bitmap_font.h"
#include "engine/render/detail/gl_program.h"

namespace engine {

namespace {

// Window pixels in, clip space out; the font's coverage times the vertex colour.
constexpr const char* kVertex = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = vec4(a_position.x / u_screen.x * 2.0 - 1.0, 1.0 - a_position.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";

// The atlas texture has a red channel only, so coverage comes from r. It scales alpha and leaves
// the colour alone, and the blend set in Draw does the rest.
constexpr const char* kFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_font;
out vec4 o_color;
void main() {
  float coverage = texture(u_font, v_uv).r;
  o_color = vec4(v_color.rgb, v_color.a * coverage);
}
)";

// The byte layout is what the attribute pointers in Init describe: position at 0, texture
// coordinates at 8, colour at 16, 20 bytes in all. Changing a field means changing those calls and
// the shader inputs too.
struct Vertex {
  float x = 0.0f, y = 0.0f;
  float u = 0.0f, v = 0.0f;
  std::uint8_t color[4] = {0, 0, 0, 0};
};
static_assert(sizeof(Vertex) == 20, "uploaded as it is");

// Clamps before the cast, since converting an out-of-range float to a byte is undefined, and adds
// 0.5 to round to nearest: 0.5 gives 127.5 + 0.5 = 128.
std::uint8_t Byte(float v) {
  return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

struct TextOverlay::Impl {
  detail::GlProgram program;
  // GL ignores a uniform set at location -1.
  GLint screen = -1, font = -1;
  GLuint texture = 0, vao = 0, vertexBuffer = 0, indexBuffer = 0;
  int atlasWidth = 0, atlasHeight = 0;
  std::vector<Vertex> vertices;
  // Kept as a member so that its memory is reused when the index buffer has to grow again.
  std::vector<std::uint16_t> indexScratch;
  std::size_t vertexCapacity = 0;  // vertices the GL buffer holds
  std::size_t indexQuads = 0;      // quads the index buffer covers
  int drawCalls = 0;
  bool ok = false;

  bool Init();
  void Quad(float x0, float y0, float x1, float y1, int cell, const Color& c);
};

// Returns before any texture or buffer is made when the shader does not build; their names then
// stay 0, which the destructor checks for.
bool TextOverlay::Impl::Init() {
  if (!program.Build("text overlay", kVertex, kFragment)) return false;
  screen = program.Uniform("u_screen");
  font = program.Uniform("u_font");
  std::vector<std::uint8_t> coverage;
  BitmapFont::Atlas(coverage, atlasWidth, atlasHeight);
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // Rows are one byte per texel with no padding. GL's default alignment of 4 would skew the image
  // whenever the atlas width is not a multiple of 4.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlasWidth, atlasHeight, 0, GL_RED, GL_UNSIGNED_BYTE,
               coverage.data());
  // Whole-pixel scales and nearest sampling keep every font pixel a sharp square.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);

  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vertexBuffer);
  glGenBuffers(1, &indexBuffer);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
  // The vertex array records this index buffer binding, so Draw gets it back by binding the vertex
  // array. The GL_ARRAY_BUFFER binding is not recorded, which is why Draw binds that one again
  // before uploading.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, u)));
  glEnableVertexAttribArray(2);
  // GL_TRUE maps the bytes 0..255 to 0..1, so the shader receives an ordinary vec4 colour.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, color)));
  glBindVertexArray(0);
  vertices.reserve(4 * 256);
  // GL keeps an error flag until it is read, so this one check covers the texture and buffer calls
  // above.
  return glGetError() == GL_NO_ERROR;
}

// Appends four corners in the order top left, top right, bottom right, bottom left. The index
// pattern in Draw relies on that order and on each quad taking exactly four vertices.
void TextOverlay::Impl::Quad(float x0, float y0, float x1, float y1, int cell, const Color& c) {
  float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
  const float cw = static_cast<float>(BitmapFont::kCellWidth) / static_cast<float>(atlasWidth);
  const float ch = static_cast<float>(BitmapFont::kCellHeight) / static_cast<float>(atlasHeight);
  // Cells are numbered row by row: with 16 columns, cell 18 would sit in column 2 of row 1.
  const float cx = static_cast<float>(cell % BitmapFont::kAtlasColumns) * cw;
  const float cy = static_cast<float>(cell / BitmapFont::kAtlasColumns) * ch;
  if (cell == BitmapFont::kSolidCell) {
    // One texel's centre for the whole plate.
    u0 = u1 = cx + cw * 0.5f;
    v0 = v1 = cy + ch * 0.5f;
  } else {
    // Only the glyph's part of the cell is sampled, not the whole cell, so the texture area
    // matches the glyph-sized rectangle AddText asks for and each font pixel covers scale x scale
    // screen pixels.
    u0 = cx;
    v0 = cy;
    u1 = cx + static_cast<float>(BitmapFont::kGlyphWidth) / static_cast<float>(atlasWidth);
    v1 = cy + static_cast<float>(BitmapFont::kGlyphHeight) / static_cast<float>(atlasHeight);
  }
  const std::uint8_t rgba[4] = {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
  vertices.push_back({x0, y0, u0, v0, {rgba[0], rgba[1], rgba[2], rgba[3]}});
  vertices.push_back({x1, y0, u1, v0, {rgba[0], rgba[1], rgba[2], rgba[3]}});
  vertices.push_back({x1, y1, u1, v1, {rgba[0], rgba[1], rgba[2], rgba[3]}});
  vertices.push_back({x0, y1, u0, v1, {rgba[0], rgba[1], rgba[2], rgba[3]}});
}

TextOverlay::TextOverlay() : impl_(std::make_unique<Impl>()) {
  impl_->ok = impl_->Init();
  if (!impl_->ok) Log::Error("Text overlay: could not set up drawing; no text is shown");
}

// Defined here because unique_ptr needs the complete Impl to destroy it.
TextOverlay::~TextOverlay() {
  Impl& m = *impl_;
  if (m.vao != 0) glDeleteVertexArrays(1, &m.vao);
  if (m.vertexBuffer != 0) glDeleteBuffers(1, &m.vertexBuffer);
  if (m.indexBuffer != 0) glDeleteBuffers(1, &m.indexBuffer);
  if (m.texture != 0) glDeleteTextures(1, &m.texture);
}

bool TextOverlay::ok() const {
  return impl_->ok;
}

// The vector keeps its capacity, so refilling it to the same length allocates nothing.
void TextOverlay::Clear() {
  impl_->vertices.clear();
}

void TextOverlay::AddPlate(int x, int y, int width, int height, const Color& color) {
  // A negative size would still paint a mirrored rectangle, since Draw turns culling off.
  if (width <= 0 || height <= 0) return;
  impl_->Quad(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + width),
              static_cast<float>(y + height), BitmapFont::kSolidCell, color);
}

// Every character moves the pen by the same advance, and a space does nothing else, so it costs no
// quad. A scale below 1 is raised to 1 here and in TextWidth and TextHeight alike, so measured and
// drawn sizes agree.
void TextOverlay::AddText(int x, int y, std::string_view text, int scale, const Color& color) {
  scale = std::max(scale, 1);
  const auto s = static_cast<float>(scale);
  float pen = static_cast<float>(x);
  const auto top = static_cast<float>(y);
  for (const char c : text) {
    if (c != ' ')
      impl_->Quad(pen, top, pen + s * BitmapFont::kGlyphWidth, top + s * BitmapFont::kGlyphHeight,
                  BitmapFont::Cell(c), color);
    pen += s * BitmapFont::kAdvance;
  }
}

int TextOverlay::quadCount() const {
  return static_cast<int>(impl_->vertices.size() / 4);
}

int TextOverlay::drawCalls() const {
  return impl_->drawCalls;
}

int TextOverlay::TextWidth(std::string_view text, int scale) {
  return BitmapFont::TextWidth(text) * std::max(scale, 1);
}

int TextOverlay::TextHeight(int scale) {
  return BitmapFont::kGlyphHeight * std::max(scale, 1);
}

void TextOverlay::Draw(int width, int height) {
  Impl& m = *impl_;
  // Reset before the early return, so a skipped Draw reports 0.
  m.drawCalls = 0;
  const std::size_t quads = m.vertices.size() / 4;
  if (!m.ok || quads == 0 || width <= 0 || height <= 0) return;
  // 16-bit indices: a read-out never comes near this, and a runaway one is cut, not wrapped.
  const std::size_t drawn = std::min<std::size_t>(quads, 65536 / 4);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  // The quads run clockwise on screen, which GL by default takes for back faces, and depth or
  // scissor state left by the scene could cut them away.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_BLEND);
  // The window's alpha stays 1: a compositor would show a see-through window.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  m.program.Use();
  glUniform2f(m.screen, static_cast<float>(width), static_cast<float>(height));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, m.texture);
  glUniform1i(m.font, 0);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vertexBuffer);
  // Grows to at least double, so slowly growing text rarely reallocates: with room for 400
  // vertices and 440 needed, it becomes 800. The nullptr call only reserves storage; the upload
  // below fills it.
  if (drawn * 4 > m.vertexCapacity) {
    m.vertexCapacity = std::max(drawn * 4, m.vertexCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertexCapacity * sizeof(Vertex)), nullptr,
                 GL_DYNAMIC_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(drawn * 4 * sizeof(Vertex)), m.vertices.data());
  // Indices depend only on a quad's number, not on its content, so they are uploaded again only
  // when more quads are drawn than ever before.
  if (drawn > m.indexQuads) {
    // With 100 quads covered and 120 needed, this covers 200. The cap is 16384 quads, whose last
    // vertex is 65535, the largest 16-bit index.
    const std::size_t cover = std::min<std::size_t>(65536 / 4, std::max(drawn, m.indexQuads * 2));
    m.indexScratch.resize(cover * 6);
    for (std::size_t q = 0; q < cover; ++q) {
      const auto base = static_cast<std::uint16_t>(q * 4);
      // Two triangles share the diagonal from top left to bottom right; quad 1 gives 4, 5, 6 and
      // 4, 6, 7.
      const std::uint16_t quad[6] = {
          base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2),
          base, static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 3)};
      std::copy(quad, quad + 6, m.indexScratch.begin() + static_cast<std::ptrdiff_t>(q * 6));
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(m.indexScratch.size() * sizeof(std::uint16_t)),
                 m.indexScratch.data(), GL_STATIC_DRAW);
    m.indexQuads = cover;
  }
  // The index buffer may cover more quads than are drawn, so the count comes from drawn; nullptr
  // is offset 0 in that buffer.
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(drawn * 6), GL_UNSIGNED_SHORT, nullptr);
  m.drawCalls = 1;
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  // Depth test, culling and scissor stay off, and the viewport and framebuffer stay as set above;
  // a later pass that needs other values has to set them.
  glDisable(GL_BLEND);
}

}  // namespace engine
