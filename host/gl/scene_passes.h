// The passes that draw a scene batch into the bound framebuffer: the lit solids, the ground, the
// sky and the shadows, with the programs they draw with.
#pragma once

#include <string>

#include "gl_meshes.h"
#include "gl_textures.h"
#include "scene_batch.h"
#include "view.h"

// What a pass draws, and with what.
struct PassInputs {
  const SceneBatch& batch;
  const View& view;
  const GlMeshes& meshes;
  const GlTextures& textures;
};

class ScenePasses {
 public:
  // Builds the programs in the current context; false with a one-line reason.
  bool init(std::string& error);
  // Lets go of the programs; the context they were made in must be current.
  void release();

  // Clears the bound framebuffer of width x height to the haze, and sets the state every pass
  // starts from.
  void begin(int width, int height) const;
  // The whole scene on a cleared framebuffer.
  void drawFresh(const PassInputs& in) const;
  // The ground and the sky alone, for keeping: the ground's pixels marked in the stencil as
  // taking shadows.
  void drawBackground(const PassInputs& in) const;
  // The shapes and their shadows over a copy of the kept background: each pixel ends as in
  // drawFresh.
  void drawOverBackground(const PassInputs& in) const;

 private:
  void setLighting(unsigned program, const View& view) const;
  void drawSolids(const PassInputs& in, bool markStencil) const;
  void drawGround(const PassInputs& in) const;
  void drawSky(const PassInputs& in) const;
  void drawShadows(const PassInputs& in, int stencil) const;

  unsigned solid_ = 0, boxSolid_ = 0, ground_ = 0, sky_ = 0, shadow_ = 0;
};
