// Whether this build writes films, asked by every build: the films' room itself is built only
// where FFmpeg's libraries were found.
#pragma once

#include <string>

// True where films can be made; otherwise false with the one line that says why (the libraries
// were missing, or left out, when this program was built).
bool videoSupported(std::string& why);
