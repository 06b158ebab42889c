// The host's options in one table: each option's names, the value it takes with its range, its
// default, what it does and what it sets in Options. The parser, --help, the manual page and the
// option fuzzer are made from it; the README's table and the fuzzer's dictionary are checked
// against it by the option tests.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "options.h"

// The kinds of value an option takes, each with what it sets and the range it keeps to.
struct Switch {  // no value: the option sets a switch
  bool Options::*field;
  bool value;
};
struct WholeNumber {
  std::optional<long> Options::*field;
  long low, high;
};
struct Number {  // finite
  std::optional<double> Options::*field;
  double low, high;
};
struct Size {  // WIDTHxHEIGHT, each side within the range
  std::optional<int> Options::*width;
  std::optional<int> Options::*height;
  int low, high;
};
struct Camera {  // X,Y,Z,H,P,R, six finite numbers
  std::optional<std::array<float, 6>> Options::*field;
};
struct FileName {  // not empty
  std::string Options::*field;
};
struct Directory {  // not empty
  std::optional<std::string> Options::*field;
};
using OptionValue = std::variant<Switch, WholeNumber, Number, Size, Camera, FileName, Directory>;

struct OptionRow {
  std::array<std::string_view, 2> names;  // the second may be empty
  OptionValue value;
  std::string_view text;  // what it does
  // What happens without the option: a number, the words after it, or only words.
  std::optional<double> defaultNumber = {};
  std::string_view defaultText = {};
};

std::span<const OptionRow> optionTable();

// The option that has this name, or null.
const OptionRow* findOption(std::string_view name);

// What --help shows after the names: "N", "WxH", "X,Y,Z,H,P,R", "FILE", "DIR"; empty for a switch.
std::string_view valueName(const OptionValue& value);

// The names and the value as --help shows them: "-noshadow, -noshadows", "--frames N".
std::string optionHead(const OptionRow& row);

// What the option does with its range and default:
// "stop after N frames (1 to 1000000000; default 600 when headless, unlimited in a window)".
std::string optionDescription(const OptionRow& row);

// A number as the help and the messages show it: the fewest digits that read back the same,
// never with an exponent.
std::string numberText(double number);
