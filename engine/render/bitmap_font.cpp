/*
 * Turns hand-drawn glyph art into one bit mask per row and answers lookups from it, either pixel
 * by pixel or as a whole texture atlas. The masks sit in a single table built on first use and
 * only read afterwards, so the calls need no set-up and no particular order. A character goes
 * through case folding and then a cell lookup, which sends anything without art to the hollow box.
 * The same cell number indexes the bit table and gives the glyph's place in the atlas, so the two
 * must stay in step.
 */
#include "engine/render/bitmap_font.h"

#include <array>

namespace engine {

namespace {

// Each row string needs kGlyphWidth characters: the table builder reads that many columns without
// checking the length.
struct GlyphArt {
  char code;
  const char* rows[BitmapFont::kGlyphHeight];  // '#' lit, anything else dark
};

// Drawn by hand on a 5 x 7 grid; wide letters (M, W) use all five columns, the rest leave the
// edges soft where that reads better at small sizes.
constexpr GlyphArt kArt[] = {
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"###..", "#..#.", "#...#", "#...#", "#...#", "#..#.", "###.."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {',', {".....", ".....", ".....", ".....", ".##..", "..#..", ".#..."}},
    {':', {".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."}},
    {';', {".....", ".##..", ".##..", ".....", ".##..", "..#..", ".#..."}},
    {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
    {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
    {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
    {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
    {'=', {".....", ".....", "#####", ".....", "#####", ".....", "....."}},
    {'/', {".....", "....#", "...#.", "..#..", ".#...", "#....", "....."}},
    {'%', {"##...", "##..#", "...#.", "..#..", ".#...", "#..##", "...##"}},
    {'(', {"...#.", "..#..", ".#...", ".#...", ".#...", "..#..", "...#."}},
    {')', {".#...", "..#..", "...#.", "...#.", "...#.", "..#..", ".#..."}},
    {'\'', {"..#..", "..#..", ".#...", ".....", ".....", ".....", "....."}},
    {'"', {".#.#.", ".#.#.", ".....", ".....", ".....", ".....", "....."}},
    {'#', {".#.#.", ".#.#.", "#####", ".#.#.", "#####", ".#.#.", ".#.#."}},
    {'*', {".....", "..#..", "#.#.#", ".###.", "#.#.#", "..#..", "....."}},
    {'<', {"...#.", "..#..", ".#...", "#....", ".#...", "..#..", "...#."}},
    {'>', {".#...", "..#..", "...#.", "....#", "...#.", "..#..", ".#..."}},
    {'_', {".....", ".....", ".....", ".....", ".....", ".....", "#####"}},
};

// Kept apart from the art because the box belongs to no character code. Bit 4 is the left column
// here too.
constexpr std::uint8_t kBox[BitmapFont::kGlyphHeight] = {0b11111, 0b10001, 0b10001, 0b10001,
                                                         0b10001, 0b10001, 0b11111};

// Rows of each cell, five bits each (bit 4 the left column); filled once from the art above.
struct Table {
  // Cells without art stay all zero. Cell() never returns one of them, so a character that lacks a
  // glyph shows the box and not a blank.
  std::array<std::array<std::uint8_t, BitmapFont::kGlyphHeight>, BitmapFont::kCells> rows{};
  // Set only for cells drawn from the art; the solid and box cells stay false because no character
  // code maps to them.
  std::array<bool, BitmapFont::kCells> has{};
  Table() {
    for (const GlyphArt& g : kArt) {
      // 'A' is code 65, so it lands in cell 33. The index is not checked, so codes in the art must
      // stay within 32..126; if a code appeared twice, the later entry would win.
      const int cell = g.code - 32;
      has[static_cast<std::size_t>(cell)] = true;
      for (int y = 0; y < BitmapFont::kGlyphHeight; ++y) {
        // Column 0 goes to bit 4 and column 4 to bit 0: "#..##" becomes 0b10011.
        std::uint8_t bits = 0;
        for (int x = 0; x < BitmapFont::kGlyphWidth; ++x)
          if (g.rows[y][x] == '#') bits = static_cast<std::uint8_t>(bits | (1u << (4 - x)));
        rows[static_cast<std::size_t>(cell)][static_cast<std::size_t>(y)] = bits;
      }
    }
    // Character cells end at 126 - 32 = 94, so cells 95 and 96 are free for these two and
    // overwrite no glyph.
    for (int y = 0; y < BitmapFont::kGlyphHeight; ++y) {
      rows[BitmapFont::kSolidCell][static_cast<std::size_t>(y)] = 0b11111;
      rows[BitmapFont::kBoxCell][static_cast<std::size_t>(y)] = kBox[y];
    }
  }
};

// The function-local static is built once, on the first call, even if several threads arrive
// together. The Table constructor must not call back into this function.
const Table& Glyphs() {
  static const Table table;
  return table;
}

// A lower-case letter without its own glyph uses the capital's.
char Fold(char c) {
  // The index c - 32 is the lower-case letter's own cell, not the capital's: 'a' (97) tests cell
  // 65. Art added for a lower-case letter therefore takes over with no change here.
  if (c >= 'a' && c <= 'z' && !Glyphs().has[static_cast<std::size_t>(c - 32)])
    return static_cast<char>(c - 32);
  return c;
}

}  // namespace

int BitmapFont::Cell(char c) {
  c = Fold(c);
  // The range tests come first to keep the index within the table. They also catch bytes above
  // 127, whether char is signed (negative) or unsigned.
  if (c < 32 || c > 126 || !Glyphs().has[static_cast<std::size_t>(c - 32)]) return kBoxCell;
  return c - 32;
}

bool BitmapFont::Has(char c) {
  // Lower-case letters count as present through their capitals, and so does the space, whose blank
  // glyph has a cell of its own.
  return Cell(c) != kBoxCell;
}

bool BitmapFont::Pixel(char c, int x, int y) {
  // Also keeps the row index in range and the shift below from going negative.
  if (x < 0 || y < 0 || x >= kGlyphWidth || y >= kGlyphHeight) return false;
  const auto& row = Glyphs().rows[static_cast<std::size_t>(Cell(c))];
  return ((row[static_cast<std::size_t>(y)] >> (4 - x)) & 1u) != 0;
}

int BitmapFont::TextWidth(std::string_view text) {
  // Without this, the formula below would give -1 for empty text. For three characters it gives 3
  // * 6 - 1 = 17.
  if (text.empty()) return 0;
  return static_cast<int>(text.size()) * kAdvance - (kAdvance - kGlyphWidth);
}

void BitmapFont::Atlas(std::vector<std::uint8_t>& coverage, int& width, int& height) {
  // Rounds up so a partly filled last row still gets space: (97 + 15) / 16 = 7 rows, making the
  // atlas 96 x 56 texels.
  const int rows = (kCells + kAtlasColumns - 1) / kAtlasColumns;
  width = kAtlasColumns * kCellWidth;
  height = rows * kCellHeight;
  // Discards whatever the caller's vector held and starts dark, so the loops only need to write
  // lit texels.
  coverage.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  const Table& t = Glyphs();
  for (int cell = 0; cell < kCells; ++cell) {
    // Cell 33 ('A') is column 1 of row 2, so its corner is at (6, 16).
    const int x0 = (cell % kAtlasColumns) * kCellWidth;
    const int y0 = (cell / kAtlasColumns) * kCellHeight;
    // The solid cell is solid edge to edge, so a plate sampled anywhere in it reads full.
    const int w = cell == kSolidCell ? kCellWidth : kGlyphWidth;
    // An ordinary glyph leaves the cell's right column and bottom row dark, which separates it
    // from its neighbours.
    const int h = cell == kSolidCell ? kCellHeight : kGlyphHeight;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // The solid test must come first: that cell runs to x = 5 and y = 7, where the table
        // lookup would shift by a negative amount and read past the last row.
        const bool lit =
            cell == kSolidCell ||
            ((t.rows[static_cast<std::size_t>(cell)][static_cast<std::size_t>(y)] >> (4 - x)) & 1u) != 0;
        if (lit)
          coverage[static_cast<std::size_t>(y0 + y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x0 + x)] = 255;
      }
    }
  }
}

}  // namespace engine
