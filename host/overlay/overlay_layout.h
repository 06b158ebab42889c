// Where the overlay's texts go in a window of any size: the HUD in the top-left corner, the help
// panel at the right below it, both wholly inside from the game's 800 x 600 down to 320 x 240. The
// text is as large as the window's content scale asks for where it fits, smaller where it does
// not; long lines wrap at spaces and the help panel takes two or three columns when one is too
// tall. Works in pixels on measures alone: no GL, no font files.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "help_table.h"
#include "text_wrap.h"

// The font's measures at a pixel size.
using MeasureAt = std::function<TextMeasure&(int pixelSize)>;

// What a text is, for its colour.
enum class TextRole { Printed, Status, Title, KeyName, KeyText };

struct HudLine {
  std::string_view text;
  TextRole role;
};

// Pixels from the window's top-left corner; right and bottom past the last.
struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const Box&) const = default;
};

// A line of text with the top-left corner of its line box at (x, y); part of the text it was
// laid out from.
struct PlacedText {
  std::string_view text;
  int x = 0, y = 0;
  TextRole role = TextRole::Status;
};

struct OverlayLayout {
  int pixelSize = 0;        // of the text
  std::vector<Box> panels;  // the dark panels behind the text: the HUD's, then the help's
  std::vector<PlacedText> texts;
  bool whole = true;  // everything lies inside the window (false only below 320 x 240 or so)
};

// The text's pixel size where the window has room: 16 at a content scale of 1.
int preferredTextPixels(float textScale);

// Lays out the HUD's lines and the help's key groups (empty when the help is off) in a window of
// width x height pixels, at the largest text size up to preferredTextPixels(textScale) at which
// both lie wholly inside.
OverlayLayout layOutOverlay(std::span<const HudLine> hud, std::span<const KeyGroup> help,
                            const MeasureAt& measureAt, int width, int height, float textScale);

// The same layout, frame after frame: the help laid out at each size tried is kept for the next
// frames, since the HUD changes every frame and the help only with the window. The measures must
// stay the same from call to call.
class OverlayLayoutCache {
 public:
  OverlayLayoutCache();
  ~OverlayLayoutCache();
  OverlayLayoutCache(const OverlayLayoutCache&) = delete;
  OverlayLayoutCache& operator=(const OverlayLayoutCache&) = delete;

  OverlayLayout layOut(std::span<const HudLine> hud, std::span<const KeyGroup> help,
                       const MeasureAt& measureAt, int width, int height, float textScale);

 private:
  struct Memo;
  std::unique_ptr<Memo> memo_;
};
