#pragma once
// TextOverlay: lines of text and plain plates drawn flat over the frame, for read-outs a run puts
// on screen before the game's own interface takes over (place, lap, speed, ...). Text uses the
// engine's BitmapFont, scaled by whole pixels so every glyph stays sharp. Positions are window
// pixels with the origin at the TOP-left and y down, as text is laid out.
//
//   overlay.Clear();
//   overlay.AddPlate(8, 8, 200, 40, {0, 0, 0, 0.6f});
//   overlay.AddText(16, 16, "LAP 1/2", 3, {1, 1, 1, 1});
//   overlay.Draw(Screen::width(), Screen::height());   // after the scene, before the swap
//
// What is added is kept and drawn again by every Draw until Clear. One draw call for all of it;
// no heap allocation per frame once the buffers have grown to the longest text seen. Needs a
// current GL context to be made, drawn and destroyed (the window's); the layout calls need none.
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/core/math_types.h"

namespace engine {

class TextOverlay {
 public:
  /// Needs a current GL context; ok() tells whether its shader and font texture were made.
  TextOverlay();
  ~TextOverlay();
  TextOverlay(const TextOverlay&) = delete;
  TextOverlay& operator=(const TextOverlay&) = delete;

  bool ok() const;

  /// Forgets everything added.
  void Clear();
  /// A filled rectangle (colour alpha blends it over the frame).
  void AddPlate(int x, int y, int width, int height, const Color& color);
  /// One line of text with its top-left corner at (x, y); `scale` screen pixels per font pixel
  /// (at least 1). Characters the font lacks draw as hollow boxes.
  void AddText(int x, int y, std::string_view text, int scale, const Color& color);

  /// Draws what was added over the window's framebuffer of `width` x `height` pixels.
  void Draw(int width, int height);
  /// Glyphs and plates currently added.
  int quadCount() const;
  /// Draw calls made by the last Draw (0 or 1).
  int drawCalls() const;

  /// Width and height in screen pixels of `text` drawn at `scale`.
  static int TextWidth(std::string_view text, int scale);
  static int TextHeight(int scale);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
