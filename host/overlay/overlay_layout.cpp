#include "overlay_layout.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

#include "text_wrap.h"

namespace {

constexpr int kPixelsAtScaleOne = 16;
// Below this the font's strokes run together.
constexpr int kSmallestPixels = 8;
constexpr int kLargestPixels = 256;
constexpr int kMostColumns = 3;
// In a table a key takes at most two fifths of a help column, what it does the rest, and that at
// least five text heights across: some ten characters.
constexpr int kKeyShareOfFive = 2;
constexpr int kNarrowestTextInHeights = 5;

// Spacing grows with the text: at 16 pixels, 10 from the window's edges (the HUD's top rows stay
// sky), 6 inside a panel, 16 between a key and what it does, 24 between the help's columns.
struct Spacing {
  int margin, padding, keyGap, columnGap;
  explicit Spacing(int pixels)
      : margin(scaled(10, pixels)),
        padding(scaled(6, pixels)),
        keyGap(scaled(16, pixels)),
        columnGap(scaled(24, pixels)) {}
  static int scaled(int at16, int pixels) {
    return std::max(1, (at16 * pixels + kPixelsAtScaleOne / 2) / kPixelsAtScaleOne);
  }
};

// A line of a text within a help row: `dx` pixels from the column's left, `line` lines down.
struct Piece {
  std::string_view text;
  int dx = 0, line = 0;
  TextRole role = TextRole::KeyText;
};

// A row of the help: a group's title, or a key and what it does.
struct Row {
  std::vector<Piece> pieces;
  int lines = 0, width = 0;
  bool title = false;
  const KeyHelp* key = nullptr;  // what the row says, but for a title

  void add(const Lines& texts, int dx, int firstLine, TextRole role, TextMeasure& m) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const int line = firstLine + static_cast<int>(i);
      pieces.push_back({texts[i], dx, line, role});
      lines = std::max(lines, line + 1);
      width = std::max(width, dx + m.width(texts[i]));
    }
  }
};

// How a key and what it does share a help column.
enum class Arrangement {
  Table,  // keys in a column of their own, what they do beside them
  RunIn,  // what a key does right after it, further lines indented: for narrow columns
};

Row titleRow(std::string_view title, int column, TextMeasure& m) {
  Row row;
  row.title = true;
  row.add(wrap(title, {column, column}, m), 0, 0, TextRole::Title, m);
  return row;
}

Row tableRow(const KeyHelp& key, int keyWidth, int column, const Spacing& s, TextMeasure& m) {
  Row row;
  row.key = &key;
  const int textWidth = column - keyWidth - s.keyGap;
  row.add(wrap(key.keys, {keyWidth, keyWidth}, m), 0, 0, TextRole::KeyName, m);
  row.add(wrap(key.text, {textWidth, textWidth}, m), keyWidth + s.keyGap, 0, TextRole::KeyText, m);
  return row;
}

Row runInRow(const KeyHelp& key, int column, const Spacing& s, int pixels, TextMeasure& m) {
  Row row;
  row.key = &key;
  const Lines keys = wrap(key.keys, {column, column}, m);
  row.add(keys, 0, 0, TextRole::KeyName, m);
  const int keyEnd = keys.empty() ? 0 : m.width(keys.back()) + s.keyGap;
  const int indent = s.keyGap;
  const int lastKeyLine = std::max(0, row.lines - 1);
  // Too little room after the key: what it does starts on the next line.
  if (column - keyEnd < kNarrowestTextInHeights * pixels / 2) {
    row.add(wrap(key.text, {column - indent, column - indent}, m), indent, row.lines,
            TextRole::KeyText, m);
    return row;
  }
  const Lines text = wrap(key.text, {column - keyEnd, column - indent}, m);
  for (std::size_t i = 0; i < text.size(); ++i)
    row.add({text[i]}, i == 0 ? keyEnd : indent, lastKeyLine + static_cast<int>(i),
            TextRole::KeyText, m);
  return row;
}

// The help's rows in columns of at most `height` lines, in order, a title never last in a
// column; nothing when they need more than `columns` columns.
using Columns = std::vector<std::vector<std::size_t>>;  // places in the rows

std::optional<Columns> flow(const std::vector<Row>& rows, int height, int columns) {
  Columns out(1);
  int used = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const int need = rows[r].lines;
    if (need > height) return std::nullopt;
    const bool keepWithNext = rows[r].title && r + 1 < rows.size();
    const int together = need + (keepWithNext ? rows[r + 1].lines : 0);
    if (used > 0 && used + together > height) {
      if (static_cast<int>(out.size()) == columns) return std::nullopt;
      out.emplace_back();
      used = 0;
    }
    out.back().push_back(r);
    used += need;
  }
  return out;
}

struct HelpPart {
  std::vector<Row> rows;
  Columns columns;
  int lines = 0;  // of the tallest column
};

// A table column whose keys are all narrower than the widest key gives what they do the room
// left: its rows only get shorter, and the columns still fit.
void narrowKeys(HelpPart& part, int keyWidth, int column, const Spacing& s, TextMeasure& m) {
  for (const auto& places : part.columns) {
    int keys = 0;
    for (std::size_t r : places)
      if (part.rows[r].key) keys = std::max(keys, m.width(part.rows[r].key->keys));
    if (keys >= keyWidth) continue;
    for (std::size_t r : places)
      if (part.rows[r].key) part.rows[r] = tableRow(*part.rows[r].key, keys, column, s, m);
  }
}

// The help in `columns` columns across `width` pixels, each as short as the rows allow; nothing
// when the columns would be too narrow.
std::optional<HelpPart> layOutHelp(std::span<const KeyGroup> help, TextMeasure& m, const Spacing& s,
                                   int pixels, Arrangement arrangement, int columns, int width) {
  const int column = (width - 2 * s.padding - (columns - 1) * s.columnGap) / columns;
  int longestKey = 0;
  for (const KeyGroup& group : help)
    for (const KeyHelp& key : group.keys) longestKey = std::max(longestKey, m.width(key.keys));
  const int keyWidth = std::min(longestKey, column * kKeyShareOfFive / 5);
  const int textWidth = arrangement == Arrangement::Table ? column - keyWidth - s.keyGap : column;
  if (keyWidth <= 0 || textWidth < kNarrowestTextInHeights * pixels) return std::nullopt;

  HelpPart part;
  for (const KeyGroup& group : help) {
    part.rows.push_back(titleRow(group.title, column, m));
    for (const KeyHelp& key : group.keys)
      part.rows.push_back(arrangement == Arrangement::Table ? tableRow(key, keyWidth, column, s, m)
                                                            : runInRow(key, column, s, pixels, m));
  }
  int total = 0;
  for (const Row& row : part.rows) total += row.lines;
  // The shortest columns the rows flow into.
  for (int lines = (total + columns - 1) / columns; lines <= total; ++lines) {
    if (auto flowed = flow(part.rows, lines, columns)) {
      part.columns = std::move(*flowed);
      part.lines = lines;
      if (arrangement == Arrangement::Table) narrowKeys(part, keyWidth, column, s, m);
      return part;
    }
  }
  return std::nullopt;
}

// Puts the help's columns into a panel at the window's right edge, its top at `top`.
void placeHelp(const HelpPart& help, TextMeasure& m, const Spacing& s, int width, int top,
               OverlayLayout& out) {
  std::vector<int> widths;
  int panelWidth = 2 * s.padding + s.columnGap * static_cast<int>(help.columns.size() - 1);
  int lines = 0;
  for (const auto& column : help.columns) {
    int columnWidth = 0, columnLines = 0;
    for (std::size_t r : column) {
      columnWidth = std::max(columnWidth, help.rows[r].width);
      columnLines += help.rows[r].lines;
    }
    widths.push_back(columnWidth);
    panelWidth += columnWidth;
    lines = std::max(lines, columnLines);
  }
  const int lineHeight = m.lineHeight();
  const int left = std::max(s.margin, width - s.margin - panelWidth);
  out.panels.push_back({left, top, left + panelWidth, top + 2 * s.padding + lines * lineHeight});
  int x = left + s.padding;
  for (std::size_t c = 0; c < help.columns.size(); ++c) {
    int y = top + s.padding;
    for (std::size_t r : help.columns[c]) {
      for (const Piece& piece : help.rows[r].pieces)
        out.texts.push_back({piece.text, x + piece.dx, y + piece.line * lineHeight, piece.role});
      y += help.rows[r].lines * lineHeight;
    }
    x += widths[c] + s.columnGap;
  }
}

// The HUD at the top left: each line wrapped to the window's width.
struct HudPart {
  std::vector<std::pair<Lines, TextRole>> lines;
  Box box;
  int count = 0;
};

HudPart layOutHud(std::span<const HudLine> hud, TextMeasure& m, const Spacing& s, int width) {
  HudPart part;
  const int limit = std::max(1, width - 2 * s.margin - 2 * s.padding);
  int textWidth = 0;
  for (const HudLine& line : hud) {
    if (line.text.empty()) continue;
    Lines lines = wrap(line.text, {limit, limit}, m);
    textWidth = std::max(textWidth, widest(lines, m));
    part.count += static_cast<int>(lines.size());
    part.lines.push_back({std::move(lines), line.role});
  }
  if (part.count > 0)
    part.box = {s.margin, s.margin, s.margin + 2 * s.padding + textWidth,
                s.margin + 2 * s.padding + part.count * m.lineHeight()};
  return part;
}

void placeHud(const HudPart& hud, TextMeasure& m, const Spacing& s, OverlayLayout& out) {
  if (hud.count == 0) return;
  out.panels.push_back(hud.box);
  int y = hud.box.top + s.padding;
  for (const auto& [lines, role] : hud.lines)
    for (std::string_view line : lines) {
      out.texts.push_back({line, hud.box.left + s.padding, y, role});
      y += m.lineHeight();
    }
}

// The help laid out at each size tried, by the help, the size, the arrangement, the number of
// columns and the width: all the help's layout hangs on but the height it may take.
using HelpKey = std::tuple<const KeyGroup*, int, Arrangement, int, int>;
using HelpMemo = std::map<HelpKey, std::optional<HelpPart>>;
// A window resized back and forth leaves sizes it no longer has: past this many, they go.
constexpr std::size_t kMostRemembered = 512;

struct Request {
  std::span<const HudLine> hud;
  std::span<const KeyGroup> help;
  const MeasureAt& measureAt;
  int width, height;
  HelpMemo& memo;
};

const std::optional<HelpPart>& helpAt(const Request& r, TextMeasure& m, const Spacing& s,
                                      int pixels, Arrangement arrangement, int columns, int width) {
  const HelpKey key{r.help.data(), pixels, arrangement, columns, width};
  if (const auto found = r.memo.find(key); found != r.memo.end()) return found->second;
  return r.memo[key] = layOutHelp(r.help, m, s, pixels, arrangement, columns, width);
}

// The help at one text size in as few columns as fit in `height`, the given arrangements in turn;
// where none fits, the shortest of them.
const HelpPart* bestHelp(const Request& r, std::span<const Arrangement> arrangements,
                         TextMeasure& m, const Spacing& s, int pixels, int width, int height) {
  const int room = (height - 2 * s.padding) / m.lineHeight();
  const HelpPart* best = nullptr;
  for (const Arrangement arrangement : arrangements)
    for (int columns = 1; columns <= kMostColumns; ++columns) {
      const auto& tried = helpAt(r, m, s, pixels, arrangement, columns, width);
      if (tried && (!best || tried->lines < best->lines)) best = &*tried;
      if (best && best->lines <= room) return best;
    }
  return best;
}

// The overlay at one text size; `whole` says whether it fits.
OverlayLayout layOutAt(const Request& r, std::span<const Arrangement> arrangements, int pixels) {
  TextMeasure& m = r.measureAt(pixels);
  const Spacing s(pixels);
  const HudPart hudPart = layOutHud(r.hud, m, s, r.width);
  const bool hudFits =
      hudPart.box.right <= r.width - s.margin && hudPart.box.bottom <= r.height - s.margin;
  const int top = hudPart.count > 0 ? hudPart.box.bottom + s.margin / 2 : s.margin;
  const int room = r.height - s.margin - top;
  const HelpPart* helpPart =
      r.help.empty() ? nullptr
                     : bestHelp(r, arrangements, m, s, pixels, r.width - 2 * s.margin, room);
  OverlayLayout out;
  out.pixelSize = pixels;
  out.whole = hudFits && (r.help.empty() ||
                          (helpPart && 2 * s.padding + helpPart->lines * m.lineHeight() <= room));
  placeHud(hudPart, m, s, out);
  if (helpPart) placeHelp(*helpPart, m, s, r.width, top, out);
  return out;
}

OverlayLayout layOut(const Request& r, float textScale) {
  // Only here: the parts found below are pointed at until the layout is made.
  if (r.memo.size() >= kMostRemembered) r.memo.clear();
  // Largest text first, in a table while the text stays comfortably large (two thirds of its
  // full size), then run in, then a table at the smallest sizes; where nothing fits (a window
  // smaller than the game is meant for), the smallest text in the shortest arrangement.
  constexpr Arrangement kTable[] = {Arrangement::Table}, kRunIn[] = {Arrangement::RunIn},
                        kBoth[] = {Arrangement::Table, Arrangement::RunIn};
  struct Pass {
    std::span<const Arrangement> arrangements;
    int largest, smallest;
  };
  const int full = preferredTextPixels(textScale);
  const int comfortable = std::max(kSmallestPixels, full * 2 / 3);
  const Pass withHelp[] = {{kTable, full, comfortable},
                           {kRunIn, full, kSmallestPixels},
                           {kTable, comfortable - 1, kSmallestPixels}};
  // Without the help, the arrangement changes nothing.
  const Pass hudOnly[] = {{kTable, full, kSmallestPixels}};
  for (const Pass& pass : r.help.empty() ? std::span<const Pass>(hudOnly) : withHelp)
    for (int pixels = pass.largest; pixels >= pass.smallest; --pixels) {
      OverlayLayout out = layOutAt(r, pass.arrangements, pixels);
      if (out.whole) return out;
    }
  return layOutAt(r, kBoth, kSmallestPixels);
}

}  // namespace

int preferredTextPixels(float textScale) {
  const float pixels = std::round(kPixelsAtScaleOne * textScale);
  return static_cast<int>(std::clamp(pixels, float(kSmallestPixels), float(kLargestPixels)));
}

OverlayLayout layOutOverlay(std::span<const HudLine> hud, std::span<const KeyGroup> help,
                            const MeasureAt& measureAt, int width, int height, float textScale) {
  HelpMemo memo;
  return layOut({hud, help, measureAt, width, height, memo}, textScale);
}

struct OverlayLayoutCache::Memo {
  HelpMemo help;
};

OverlayLayoutCache::OverlayLayoutCache() : memo_(std::make_unique<Memo>()) {}
OverlayLayoutCache::~OverlayLayoutCache() = default;

OverlayLayout OverlayLayoutCache::layOut(std::span<const HudLine> hud,
                                         std::span<const KeyGroup> help, const MeasureAt& measureAt,
                                         int width, int height, float textScale) {
  return ::layOut({hud, help, measureAt, width, height, memo_->help}, textScale);
}
