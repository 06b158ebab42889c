/*
 * Makes text from outside fit to show on one line of a message. utf8CharacterLength checks one
 * well-formed UTF-8 character; shownText walks the text by those characters, copying them and
 * writing every other byte as \xNN; quotedText puts quotes around the result.
 */
#include "shown_text.h"

#include <cstdio>

namespace {

void appendEscaped(std::string& shown, unsigned char byte) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "\\x%02x", byte);
  shown += hex;
}

}  // namespace

std::size_t utf8CharacterLength(std::string_view text) {
  if (text.empty()) return 0;
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xbf;  // the range of the second byte
  // 0xc0, 0xc1 and leads above 0xf4 fall to the else branch: they start only overlong or
  // out-of-range forms. For "é" (C3 A9) the length is 2.
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;   // overlong
    if (lead == 0xed) high = 0x9f;  // surrogates
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;   // overlong
    if (lead == 0xf4) high = 0x8f;  // past U+10FFFF
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k)
    if ((byte(k) & 0xc0) != 0x80) return 0;
  return length;
}

std::string shownText(std::string_view text, std::size_t limit) {
  std::string shown;
  std::size_t i = 0;
  // The limit counts bytes already shown, and an escape adds four of them, so the result can run
  // one character or escape past the limit; a character is never split.
  while (i < text.size() && shown.size() < limit) {
    const unsigned char u = static_cast<unsigned char>(text[i]);
    const std::size_t length = utf8CharacterLength(text.substr(i));
    // C1 controls (U+0080 to U+009F) drive some terminals as escape sequences do.
    const bool c1 = length == 2 && u == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0;
    // An invalid byte is escaped alone and the walk moves on by one byte, so a valid character
    // right after it is still shown as it is.
    if (length == 0 || u < 0x20 || u == 0x7f) {
      appendEscaped(shown, u);
      ++i;
    } else if (c1) {
      appendEscaped(shown, u);
      appendEscaped(shown, static_cast<unsigned char>(text[i + 1]));
      i += 2;
    } else {
      shown.append(text.substr(i, length));
      i += length;
    }
  }
  if (i < text.size()) shown += "...";
  return shown;
}

std::string quotedText(std::string_view text, std::size_t limit) {
  return "'" + shownText(text, limit) + "'";
}
