// The renderer's GL buffers: the unit meshes (box, sphere, cylinder, the ground's square), the
// buffer a frame's instances go into, and the empty vertex array a full-screen pass draws with.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "scene_batch.h"

class GlMeshes {
 public:
  // Uploads the meshes into the current context.
  void init();
  // Lets go of the buffers; the context they were made in must be current.
  void release();

  // The frame's instances, for the draws that follow. Fresh storage each frame, so that the
  // driver need not wait for the last frame's draws.
  void uploadInstances(std::span<const Instance> instances) const;
  // Instances [first, first + count) of the last upload, each drawn as the mesh.
  void drawInstances(MeshKind mesh, std::size_t first, std::size_t count) const;
  // The square from -1 to 1 at z = 0, scaled and placed by the program.
  void drawSquare() const;
  // One triangle of three vertices the vertex shader makes up (a pass over the whole picture).
  void drawFullScreen() const;

 private:
  struct Mesh {
    unsigned vao = 0, vbo = 0, ebo = 0;
    int count = 0;
  };
  std::array<Mesh, 3> shapes_;  // by MeshKind
  Mesh square_;
  unsigned emptyVao_ = 0, instances_ = 0;
};
