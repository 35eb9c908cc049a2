// The pixel font and the text overlay: glyphs as data, then drawn over a frame on the off-screen
// driver, pixel for pixel.
#include "engine/render/text_overlay.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/render/bitmap_font.h"
#include "engine/render/gl_test_support.h"

namespace engine {
namespace {

// Flattens a glyph row by row, so two characters look alike exactly when their vectors are equal.
std::vector<bool> Bits(char c) {
  std::vector<bool> bits;
  for (int y = 0; y < BitmapFont::kGlyphHeight; ++y)
    for (int x = 0; x < BitmapFont::kGlyphWidth; ++x) bits.push_back(BitmapFont::Pixel(c, x, y));
  return bits;
}

TEST(BitmapFontTest, EveryLetterDigitAndSignHasItsOwnGlyph) {
  const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,:;!?-+=/%()'\"#*<>_";
  std::set<std::vector<bool>> seen;
  for (const char c : chars) {
    EXPECT_TRUE(BitmapFont::Has(c)) << c;
    const std::vector<bool> b = Bits(c);
    // insert reports false when the same pattern is already in the set, which names the later of
    // two equal glyphs.
    EXPECT_TRUE(seen.insert(b).second) << "'" << c << "' looks like another glyph";
    int lit = 0;
    for (const bool p : b) lit += p ? 1 : 0;
    // Uniqueness alone would let one blank glyph through.
    EXPECT_GT(lit, 0) << c;
  }
  // Lower case reads as upper case; the space is blank; what the font lacks is a hollow box.
  EXPECT_EQ(Bits('m'), Bits('M'));
  EXPECT_EQ(Bits('k'), Bits('K'));
  for (const bool p : Bits(' ')) EXPECT_FALSE(p);
  // 200 becomes a negative number where char is signed, so the lookup has to cope with values
  // below zero as well as unknown characters.
  for (const char missing : {'~', '{', '\t', static_cast<char>(200)}) {
    EXPECT_FALSE(BitmapFont::Has(missing));
    EXPECT_EQ(BitmapFont::Cell(missing), BitmapFont::kBoxCell);
    // The box is lit at its corner and dark at column 2, row 3, the middle of the 5 x 7 glyph.
    EXPECT_TRUE(BitmapFont::Pixel(missing, 0, 0));
    EXPECT_FALSE(BitmapFont::Pixel(missing, 2, 3));
  }
  // Positions outside the glyph read as unlit. The drawing test below relies on this when it walks
  // over the gaps between letters.
  EXPECT_FALSE(BitmapFont::Pixel('A', -1, 0));
  EXPECT_FALSE(BitmapFont::Pixel('A', 0, BitmapFont::kGlyphHeight));
}

TEST(BitmapFontTest, WidthsCountAdvancesWithoutTheLastGapAndTheAtlasHoldsEveryCell) {
  EXPECT_EQ(BitmapFont::TextWidth(""), 0);
  EXPECT_EQ(BitmapFont::TextWidth("A"), 5);
  // Each character advances 6 and the last gap is dropped: 7 characters give 41. Scaling comes
  // after that, so LAP at scale 3 is 17 * 3 = 51.
  EXPECT_EQ(BitmapFont::TextWidth("LAP 1/2"), 7 * 6 - 1);
  EXPECT_EQ(TextOverlay::TextWidth("LAP", 3), (3 * 6 - 1) * 3);
  EXPECT_EQ(TextOverlay::TextHeight(4), 28);

  std::vector<std::uint8_t> atlas;
  int w = 0, h = 0;
  BitmapFont::Atlas(atlas, w, h);
  // One byte per texel, with no padding between rows.
  ASSERT_EQ(atlas.size(), static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  ASSERT_GE((w / BitmapFont::kCellWidth) * (h / BitmapFont::kCellHeight), BitmapFont::kCells);
  for (const char c : std::string("R7%")) {
    const int cell = BitmapFont::Cell(c);
    // Cells fill the atlas row by row: the remainder gives the column and the quotient the row.
    const int x0 = (cell % BitmapFont::kAtlasColumns) * BitmapFont::kCellWidth;
    const int y0 = (cell / BitmapFont::kAtlasColumns) * BitmapFont::kCellHeight;
    for (int y = 0; y < BitmapFont::kCellHeight; ++y)
      for (int x = 0; x < BitmapFont::kCellWidth; ++x) {
        const std::uint8_t texel = atlas[static_cast<std::size_t>(y0 + y) * static_cast<std::size_t>(w) +
                                         static_cast<std::size_t>(x0 + x)];
        // Any part of a cell beyond the glyph must be 0, because Pixel is false there.
        EXPECT_EQ(texel, BitmapFont::Pixel(c, x, y) ? 255 : 0) << c << " at " << x << "," << y;
      }
  }
}

// GL objects are created in the test bodies, after SetUp has opened the window and its context;
// without a context the test is skipped before reaching them.
class TextOverlayTest : public testing::GlWindowTest {
 protected:
  // A black frame (no camera) with `overlay` drawn over it, read back.
  testing::Picture DrawOver(Runtime& runtime, GlRenderer& renderer, TextOverlay& overlay) {
    (void)runtime;
    // The order matters: the frame has to be drawn before the overlay can blend over it, and the
    // pixels are read only after both.
    renderer.RenderFrame();
    overlay.Draw(Screen::width(), Screen::height());
    testing::Picture p;
    EXPECT_TRUE(renderer.ReadPixels(p.rgba, p.width, p.height));
    return p;
  }
};

TEST_F(TextOverlayTest, TextLightsExactlyTheFontPixelsScaledAtItsPlace) {
  Runtime runtime;
  GlRenderer renderer(runtime);
  TextOverlay overlay;
  ASSERT_TRUE(overlay.ok());
  const std::string text = "P3/6 LAP 1";
  const int x0 = 20, y0 = 30, scale = 3;
  overlay.AddText(x0, y0, text, scale, {1.0f, 0.9f, 0.2f, 1.0f});
  // 10 characters less 2 spaces leave 8 quads, and one draw call covers them all.
  EXPECT_EQ(overlay.quadCount(), static_cast<int>(text.size()) - 2);  // spaces draw nothing
  const testing::Picture p = DrawOver(runtime, renderer, overlay);
  EXPECT_EQ(overlay.drawCalls(), 1);
  int lit = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    for (int fy = 0; fy < BitmapFont::kLineHeight; ++fy) {
      for (int fx = 0; fx < BitmapFont::kAdvance; ++fx) {
        // The loops cover the whole advance and line height, so gap columns and rows are checked
        // to be dark too.
        const bool on = BitmapFont::Pixel(text[i], fx, fy);
        // The centre of each screen pixel block of this font pixel (rows counted from the top).
        const int sx = x0 + (static_cast<int>(i) * BitmapFont::kAdvance + fx) * scale + scale / 2;
        // For the second character at font pixel (2, 3), sx = 20 + (6 + 2) * 3 + 1 = 45 and sy =
        // 30 + 3 * 3 + 1 = 40.
        const int sy = y0 + fy * scale + scale / 2;
        // Picture rows run top to bottom like the overlay's y, so this indexes directly instead of
        // using At, which counts y from the bottom.
        const std::uint8_t* px = &p.rgba[(static_cast<std::size_t>(sy) * static_cast<std::size_t>(p.width) +
                                          static_cast<std::size_t>(sx)) *
                                         4u];
        if (on) {
          ++lit;
          EXPECT_EQ(px[0], 255) << text[i] << " " << fx << "," << fy;
          // 0.9 * 255 = 229.5, stored as 230; the blue of 0.2 gives 51.
          EXPECT_EQ(px[1], 230);
          EXPECT_EQ(px[2], 51);
        } else {
          // Red is enough to find stray text, since the text colour has full red.
          EXPECT_EQ(px[0], 0) << text[i] << " " << fx << "," << fy;
        }
      }
    }
  }
  EXPECT_GT(lit, 50);
  // Nothing outside the text's box.
  const int right = x0 + TextOverlay::TextWidth(text, scale);
  // Samples a coarse grid over the window; the text's own box was checked above.
  for (int y = 0; y < p.height; y += 7)
    for (int x = 0; x < p.width; x += 5) {
      if (x >= x0 && x < right && y >= y0 && y < y0 + TextOverlay::TextHeight(scale)) continue;
      // ASSERT ends the test at the first stray pixel instead of reporting one failure per sample.
      ASSERT_EQ(p.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) +
                        static_cast<std::size_t>(x)) *
                       4u],
                0)
          << x << "," << y;
    }
}

TEST_F(TextOverlayTest, PlatesBlendOverTheFrameAndTextDrawsOnTopUntilCleared) {
  Runtime runtime;
  GlRenderer renderer(runtime);
  TextOverlay overlay;
  ASSERT_TRUE(overlay.ok());
  overlay.AddPlate(10, 10, 100, 40, {1.0f, 1.0f, 1.0f, 0.5f});
  overlay.AddText(14, 14, "I", 4, {0.0f, 0.0f, 1.0f, 1.0f});
  const testing::Picture p = DrawOver(runtime, renderer, overlay);
  const auto at = [&](int x, int y) {
    return &p.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) +
                    static_cast<std::size_t>(x)) *
                   4u];
  };
  // Half white over black; the I's stem (column 2) is pure blue on top; outside, black.
  EXPECT_NEAR(at(100, 45)[0], 128, 1);
  // Blending alpha like the colours would leave 0.5 * 0.5 + 1 * 0.5 = 0.75, about 191, so alpha
  // needs its own treatment.
  EXPECT_EQ(at(100, 45)[3], 255) << "the window stays opaque";
  // This is pixel (23, 27), inside the 4 x 4 block of font pixel (2, 3).
  EXPECT_EQ(at(14 + 2 * 4 + 1, 14 + 3 * 4 + 1)[2], 255);
  EXPECT_EQ(at(14 + 2 * 4 + 1, 14 + 3 * 4 + 1)[0], 0);
  EXPECT_EQ(at(120, 60)[0], 0);
  // Drawing does not use up the queued quads, so a second frame needs no new Add calls.
  const testing::Picture again = DrawOver(runtime, renderer, overlay);
  EXPECT_EQ(again.rgba, p.rgba) << "kept and drawn the same until cleared";
  overlay.Clear();
  EXPECT_EQ(overlay.quadCount(), 0);
  const testing::Picture cleared = DrawOver(runtime, renderer, overlay);
  // With nothing queued, Draw issues no GL draw call at all.
  EXPECT_EQ(overlay.drawCalls(), 0);
  EXPECT_EQ(cleared.rgba[(50u * static_cast<std::size_t>(p.width) + 100u) * 4u], 0);
}

}  // namespace
}  // namespace engine
