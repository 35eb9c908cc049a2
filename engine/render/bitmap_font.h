#pragma once
// BitmapFont: the engine's own small pixel font, 5 x 7 pixels a glyph, drawn in code (no font file
// to ship or load). It covers what read-outs need: letters (lower case drawn as upper case),
// digits, the space and common punctuation; any other character draws as a hollow box so a gap in
// the font shows instead of vanishing. TextOverlay draws it on the GL; the pixels are plain data,
// so the font can be checked without a GL.
#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

class BitmapFont {
 public:
  static constexpr int kGlyphWidth = 5;   ///< font pixels
  static constexpr int kGlyphHeight = 7;  ///< font pixels, capital height (no descenders)
  static constexpr int kAdvance = 6;      ///< glyph plus one column of space
  static constexpr int kLineHeight = 9;   ///< glyph plus two rows of space

  /// Whether pixel (x, y) of the glyph for `c` is lit; x from the left, y from the top. Outside
  /// the 5 x 7 cell: false.
  static bool Pixel(char c, int x, int y);
  /// Whether the font has its own glyph for `c` (else it draws the hollow box).
  static bool Has(char c);
  /// Width in font pixels of `text` on one line: kAdvance per character, without the last gap.
  static int TextWidth(std::string_view text);

  /// Atlas layout: cells of kCellWidth x kCellHeight, kAtlasColumns a row, the glyph in each
  /// cell's top-left corner: one per character code 32..126, then a solid cell (plates are drawn
  /// with the same texture), then the hollow box.
  static constexpr int kCellWidth = 6;
  static constexpr int kCellHeight = 8;
  static constexpr int kAtlasColumns = 16;
  static constexpr int kSolidCell = 95;
  static constexpr int kBoxCell = 96;
  static constexpr int kCells = 97;
  /// The cell of `c` in the atlas (a character the font lacks: kBoxCell).
  static int Cell(char c);
  /// One byte of coverage (0 or 255) per texel, rows top to bottom.
  static void Atlas(std::vector<std::uint8_t>& coverage, int& width, int& height);
};

}  // namespace engine
