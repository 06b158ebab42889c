/*
 * Sums each code point's advance for the layout, asking the font once per character: ASCII is
 * cached in a table, other characters in a map.
 */
#include "font_measure.h"

#include "utf8.h"

int FontMeasure::advance(char32_t c) {
  if (c < ascii_.size()) {
    int& known = ascii_[c];
    if (known < 0) known = font_->advance(c);
    return known;
  }
  if (const auto found = others_.find(c); found != others_.end()) return found->second;
  return others_.emplace(c, font_->advance(c)).first->second;
}

int FontMeasure::width(std::string_view utf8) {
  int width = 0;
  for (std::size_t i = 0; i < utf8.size();) width += advance(nextCodePoint(utf8, i));
  return width;
}
