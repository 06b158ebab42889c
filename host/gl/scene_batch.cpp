#include "scene_batch.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "builtin_textures.h"
#include "drawstuff.h"

namespace {

constexpr std::array<float, 3> kToSun = {0.50f, 0.12f, 0.86f};
// Above the ground by this much, a shadow never fights the ground for its pixels.
constexpr float kShadowLift = 0.01f;

std::array<float, 3> normalized(std::array<float, 3> v) {
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return {v[0] / length, v[1] / length, v[2] / length};
}

// The planes of the camera's view (left, right, bottom, top, far) as a x + b y + c z + d >= 0
// inside, with (a, b, c) of unit length, from the rows of the view-projection matrix.
using Frustum = std::array<std::array<float, 4>, 5>;

Frustum frustumOf(const Mat4& viewProj) {
  Frustum planes{};
  const int rows[5] = {0, 0, 1, 1, 2};
  const float signs[5] = {1, -1, 1, -1, -1};
  for (std::size_t i = 0; i < planes.size(); ++i) {
    for (int col = 0; col < 4; ++col)
      planes[i][static_cast<std::size_t>(col)] =
          viewProj.at(3, col) + signs[i] * viewProj.at(rows[i], col);
    const float length = std::sqrt(planes[i][0] * planes[i][0] + planes[i][1] * planes[i][1] +
                                   planes[i][2] * planes[i][2]);
    for (float& v : planes[i]) v /= length;
  }
  return planes;
}

bool sphereVisible(const Frustum& frustum, const std::array<float, 3>& centre, float radius) {
  for (const auto& plane : frustum)
    if (plane[0] * centre[0] + plane[1] * centre[1] + plane[2] * centre[2] + plane[3] < -radius)
      return false;
  return true;
}

bool finite(const float* values, int count) {
  for (int i = 0; i < count; ++i)
    if (!std::isfinite(values[i])) return false;
  return true;
}

// The game's texture numbers as the host's kinds.
int textureKindOf(int texture) {
  const auto index = [](TextureKind kind) {
    return static_cast<int>(std::find(kTextureKinds.begin(), kTextureKinds.end(), kind) -
                            kTextureKinds.begin());
  };
  switch (texture) {
    case DS_WOOD:
      return index(TextureKind::Wood);
    case DS_CHECKERED:
      return index(TextureKind::Checkered);
    case DS_GROUND:
      return index(TextureKind::Ground);
    case DS_SKY:
      return index(TextureKind::Sky);
    default:
      return kUntextured;
  }
}

struct Shaped {
  MeshKind mesh;
  std::array<float, 3> scale;
};

// The mesh and its scale; nothing for a shape that cannot be drawn.
std::optional<Shaped> shapeOf(const DrawCall& call) {
  // The rows' fourth values are padding the game need not set: a NaN left there must not hide
  // the shape.
  if (!finite(call.pos, 3) || !finite(call.R, 3) || !finite(call.R + 4, 3) ||
      !finite(call.R + 8, 3))
    return std::nullopt;
  Shaped shaped{};
  switch (call.shape) {
    case DrawCall::Shape::Box:
      shaped = {MeshKind::Box, {call.sides[0], call.sides[1], call.sides[2]}};
      break;
    case DrawCall::Shape::Sphere:
      shaped = {MeshKind::Sphere, {call.radius, call.radius, call.radius}};
      break;
    case DrawCall::Shape::Cylinder:
      shaped = {MeshKind::Cylinder, {call.radius, call.radius, call.length}};
      break;
  }
  for (float s : shaped.scale)
    if (!(s > 0) || !std::isfinite(s)) return std::nullopt;
  return shaped;
}

// T(pos) * R * S(scale) as three rows, R read from rows padded to four.
Instance instanceOf(const DrawCall& call, const std::array<float, 3>& scale) {
  Instance instance{};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col)
      instance.model[row][col] = call.R[4 * row + col] * scale[static_cast<std::size_t>(col)];
    instance.model[row][3] = call.pos[row];
  }
  std::copy_n(scale.begin(), 3, instance.scale);
  std::copy_n(call.color, 3, instance.color);
  return instance;
}

struct Keyed {
  MeshKind mesh;
  int texture;
  Instance instance;
  bool solid, shadow;
};

}  // namespace

const std::array<float, 3> kSun = normalized(kToSun);

Mat4 shadowMatrix() {
  Mat4 m = identity();
  m.at(0, 2) = -kSun[0] / kSun[2];
  m.at(1, 2) = -kSun[1] / kSun[2];
  m.at(2, 2) = 0;
  m.at(2, 3) = kShadowLift;
  return m;
}

std::array<float, 3> shadowOnGround(const std::array<float, 3>& point) {
  return transformPoint(shadowMatrix(), point);
}

// Ordered by mesh and texture, the solids take a draw per group and the shadows a draw per mesh,
// however many shapes there are. Shapes and shadows out of view are left out: the rasterizer
// would transform and clip every one of their triangles only to throw them away.
void batchScene(std::span<const DrawCall> calls, const View& view, int width, int height,
                SceneBatch& batch) {
  batch.viewProj = projectionMatrix(width, height) * viewMatrix(view);
  batch.shadowViewProj = batch.viewProj * shadowMatrix();
  const Frustum frustum = frustumOf(batch.viewProj);
  std::vector<Keyed> keyed;
  keyed.reserve(calls.size());
  for (const DrawCall& call : calls) {
    const std::optional<Shaped> shaped = shapeOf(call);
    if (!shaped) continue;
    const std::array<float, 3>& scale = shaped->scale;
    // The unit meshes reach at most half a unit along each scaled axis, the round ones one.
    const float reach = shaped->mesh == MeshKind::Box ? 0.5f : 1.0f;
    const float radius =
        reach * std::sqrt(scale[0] * scale[0] + scale[1] * scale[1] + scale[2] * scale[2]);
    const std::array<float, 3> centre = {call.pos[0], call.pos[1], call.pos[2]};
    const bool solid = sphereVisible(frustum, centre, radius);
    // Flattened along the sun's rays, no distance grows by more than 1 / kSun[2].
    const bool shadow =
        view.shadows && sphereVisible(frustum, shadowOnGround(centre), radius / kSun[2]);
    if (!solid && !shadow) continue;
    keyed.push_back({shaped->mesh, view.textures ? textureKindOf(call.texture) : kUntextured,
                     instanceOf(call, scale), solid, shadow});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    return a.mesh != b.mesh ? a.mesh < b.mesh : a.texture < b.texture;
  });
  batch.instances.clear();
  batch.solids.clear();
  batch.shadows.clear();
  for (const Keyed& k : keyed) {
    if (!k.solid) continue;
    if (batch.solids.empty() || batch.solids.back().mesh != k.mesh ||
        batch.solids.back().texture != k.texture)
      batch.solids.push_back({k.mesh, k.texture, batch.instances.size(), 0});
    ++batch.solids.back().count;
    batch.instances.push_back(k.instance);
  }
  for (const Keyed& k : keyed) {
    if (!k.shadow) continue;
    if (batch.shadows.empty() || batch.shadows.back().mesh != k.mesh)
      batch.shadows.push_back({k.mesh, kUntextured, batch.instances.size(), 0});
    ++batch.shadows.back().count;
    batch.instances.push_back(k.instance);
  }
}
