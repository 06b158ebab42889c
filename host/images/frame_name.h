// The file names of the pictures that ctrl-w writes and the films that ctrl-m makes, in the working
// directory.
#pragma once

#include <string>

// "frame00042.png" for frame 42; when a file of that name is already there (from an earlier
// run, say), "frame00042-2.png", "-3" and so on: a frame picture never overwrites a file.
std::string frameFileName(long frame);

// "film00042.mp4" for a film that starts at frame 42; a taken name is skipped the same way.
std::string filmFileName(long frame);
