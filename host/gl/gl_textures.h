// The renderer's textures in GL: read from a texture directory (on a thread, while the GL
// starts), uploaded with their smaller levels and filtered as the driver's quality says.
#pragma once

#include <array>
#include <future>
#include <string>

#include "builtin_textures.h"
#include "gl_driver.h"
#include "textures.h"

class GlTextures {
 public:
  // Starts reading dir's images on a thread (no GL needed): a use() of dir takes them from there.
  void startLoading(const std::string& dir);
  // Makes dir's textures the ones drawn with, read and uploaded the first time dir is asked for;
  // a file that cannot be read is said in one line and drawn with the built-in image.
  void use(const std::string& dir, const GlQuality& quality);
  // The GL name of a kind's texture (an index into kTextureKinds).
  unsigned name(int kind) const { return names_[static_cast<std::size_t>(kind)]; }
  unsigned name(TextureKind kind) const;
  // Counts the uploads: what was drawn with one generation's textures is stale in the next.
  unsigned generation() const { return generation_; }
  // Lets go of the textures; the context they were made in must be current.
  void release();

 private:
  std::array<unsigned, kTextureKinds.size()> names_{};
  std::string dir_;
  bool loaded_ = false;
  unsigned generation_ = 0;
  std::future<LoadedTextures> loading_;  // of loadingDir_, read on a thread
  std::string loadingDir_;
};
