#include "options.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "options_table.h"
#include "shown_text.h"

namespace {

// The shown part of a bad argument: enough to recognise it, short enough for one line.
constexpr std::size_t kShownArgument = 40;

std::string quoted(std::string_view text) {
  return quotedText(text, kShownArgument);
}

bool isDirectory(const char* path) {
  struct stat info;
  return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

template <typename Value>
bool parseWhole(std::string_view text, Value& value) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

template <typename Value>
bool parseFinite(std::string_view text, Value& value) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// Reads an option's value into what the table says it sets; on a bad value, the error names the
// option as it was typed and says what it needs.
struct ValueReader {
  std::string_view name, text;
  Options& options;
  std::string& error;

  bool refuse(std::string_view needs) const {
    error = std::string(name) + " needs " + std::string(needs);
    return false;
  }
  bool refuseValue(const std::string& needs) const {
    return refuse(needs + ", not " + quoted(text));
  }

  bool operator()(const Switch& v) const {
    options.*v.field = v.value;
    return true;
  }
  bool operator()(const WholeNumber& v) const {
    long number = 0;
    if (!parseWhole(text, number) || number < v.low || number > v.high)
      return refuseValue("a whole number from " + std::to_string(v.low) + " to " +
                         std::to_string(v.high));
    options.*v.field = number;
    return true;
  }
  bool operator()(const Number& v) const {
    double number = 0;
    if (!parseFinite(text, number) || number < v.low || number > v.high)
      return refuseValue("a number from " + numberText(v.low) + " to " + numberText(v.high));
    options.*v.field = number;
    return true;
  }
  bool operator()(const Size& v) const {
    const size_t x = text.find('x');
    int width = 0, height = 0;
    if (x == std::string_view::npos || !parseWhole(text.substr(0, x), width) ||
        !parseWhole(text.substr(x + 1), height) || std::min(width, height) < v.low ||
        std::max(width, height) > v.high)
      return refuseValue("WIDTHxHEIGHT, each from " + std::to_string(v.low) + " to " +
                         std::to_string(v.high));
    options.*v.width = width;
    options.*v.height = height;
    return true;
  }
  bool operator()(const Camera& v) const {
    std::array<float, 6> camera{};
    std::string_view rest = text;
    for (size_t i = 0; i < camera.size(); ++i) {
      const size_t comma = i + 1 < camera.size() ? rest.find(',') : rest.size();
      if (comma == std::string_view::npos || !parseFinite(rest.substr(0, comma), camera[i]))
        return refuseValue("six numbers " + std::string(valueName(v)));
      rest = rest.substr(std::min(comma + 1, rest.size()));
    }
    options.*v.field = camera;
    return true;
  }
  bool operator()(const FileName& v) const {
    if (text.empty()) return refuse("a file name");
    options.*v.field = text;
    return true;
  }
  bool operator()(const Directory& v) const {
    if (text.empty()) return refuse("a directory");
    options.*v.field = std::string(text);
    return true;
  }
};

}  // namespace

OptionsResult parseOptions(int argc, const char* const* argv) {
  OptionsResult result;
  Options& o = result.options;
  std::string& error = result.error;
  // The game takes a lone argument for its texture directory, whatever it holds; among several,
  // the directory goes with --textures.
  const bool lone = argc == 2;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg.size() < 2 || arg[0] != '-') {
      if (lone) continue;
      error = "unexpected argument " + quoted(arg) +
              " (a texture directory among options goes with --textures DIR; see --help)";
      return result;
    }
    // A lone host option is the option, not the game's texture directory.
    o.gameArgumentIsOption = lone;

    // An option with a value takes it as the next word or as "--name=VALUE".
    std::string_view name = arg;
    std::optional<std::string_view> value;
    if (size_t eq = arg.find('='); eq != std::string_view::npos && arg.starts_with("--")) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    const OptionRow* option = findOption(name);
    const bool takesValue = option && !std::holds_alternative<Switch>(option->value);
    if (!option || (value && !takesValue)) {
      // A lone word that names a directory is the game's texture directory, even one that reads
      // like an option; only a word that names nothing is a mistyped option.
      if (lone && isDirectory(argv[i])) {
        o.gameArgumentIsOption = false;
        continue;
      }
      error = "unknown option " + quoted(arg) + " (see --help)";
      return result;
    }
    if (takesValue && !value) {
      if (i + 1 >= argc) {
        error = std::string(name) + " needs a value (see --help)";
        return result;
      }
      value = argv[++i];
    }
    if (!std::visit(ValueReader{name, value.value_or(""), o, error}, option->value)) return result;
  }
  return result;
}
