// The file names of the pictures that ctrl-w writes and the films that ctrl-m makes, in the working
// directory.
#pragma once

#include <string>

// Makes the file of frame 42 and returns its name: "frame00042.png", or when that name is taken
// (by an earlier run, another game writing frames in the same folder, anything),
// "frame00042-2.png", "-3" and so on. The name is taken with O_EXCL, so no other writer shares the
// file; it stays empty until OutputFile::open takes it over (see claimNewFile). Empty, with a
// one-line reason, when no file can be made.
std::string claimFrameFile(long frame, std::string& error);

// Makes the file of a film that starts at frame 42, "film00042.mp4" or "film00042-2.mp4" and so
// on, as claimFrameFile does.
std::string claimFilmFile(long frame, std::string& error);
