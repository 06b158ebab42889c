// The overlay's reading of UTF-8 texts, its built-in font, and the layout that keeps the HUD and
// the help whole in any window from 320 x 240 up.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "font_measure.h"
#include "help_table.h"
#include "overlay_font.h"
#include "overlay_layout.h"
#include "text_wrap.h"
#include "utf8.h"

namespace {

// Decodes the whole text by calling nextCodePoint until the index reaches the end. The loop has no
// increment of its own, because nextCodePoint advances i itself; it ends only if each call moves i
// on by at least one byte.
std::u32string decoded(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) out += nextCodePoint(text, i);
  return out;
}

// Wherever a byte cannot start or complete a whole sequence, the expected result holds the code
// point with that byte's own value, such as 0x80 coming back as U+0080, and decoding resumes at
// the very next byte.
TEST(Utf8, WholeSequencesDecodeAndBrokenBytesStandForThemselves) {
  struct Case {
    std::string text;
    std::u32string characters;
  };
  // The case cut short at the end leaves a lead byte with only one continuation, so decoding must
  // check against text.size() before reading on.
  const std::vector<Case> cases = {
      {"frame 7", U"frame 7"},
      {"현제 점수 : 3", U"현제 점수 : 3"},
      {"\xf0\x9f\x9a\x97", U"\U0001F697"},
      {"a\xed\x98", U"a\u00ed\u0098"},  // cut short at the end: no read past it
      {"\x80x", U"\u0080x"},            // a stray continuation byte
      {"\xe2(\xa1", U"\u00e2(\u00a1"},  // a lead byte followed by a non-continuation
      {"\xff\xfe", U"\u00ff\u00fe"},    // bytes that never start a sequence
  };
  for (const Case& c : cases) EXPECT_EQ(decoded(c.text), c.characters) << c.text;
}

// Without a size argument the built-in font's glyph for A advances 8 pixels, and the space's 8 *
// 16 coverage values are all zero.
TEST(BuiltinFont, DrawsAsciiAndAQuestionMarkForAnythingElse) {
  auto font = builtinFont();
  const GlyphImage a = font->glyph(U'A');
  EXPECT_EQ(a.advance, 8);
  // Only fully inked pixels, at coverage 255, are counted; more than ten of them shows the A is
  // drawn and not left blank.
  int inked = 0;
  for (auto c : a.coverage) inked += c == 255;
  EXPECT_GT(inked, 10);
  // A character beyond ASCII and a control character must both reuse the question mark's coverage
  // exactly.
  EXPECT_EQ(font->glyph(U'한').coverage, font->glyph(U'?').coverage);
  EXPECT_EQ(font->glyph(U'\t').coverage, font->glyph(U'?').coverage);
  int blank = 0;
  for (auto c : font->glyph(U' ').coverage) blank += c == 0;
  EXPECT_EQ(blank, 8 * 16);
}

TEST(BuiltinFont, ScalesToOtherSizes) {
  const GlyphImage a16 = builtinFont()->glyph(U'A'), a32 = builtinFont(32)->glyph(U'A');
  auto font8 = builtinFont(8);
  const GlyphImage a8 = font8->glyph(U'A');
  // At 8 pixels the font is half its default of 16: an advance of 4, a glyph of 4 * 8 pixels and a
  // line height of 9. At 32 it is twice as large: 16 by 32 with its top at 24.
  EXPECT_EQ(font8->advance(U'A'), 4);
  EXPECT_EQ(font8->lineHeight(), 9);
  EXPECT_EQ(a8.width * a8.height, 4 * 8);
  int inked8 = 0;
  // Raw coverage is summed rather than counting values of 255, so a shrunk glyph made only of
  // partly covered pixels still passes.
  for (auto c : a8.coverage) inked8 += c;
  EXPECT_GT(inked8, 0);
  // Twice as large, every pixel doubled.
  ASSERT_EQ(a32.width, 16);
  ASSERT_EQ(a32.height, 32);
  EXPECT_EQ(a32.top, 24);
  // Pixel (x, y) of the 32-pixel glyph must equal pixel (x / 2, y / 2) of the 16-pixel one, whose
  // rows are 8 wide. For example (5, 3) maps to index 1 * 8 + 2 = 10.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 16; ++x)
      ASSERT_EQ(a32.coverage[std::size_t(y * 16 + x)], a16.coverage[std::size_t(y / 2 * 8 + x / 2)])
          << x << "," << y;
}

// Every character 10 pixels wide.
class EvenMeasure final : public TextMeasure {
 public:
  // Counts code points, not bytes, so a three-byte character is 10 pixels wide just like an ASCII
  // one. The wrap expectations below rest on this.
  int width(std::string_view utf8) override {
    int characters = 0;
    for (std::size_t i = 0; i < utf8.size(); ++characters) nextCodePoint(utf8, i);
    return 10 * characters;
  }
  int lineHeight() override { return 12; }
};

TEST(TextWrap, BreaksAtSpacesWithinEachLinesWidth) {
  struct Case {
    std::string text;
    Limits limits;
    Lines lines;
  };
  // The limits give the first line's width and then every later line's. For example, at 90: "speed
  // up" is 8 characters, 80 pixels; adding " /" makes 10 characters, 100 pixels, so the line
  // breaks there.
  const std::vector<Case> cases = {
      {"speed up / slow down", {200, 200}, {"speed up / slow down"}},
      {"speed up / slow down", {90, 90}, {"speed up", "/ slow", "down"}},
      // the spaces inside a line stay, those at a break go
      {"frame 12   59.9 fps   speed 60/s", {180, 180}, {"frame 12   59.9", "fps   speed 60/s"}},
      // a first line shorter than the rest, as after a key
      {"move the camera across the ground", {60, 170}, {"move", "the camera across", "the ground"}},
      // a word wider than the line goes in pieces, one character at least
      {"AutoEnableDepth on", {60, 60}, {"AutoEn", "ableDe", "pth on"}},
      {"ab", {5, 5}, {"a", "b"}},
      {"총점수 : 0", {50, 50}, {"총점수 :", "0"}},
      {"", {50, 50}, {}},
  };
  EvenMeasure m;
  for (const Case& c : cases) EXPECT_EQ(wrap(c.text, c.limits, m), c.lines) << c.text;
}

// The overlay's font at every size the layout asks for: the system font the game would find, or
// the built-in one.
class OverlayFonts {
 public:
  explicit OverlayFonts(std::unique_ptr<OverlayFont> font) : font_(std::move(font)) {}
  // Builds a measure for a pixel size on its first request and keeps it in sizes_, so later calls
  // return the same object. Map nodes never move, so the reference stays valid as long as this
  // OverlayFonts lives.
  TextMeasure& at(int pixels) {
    auto& sized = sizes_[pixels];
    if (!sized) sized = std::make_unique<FontMeasure>(font_->resized(pixels));
    return *sized;
  }
  MeasureAt measure() {
    // The lambda captures this, so the returned MeasureAt must not outlive the OverlayFonts it
    // came from.
    return [this](int pixels) -> TextMeasure& { return at(pixels); };
  }

 private:
  std::unique_ptr<OverlayFont> font_;
  std::map<int, std::unique_ptr<FontMeasure>> sizes_;
};

std::unique_ptr<OverlayFont> systemFont() {
  std::string warning;
  // The font is opened at 16 pixels; the warning text the call may fill in is not looked at.
  return openOverlayFont(16, warning);
}

// The longest HUD the game and the host write.
const std::string kPrinted = "총점수 : 12345  사용한 미사일 수 : 678";
// Every flag the status line can show, all at once, to make the widest status line.
const std::string kStatus =
    "frame 1234567   59.9 fps   speed 480/s   PAUSE   REC   NO TEXTURES   NO SHADOWS";
const HudLine kHud[] = {{kPrinted, TextRole::Printed}, {kStatus, TextRole::Status}};

// Spaces are removed before comparing because wrapping drops the spaces at each break. Only the
// non-space characters must all come through, in order.
std::string withoutSpaces(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

// Everything the HUD and the help say, in the order laid out.
std::string everything(bool help) {
  // Built in layout order: the printed line, the status line, then each help group's title
  // followed by each key's keys and text.
  std::string all = kPrinted + kStatus;
  if (help)
    for (const KeyGroup& group : keyHelp()) {
      all += group.title;
      for (const KeyHelp& key : group.keys) (all += key.keys) += key.text;
    }
  return withoutSpaces(all);
}

// The edges are inclusive, so a box that touches the outer edge still counts as inside.
bool inside(const Box& inner, const Box& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

bool overlap(const Box& a, const Box& b) {
  // The comparisons are strict, so boxes that only share an edge do not overlap; a line whose
  // bottom equals the next line's top passes.
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Every text in a panel and in the window, none over another, nothing left out.
void expectWhole(const OverlayLayout& layout, OverlayFonts& fonts, int width, int height,
                 bool help) {
  EXPECT_TRUE(layout.whole);
  const Box window{0, 0, width, height};
  // One panel holds the HUD, and a second panel holds the help when it is asked for.
  ASSERT_EQ(layout.panels.size(), help ? 2u : 1u);
  for (const Box& panel : layout.panels) EXPECT_TRUE(inside(panel, window));
  if (help) {
    EXPECT_FALSE(overlap(layout.panels[0], layout.panels[1]));
  }
  // Lines are measured with the font at the size the layout chose, so these boxes use the same
  // widths the layout worked from.
  TextMeasure& m = fonts.at(layout.pixelSize);
  std::vector<Box> lines;
  std::string said;
  for (const PlacedText& text : layout.texts) {
    const Box line{text.x, text.y, text.x + m.width(text.text), text.y + m.lineHeight()};
    const bool inPanel = inside(line, layout.panels[0]) || (help && inside(line, layout.panels[1]));
    EXPECT_TRUE(inPanel) << "\"" << text.text << "\" at " << text.x << "," << text.y;
    // Each line is checked against every line placed before it, so no pair is missed.
    for (const Box& other : lines)
      EXPECT_FALSE(overlap(line, other)) << "\"" << text.text << "\" over another line";
    lines.push_back(line);
    said += withoutSpaces(text.text);
  }
  EXPECT_EQ(said, everything(help));
}

TEST(OverlayLayout, HudAndHelpLieWholeInsideWindowsFrom320x240UpAtTextScalesOneAndTwo) {
  struct Case {
    int width, height;
    float scale;
  };
  const Case cases[] = {{320, 240, 1}, {500, 300, 1},  {800, 600, 1},   {1920, 1080, 1},
                        {640, 480, 2}, {1000, 600, 2}, {1600, 1200, 2}, {3840, 2160, 2},
                        {320, 240, 2}, {800, 600, 2}};
  // Every case runs with both the system font and the built-in one, each with its own cache of
  // sized measures.
  OverlayFonts system(systemFont()), builtin(builtinFont());
  for (OverlayFonts* fonts : {&system, &builtin})
    for (const Case& c : cases)
      for (const bool help : {false, true}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at scale " +
                     std::to_string(c.scale) + (help ? " with help" : "") +
                     (fonts == &builtin ? ", built-in font" : ""));
        const OverlayLayout layout =
            layOutOverlay(kHud, help ? keyHelp() : std::span<const KeyGroup>{}, fonts->measure(),
                          c.width, c.height, c.scale);
        expectWhole(layout, *fonts, c.width, c.height, help);
        // The chosen pixel size never goes above 16 times the scale, for example 32 at scale 2.
        EXPECT_LE(layout.pixelSize, 16 * c.scale);
      }
}

TEST(OverlayLayout, TextKeepsItsFullSizeWhereTheWindowHasRoomAndShrinksWhereNot) {
  struct Case {
    int width, height;
    float scale;
    bool help, fullSize;
  };
  const Case cases[] = {
      {800, 600, 1, true, true},   {1920, 1080, 1, true, true}, {1600, 1200, 2, true, true},
      {320, 240, 1, false, true},  {640, 480, 2, false, true},  {2560, 1440, 1.5f, true, true},
      {320, 240, 1, true, false},  {500, 300, 1, true, false},  {800, 600, 2, true, false},
      {200, 150, 1, false, false},
  };
  OverlayFonts fonts(systemFont());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at scale " +
                 std::to_string(c.scale) + (c.help ? " with help" : ""));
    const OverlayLayout layout =
        layOutOverlay(kHud, c.help ? keyHelp() : std::span<const KeyGroup>{}, fonts.measure(),
                      c.width, c.height, c.scale);
    EXPECT_TRUE(layout.whole);
    // Full size is 16 times the scale, rounded, so the 2560x1440 case at scale 1.5 expects 24
    // pixels.
    const int full = preferredTextPixels(c.scale);
    EXPECT_EQ(full, std::lround(16 * c.scale));
    if (c.fullSize) {
      EXPECT_EQ(layout.pixelSize, full);
    } else {
      EXPECT_LT(layout.pixelSize, full);
      EXPECT_GE(layout.pixelSize, 8) << "still legible";
    }
  }
}

TEST(OverlayLayout, AtScaleTwoTheHudIsTwiceAsLargeInPixels) {
  OverlayFonts fonts(systemFont());
  const HudLine hud[] = {{"frame 4   speed 60/s", TextRole::Status}};
  const OverlayLayout one = layOutOverlay(hud, {}, fonts.measure(), 800, 600, 1);
  const OverlayLayout two = layOutOverlay(hud, {}, fonts.measure(), 1600, 1200, 2);
  ASSERT_EQ(one.panels.size(), 1u);
  ASSERT_EQ(two.panels.size(), 1u);
  const Box a = one.panels[0], b = two.panels[0];
  // The sizes may differ by 6 percent, since text measured at 32 pixels need not be exactly twice
  // as wide as at 16. The left margin, though, must double exactly.
  EXPECT_NEAR(b.right - b.left, 2 * (a.right - a.left), 0.06 * (a.right - a.left));
  EXPECT_NEAR(b.bottom - b.top, 2 * (a.bottom - a.top), 0.06 * (a.bottom - a.top));
  EXPECT_EQ(b.left, 2 * a.left);
}

// Panels are compared as a whole. Placed texts are compared one by one, on their text, position
// and role.
bool sameLayout(const OverlayLayout& a, const OverlayLayout& b) {
  if (a.pixelSize != b.pixelSize || a.whole != b.whole || a.panels != b.panels ||
      a.texts.size() != b.texts.size())
    return false;
  for (std::size_t i = 0; i < a.texts.size(); ++i) {
    const PlacedText &x = a.texts[i], &y = b.texts[i];
    if (x.text != y.text || x.x != y.x || x.y != y.y || x.role != y.role) return false;
  }
  return true;
}

// Frame after frame the HUD changes, the window now and then; the cache lays out as afresh.
TEST(OverlayLayout, TheCacheLaysOutFrameAfterFrameAsAFreshLayoutWould) {
  OverlayFonts fonts(systemFont());
  OverlayLayoutCache cache;
  // The window returns to 320x240 after 500x300, so the cache meets a size it has seen before, now
  // with other text.
  const std::pair<int, int> windows[] = {{320, 240}, {500, 300}, {320, 240}, {1920, 1080}};
  int frame = 0;
  for (const auto& [width, height] : windows)
    for (int i = 0; i < 30; ++i, ++frame) {
      // The status line grows and shrinks; the game prints now and then.
      const std::string status = "frame " + std::to_string(frame * 997) +
                                 (frame % 3 ? "   59.9 fps   speed 60/s" : "") +
                                 (frame % 5 == 0 ? "   PAUSE   REC   NO TEXTURES" : "");
      const std::string printed = frame % 4 ? kPrinted : "";
      const HudLine hud[] = {{printed, TextRole::Printed}, {status, TextRole::Status}};
      // The moduli 3, 4, 5, 7 and 11 differ, so the changes to status, printed text, help and
      // scale fall on different frames and mix in many ways.
      const auto help = frame % 7 ? keyHelp() : std::span<const KeyGroup>{};
      const float scale = frame % 11 ? 1.0f : 1.5f;
      const OverlayLayout cached = cache.layOut(hud, help, fonts.measure(), width, height, scale);
      const OverlayLayout fresh = layOutOverlay(hud, help, fonts.measure(), width, height, scale);
      // Stops at the first frame that differs, since every later frame goes through the same
      // cache.
      ASSERT_TRUE(sameLayout(cached, fresh))
          << "frame " << frame << " at " << width << "x" << height;
    }
}

TEST(OverlayLayout, AWordWiderThanTheWindowIsBrokenBetweenCharactersAndNothingIsLost) {
  OverlayFonts fonts(builtinFont());
  // At the built-in font's full 16-pixel size, with an advance of 8, this 60-character word needs
  // 480 pixels, which is wider than the 320-pixel window.
  const std::string word(60, 'x');
  const HudLine hud[] = {{word, TextRole::Printed}};
  const OverlayLayout layout = layOutOverlay(hud, {}, fonts.measure(), 320, 240, 1);
  ASSERT_EQ(layout.panels.size(), 1u);
  EXPECT_TRUE(inside(layout.panels[0], Box{0, 0, 320, 240}));
  std::string said;
  // The pieces are joined without spaces: a break inside a word must neither add a character nor
  // drop one.
  for (const PlacedText& text : layout.texts) said += text.text;
  EXPECT_EQ(said, word);
  EXPECT_GT(layout.texts.size(), 1u);
}

}  // namespace
