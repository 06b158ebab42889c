// Text from outside (an argument, a file name, the display's name, a word of a key script) as a
// message shows it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The text with control characters (C0, DEL and C1) and bytes that are not UTF-8 written as \xNN,
// so that a newline cannot split the one line that answers it nor an escape sequence reach the
// terminal; cut at `limit` shown characters, with "..." where it was cut. UTF-8 text is shown as
// it is.
std::string shownText(std::string_view text, std::size_t limit);

// The same, between single quotes: 'text'.
std::string quotedText(std::string_view text, std::size_t limit);

// The length of the well-formed UTF-8 character at the start of the text (1 to 4; no overlong
// form, no surrogate, nothing past U+10FFFF), or 0 when it does not start with one.
std::size_t utf8CharacterLength(std::string_view text);
