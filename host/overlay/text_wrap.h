// A text in lines no wider than the room it has, as the overlay's panels need them.
#pragma once

#include <string_view>
#include <vector>

// The widths and the line height of the overlay's font at one pixel size. A text is as wide as
// its characters' advances together: the overlay draws no kerning.
class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  virtual int width(std::string_view utf8) = 0;
  virtual int lineHeight() = 0;
};

// Lines of one text: parts of it, without the spaces where it was broken.
using Lines = std::vector<std::string_view>;

// The widths the lines of a text may have: the first, and every one after it.
struct Limits {
  int first, rest;
  int of(const Lines& lines) const { return lines.empty() ? first : rest; }
};

// The text in lines within the limits, broken at spaces; a word wider than its line is broken
// between characters, at least one on a line however narrow.
Lines wrap(std::string_view text, Limits limits, TextMeasure& m);

// The width of the widest line.
int widest(const Lines& lines, TextMeasure& m);
