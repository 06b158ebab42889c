// The built-in Latin font: 8 x 16 cells, one bit per pixel, drawn for 16 pixels and scaled to
// other sizes by the share of each pixel the scaled cell covers.
#include <algorithm>
#include <array>
#include <cstdint>

#include "overlay_font.h"

namespace {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr int kBaseline = 12;  // rows above the baseline in a cell
constexpr int kLineHeight = 18;
constexpr char32_t kFirst = ' ', kLast = '~', kMissing = '?';
// Samples across and down each pixel of a scaled glyph.
constexpr int kSamples = 4;

constexpr std::uint8_t kGlyphs[][kCellHeight] = {
#include "builtin_font_glyphs.inc"
};
static_assert(std::size(kGlyphs) == kLast - kFirst + 1);

class BuiltinFont final : public OverlayFont {
 public:
  explicit BuiltinFont(int pixelSize)
      : pixels_(std::max(1, pixelSize)), width_(std::max(1, scaled(kCellWidth))) {}

  GlyphImage glyph(char32_t c) override {
    if (c < kFirst || c > kLast) c = kMissing;
    GlyphImage image;
    image.width = width_;
    image.height = pixels_;
    image.top = ascent();
    image.advance = width_;
    image.coverage.resize(static_cast<std::size_t>(width_ * pixels_));
    const std::uint8_t* rows = kGlyphs[c - kFirst];
    for (int y = 0; y < pixels_; ++y)
      for (int x = 0; x < width_; ++x) {
        int inked = 0;
        for (int sy = 0; sy < kSamples; ++sy)
          for (int sx = 0; sx < kSamples; ++sx) {
            const int cellX =
                ((x * kSamples + sx) * kCellWidth + kSamples / 2) / (width_ * kSamples);
            const int cellY =
                ((y * kSamples + sy) * kCellHeight + kSamples / 2) / (pixels_ * kSamples);
            inked += (rows[cellY] & (0x80 >> cellX)) != 0;
          }
        image.coverage[static_cast<std::size_t>(y * width_ + x)] =
            static_cast<std::uint8_t>(inked * 255 / (kSamples * kSamples));
      }
    return image;
  }
  int advance(char32_t) override { return width_; }
  int ascent() const override { return scaled(kBaseline); }
  int lineHeight() const override { return scaled(kLineHeight); }
  std::unique_ptr<OverlayFont> resized(int pixelSize) const override {
    return std::make_unique<BuiltinFont>(pixelSize);
  }

 private:
  // A length of the 16-pixel font at this size.
  int scaled(int at16) const { return (at16 * pixels_ + kCellHeight / 2) / kCellHeight; }

  int pixels_, width_;
};

}  // namespace

std::unique_ptr<OverlayFont> builtinFont(int pixelSize) {
  return std::make_unique<BuiltinFont>(pixelSize);
}
