// What the renderer draws of a frame, worked out without GL: each shape as an instance (its model
// matrix, scale and colour), the shapes in view grouped by mesh and texture, the shadows in view
// grouped by mesh, and the matrices that place them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "backend.h"
#include "view.h"
#include "view_math.h"

// The sun, a unit vector toward it: high over +x, so that the three faces of a box the start-up
// camera sees each get a shade of their own and shadows fall beside the shapes.
extern const std::array<float, 3> kSun;

// The unit meshes the renderer scales per shape, in the order their groups are drawn.
enum class MeshKind : std::uint8_t { Box, Sphere, Cylinder };

// A group's texture: an index into kTextureKinds, or none.
inline constexpr int kUntextured = -1;

// What each shape gives the programs: the model matrix's rows (rotation times scale, then the
// position), the scale and the colour. The layout is the instance buffer's.
struct Instance {
  float model[3][4];
  float scale[3];
  float color[3];
};

// Shapes that share a mesh and a texture, drawn with one call: instances [first, first + count).
struct ShapeGroup {
  MeshKind mesh;
  int texture;
  std::size_t first, count;
  bool operator==(const ShapeGroup&) const = default;
};

struct SceneBatch {
  Mat4 viewProj;        // world to clip space
  Mat4 shadowViewProj;  // the same after the shadow matrix
  // The solids' instances, then the shadows': a shape seen with its shadow is in both runs.
  std::vector<Instance> instances;
  std::vector<ShapeGroup> solids;   // by mesh, then texture (untextured first)
  std::vector<ShapeGroup> shadows;  // by mesh, texture kUntextured; none when shadows are off
};

// The frame's shapes as the renderer draws them into a width x height picture from the view.
// Shapes with a position, rotation or size that is not finite, or a size that is not positive,
// are left out; so are the shapes and the shadows that lie wholly outside the camera's view.
// The batch's vectors are reused from frame to frame.
void batchScene(std::span<const DrawCall> calls, const View& view, int width, int height,
                SceneBatch& batch);

// Every point slides along the sun's rays down to the ground, lifted a hair so that the ground
// does not show through the shadow.
Mat4 shadowMatrix();
std::array<float, 3> shadowOnGround(const std::array<float, 3>& point);
