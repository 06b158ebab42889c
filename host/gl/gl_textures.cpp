/*
 * Keeps one GL texture per kind in kTextureKinds and fills them in use(). The images come from the
 * background load when it was started for the same directory, and are read on the spot otherwise.
 * Each upload bumps the generation.
 */
#include "gl_textures.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "message.h"
#include "texture_levels.h"

void GlTextures::startLoading(const std::string& dir) {
  loadingDir_ = dir;
  loading_ = loadTexturesInBackground(dir);
}

unsigned GlTextures::name(TextureKind kind) const {
  // The kind's position in kTextureKinds is its index into names_.
  return names_[static_cast<std::size_t>(
      std::find(kTextureKinds.begin(), kTextureKinds.end(), kind) - kTextureKinds.begin())];
}

void GlTextures::use(const std::string& dir, const GlQuality& quality) {
  if (loaded_ && dir == dir_) return;
  LoadedTextures loaded;
  if (loading_.valid() && loadingDir_ == dir)
    loaded = loading_.get();
  else
    loaded.set = loadTextures(dir, loaded.warning);
  // The future is dropped either way, so a load started for another directory is discarded.
  loading_ = {};
  if (!loaded.warning.empty()) say(loaded.warning);
  // Names are made once; a later use() of another directory uploads into the same names.
  if (!names_[0]) glGenTextures(static_cast<GLsizei>(names_.size()), names_.data());
  for (std::size_t i = 0; i < loaded.set.size(); ++i) {
    const Image& image = loaded.set[i];
    glBindTexture(GL_TEXTURE_2D, names_[i]);
    // Rows are tightly packed RGBA bytes, so no padding is assumed at row ends.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image.rgba.data());
    // Level 0 is the image itself; textureLevels gives the smaller levels, which are uploaded from
    // level 1 on.
    const std::vector<Image> levels = textureLevels(image);
    for (std::size_t level = 0; level < levels.size(); ++level)
      glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level + 1), GL_RGBA8, levels[level].width,
                   levels[level].height, 0, GL_RGBA, GL_UNSIGNED_BYTE, levels[level].rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    quality.trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (quality.anisotropy > 1)
      glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, quality.anisotropy);
  }
  dir_ = dir;
  loaded_ = true;
  ++generation_;
}

void GlTextures::release() {
  if (names_[0]) glDeleteTextures(static_cast<GLsizei>(names_.size()), names_.data());
  names_ = {};
  loaded_ = false;
}
