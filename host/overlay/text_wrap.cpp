#include "text_wrap.h"

#include <algorithm>

#include "utf8.h"

namespace {

// Breaks a word too wide for its line between its characters: the pieces that fill lines go to
// `lines`, the last piece is returned to start the next.
std::string_view breakWord(std::string_view word, Limits limits, TextMeasure& m, Lines& lines) {
  std::size_t start = 0, i = 0;
  while (i < word.size()) {
    std::size_t next = i;
    nextCodePoint(word, next);
    // At least one character a line, however narrow the line.
    if (i > start && m.width(word.substr(start, next - start)) > limits.of(lines)) {
      lines.push_back(word.substr(start, i - start));
      start = i;
    }
    i = next;
  }
  return word.substr(start);
}

}  // namespace

Lines wrap(std::string_view text, Limits limits, TextMeasure& m) {
  Lines lines;
  if (m.width(text) <= limits.first) {
    if (!text.empty()) lines.push_back(text);
    return lines;
  }
  std::size_t lineStart = 0, lineEnd = 0;  // an empty line while lineEnd == lineStart
  int lineWidth = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    const std::size_t end = std::min(text.find(' ', i), text.size());
    if (lineEnd > lineStart) {
      // Measured from the line's end: the spaces before the word stay on the line with it.
      const int more = m.width(text.substr(lineEnd, end - lineEnd));
      if (lineWidth + more <= limits.of(lines)) {
        lineEnd = end;
        lineWidth += more;
        i = end;
        continue;
      }
      lines.push_back(text.substr(lineStart, lineEnd - lineStart));
    }
    std::string_view word = text.substr(i, end - i);
    if (m.width(word) > limits.of(lines)) word = breakWord(word, limits, m, lines);
    lineStart = static_cast<std::size_t>(word.data() - text.data());
    lineEnd = end;
    lineWidth = m.width(word);
    i = end;
  }
  if (lineEnd > lineStart) lines.push_back(text.substr(lineStart, lineEnd - lineStart));
  return lines;
}

int widest(const Lines& lines, TextMeasure& m) {
  int width = 0;
  for (std::string_view line : lines) width = std::max(width, m.width(line));
  return width;
}
