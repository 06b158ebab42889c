// What every build knows of films, for a refusal in one line before the first frame: the films'
// room itself is built only where FFmpeg's libraries were found.
#pragma once

#include <string>

// True where this build can film into FILE: it makes films, and the file's extension names one
// of their formats. Otherwise false with why, the end of a one-line message ("this cannoncar was
// built without FFmpeg's libraries (...)", "its extension names no film format (known: ...)").
bool videoSupported(const std::string& path, std::string& why);
