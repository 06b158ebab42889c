// What every build knows of films: whether it makes them, for a refusal in one line before the
// first frame, and a film as the run loop makes it. The films' room itself is built only where
// FFmpeg's libraries were found.
#pragma once

#include <memory>
#include <string>

#include "png_image.h"

// True where this build can film into FILE: it makes films, and the file's extension names one
// of their formats. Otherwise false with why, the end of a one-line message ("this cannoncar was
// built without FFmpeg's libraries (...)", "its extension names no film format (known: ...)").
bool videoSupported(const std::string& path, std::string& why);

// A film being made: the run's pictures handed over in order, encoded off the frame loop.
class Film {
 public:
  virtual ~Film() = default;
  // Hands the next picture over; waits while too many wait for the encoder, never dropping one.
  // False once the film has failed: finish() says why.
  virtual bool write(Image image) = 0;
  // Encodes what waits and ends the film whole, for players to read to its end; false with one
  // line when it failed, and the film is then removed. A film of no pictures is removed too.
  virtual bool finish(std::string& error) = 0;
  // Pictures handed over.
  virtual long frames() const = 0;
};

// Opens a film of pictures of width x height shown `fps` a second into FILE (see VideoWriter),
// changing no file until its first picture; nullptr with one line when it cannot.
std::unique_ptr<Film> openFilm(const std::string& path, int width, int height, double fps,
                               std::string& error);
