/*
 * Holds the single table of the host's options and the lookups built on it: findOption finds a row
 * by the exact name typed, and valueName, optionHead, optionDescription and numberText turn a row
 * into the text --help and the error messages show. Every function reads the same constexpr array,
 * so adding a row is enough for the parser and the help to know the option. Its order is the order
 * of the help.
 */
#include "options_table.h"

#include <charconv>

#include "view.h"

namespace {

// The upper bound of --frames; the help prints it in full, as 1000000000, because RangeText
// formats whole numbers with std::to_string.
constexpr long kMostFrames = 1'000'000'000;
// Far below the least, a frame's period would overflow the window's clock.
constexpr double kLeastFps = 0.1;
// Only the parser's ceiling for --fps: kFastestFps in options.h bounds PageUp and PageDown, so a
// start-up rate between 480 and 1000 is accepted and kept until a key moves it.
constexpr double kMostFps = 1000;

// In the order --help lists them.
constexpr std::array kOptions = {
    OptionRow{.names = {"-notex"},
              .value = Switch{&Options::textures, false},
              .text = "start with textures off"},
    OptionRow{.names = {"-noshadow", "-noshadows"},
              .value = Switch{&Options::shadows, false},
              .text = "start with shadows off"},
    OptionRow{.names = {"-pause"}, .value = Switch{&Options::pause, true}, .text = "start paused"},
    OptionRow{.names = {"--headless"},
              .value = Switch{&Options::headless, true},
              .text = "no window: run the frames as fast as possible, then end as if the window "
                      "had closed"},
    OptionRow{.names = {"--frames"},
              .value = WholeNumber{&Options::frames, 1, kMostFrames},
              .text = "stop after N frames",
              .defaultNumber = kHeadlessFrames,
              .defaultText = " when headless, unlimited in a window"},
    OptionRow{.names = {"--keys"},
              .value = FileName{&Options::keysFile},
              .text = "play a key script (\"-\" reads standard input)"},
    OptionRow{.names = {"--record"},
              .value = FileName{&Options::recordFile},
              .text = "write every key pressed in a window as a key script"},
    OptionRow{.names = {"--trace"},
              .value = FileName{&Options::traceFile},
              .text = "write every frame's drawing calls as JSON Lines"},
    OptionRow{.names = {"--screenshot"},
              .value = FileName{&Options::screenshotFile},
              .text = "after the last frame, write the picture as PNG (offscreen when headless)"},
    OptionRow{.names = {"--video"},
              .value = FileName{&Options::videoFile},
              .text = "write every frame's picture as a film at the frame rate (.mp4: H.264, "
                      ".webm: VP9)"},
    // The game asks for its size when it starts the host; the host has no constant of it.
    OptionRow{.names = {"--size"},
              .value = Size{&Options::width, &Options::height, kSmallestSide, kLargestSide},
              .text = "window or picture size",
              .defaultText = "the game's own, 800x600"},
    OptionRow{.names = {"--fps"},
              .value = Number{&Options::fps, kLeastFps, kMostFps},
              .text =
                  "frames per second in a window and in a film, where 20 plays the world in real "
                  "time",
              .defaultNumber = kDefaultFps},
    OptionRow{.names = {"--hud"},
              .value = Switch{&Options::hud, true},
              .text = "draw the overlay (HUD, and the help panel when f1 turns it on) into "
                      "headless pictures too"},
    OptionRow{.names = {"--view"},
              .value = Camera{&Options::view},
              .text = "start-up camera (position, then heading, pitch and roll in degrees), set "
                      "after the game has set its own"},
    OptionRow{.names = {"--textures"},
              .value = Directory{&Options::texturesDir},
              .text = "the texture directory among other options",
              .defaultText = "\"textures\""},
    OptionRow{.names = {"--help", "-h"},
              .value = Switch{&Options::help, true},
              .text = "print the options and the keys, then end"},
};

// The range as the description shows it, or empty.
struct RangeText {
  // For --frames this gives "1 to 1000000000".
  std::string operator()(const WholeNumber& v) const {
    return std::to_string(v.low) + " to " + std::to_string(v.high);
  }
  // numberText rather than std::to_string, so the --fps range reads "0.1 to 1000" and not
  // "0.100000 to 1000.000000".
  std::string operator()(const Number& v) const {
    return numberText(v.low) + " to " + numberText(v.high);
  }
  std::string operator()(const Size& v) const {
    return "each side " + std::to_string(v.low) + " to " + std::to_string(v.high);
  }
  // Switch, Camera, FileName and Directory keep to no range; the empty result tells
  // optionDescription that there are no bounds to show.
  std::string operator()(const auto&) const { return {}; }
};

}  // namespace

// The array has static storage, so the rows and the pointers findOption returns outlive every
// caller.
std::span<const OptionRow> optionTable() {
  return kOptions;
}

// A linear search over both names of every row, matching the whole name exactly; the parser has
// already split "--name=VALUE", so only "--name" reaches here. An empty second name is skipped, so
// the empty string never matches a row that has one name.
const OptionRow* findOption(std::string_view name) {
  for (const OptionRow& row : kOptions)
    for (std::string_view known : row.names)
      if (!known.empty() && known == name) return &row;
  return nullptr;
}

std::string_view valueName(const OptionValue& value) {
  // Indexed by the variant's index, so the order must follow OptionValue's alternatives; the
  // static_assert catches a wrong count but not a wrong order. WholeNumber and Number both show
  // "N".
  static constexpr std::string_view kNames[] = {"", "N", "N", "WxH", "X,Y,Z,H,P,R", "FILE", "DIR"};
  static_assert(std::size(kNames) == std::variant_size_v<OptionValue>);
  return kNames[value.index()];
}

std::string optionHead(const OptionRow& row) {
  // The loop stops at the first empty name, so a one-name row gives just that name, for example
  // "--frames N".
  std::string head(row.names[0]);
  for (size_t i = 1; i < row.names.size() && !row.names[i].empty(); ++i)
    head += ", " + std::string(row.names[i]);
  if (const std::string_view value = valueName(row.value); !value.empty())
    head += " " + std::string(value);
  return head;
}

std::string optionDescription(const OptionRow& row) {
  // Traced for --frames: bounds "1 to 1000000000", fallback "600" plus " when headless, unlimited
  // in a window", prefixed with "default ", joined by "; " inside parentheses. For --size only
  // defaultText is set, so "default the game's own, 800x600"; -pause has neither and returns its
  // bare text.
  std::string bounds = std::visit(RangeText{}, row.value);
  std::string fallback;
  if (row.defaultNumber) fallback = numberText(*row.defaultNumber);
  fallback += row.defaultText;
  if (!fallback.empty()) fallback = "default " + fallback;
  if (bounds.empty() && fallback.empty()) return std::string(row.text);
  if (!bounds.empty() && !fallback.empty()) bounds += "; ";
  return std::string(row.text) + " (" + bounds + fallback + ")";
}

std::string numberText(double number) {
  // Room for any double without an exponent: 309 digits before the point, about 340 after.
  char text[700];
  // Fixed notation without a precision gives the shortest digits that read back the same value: 60
  // gives "60", 0.1 gives "0.1".
  const auto written = std::to_chars(text, text + sizeof text, number, std::chars_format::fixed);
  return std::string(text, written.ptr);
}
