// What the renderer draws of a frame, without GL: the shapes and shadows in view, grouped, and the
// matrices that place them.
#include "scene_batch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "builtin_textures.h"
#include "core/drawstuff.h"
#include "tests/render/render_scene.h"

namespace {

// The position of the kind in kTextureKinds, the index the ShapeGroups carry; a kind not in the
// list gives the list's size.
int kindOf(TextureKind kind) {
  return static_cast<int>(std::find(kTextureKinds.begin(), kTextureKinds.end(), kind) -
                          kTextureKinds.begin());
}

// A camera 5 up at the origin, looking down 30 degrees toward -x: the sun stands behind it, so
// shadows fall away from it, toward the middle of the picture.
View cameraTowardMinusX() {
  View view;
  // A heading of 180 turns the camera toward -x, and a pitch of -30 tilts it down.
  const float xyz[3] = {0, 0, 5}, hpr[3] = {180, -30, 0};
  std::copy(xyz, xyz + 3, view.xyz);
  std::copy(hpr, hpr + 3, view.hpr);
  return view;
}

SceneBatch batchOf(const std::vector<DrawCall>& calls, const View& view) {
  // Each call starts from an empty batch, so groups and instances from earlier calls never carry
  // over.
  SceneBatch batch;
  batchScene(calls, view, view.width, view.height, batch);
  return batch;
}

// The solid instances' first colour channel, in the order they are drawn: tells the calls apart.
std::vector<float> solidTags(const SceneBatch& batch) {
  std::vector<float> tags;
  // Each group covers instances[first, first + count), so walking the groups in order gives the
  // drawing order.
  for (const ShapeGroup& group : batch.solids)
    for (std::size_t i = group.first; i < group.first + group.count; ++i)
      tags.push_back(batch.instances[i].color[0]);
  return tags;
}

DrawCall tagged(DrawCall call, float tag) {
  // Takes the call by value and overwrites only the red channel; small whole tags like 1 to 6
  // compare exactly as floats.
  call.color[0] = tag;
  return call;
}

TEST(SceneBatch, ShapesAndShadowsOutOfViewAreLeftOut) {
  const View view = cameraTowardMinusX();
  struct Case {
    const char* what;
    DrawCall call;
    bool solid, shadow;
  };
  const Case cases[] = {
      {"ahead on the ground", boxCall({-20, 0, 1}, {2, 2, 2}, kGreen, DS_NONE), true, true},
      {"behind the camera, low", boxCall({20, 0, 1}, {2, 2, 2}, kGreen, DS_NONE), false, false},
      // the sun throws its shadow forward, past the camera, into view
      {"above and behind the camera", boxCall({5, 0, 20}, {1, 1, 1}, kGreen, DS_NONE), false, true},
      {"far out to the side", sphereCall({-20, 200, 1}, 1, kGreen, DS_NONE), false, false},
      {"beyond the far plane", sphereCall({-5000, 0, 1}, 1, kGreen, DS_NONE), false, false},
      // its centre is out of view, its side reaches in
      {"a long box across the edge", boxCall({-20, 30, 1}, {2, 50, 2}, kGreen, DS_NONE), true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SceneBatch batch = batchOf({c.call}, view);
    EXPECT_EQ(batch.solids.size(), c.solid ? 1u : 0u);
    EXPECT_EQ(batch.shadows.size(), c.shadow ? 1u : 0u);
    // A shadow takes an instance of its own, so the count is the solid plus the shadow.
    EXPECT_EQ(batch.instances.size(), std::size_t(c.solid) + std::size_t(c.shadow));
  }
}

TEST(SceneBatch, GroupsByMeshThenTextureKeepingTheCallsOrderWithin) {
  View view = startView();
  const DrawCall box = boxCall({0, 0, 1}, {1, 1, 1}, kGreen, DS_NONE);
  const DrawCall woodBox = boxCall({0, 0, 1}, {1, 1, 1}, kGreen, DS_WOOD);
  const DrawCall woodBall = sphereCall({0, 0, 1}, 0.5f, kGreen, DS_WOOD);
  const DrawCall checkeredTube =
      cylinderCall({0, 0, 1}, rotationAboutY(0), 1, 0.2f, kGreen, DS_CHECKERED);
  const std::vector<DrawCall> calls = {tagged(woodBall, 1),      tagged(box, 2),
                                       tagged(checkeredTube, 3), tagged(woodBox, 4),
                                       tagged(box, 5),           tagged(woodBall, 6)};

  SceneBatch batch = batchOf(calls, view);
  const int wood = kindOf(TextureKind::Wood), checkered = kindOf(TextureKind::Checkered);
  // Groups run Box, Sphere, Cylinder, and within a mesh untextured comes before wood. The
  // untextured boxes (tags 2 and 5) fill slots 0–1, the wood box (4) slot 2, the wood balls (1 and
  // 6) slots 3–4, and the checkered tube (3) slot 5.
  EXPECT_EQ(batch.solids, (std::vector<ShapeGroup>{{MeshKind::Box, kUntextured, 0, 2},
                                                   {MeshKind::Box, wood, 2, 1},
                                                   {MeshKind::Sphere, wood, 3, 2},
                                                   {MeshKind::Cylinder, checkered, 5, 1}}));
  EXPECT_EQ(solidTags(batch), (std::vector<float>{2, 5, 4, 1, 6, 3}));
  // the shadows after the solids, by mesh alone
  EXPECT_EQ(batch.shadows, (std::vector<ShapeGroup>{{MeshKind::Box, kUntextured, 6, 3},
                                                    {MeshKind::Sphere, kUntextured, 9, 2},
                                                    {MeshKind::Cylinder, kUntextured, 11, 1}}));
  EXPECT_EQ(batch.instances.size(), 12u);

  // Shadows stay on here; only the texture split goes, so the wood box 4 moves between the
  // untextured boxes 2 and 5, in call order.
  view.textures = false;
  batch = batchOf(calls, view);
  EXPECT_EQ(batch.solids, (std::vector<ShapeGroup>{{MeshKind::Box, kUntextured, 0, 3},
                                                   {MeshKind::Sphere, kUntextured, 3, 2},
                                                   {MeshKind::Cylinder, kUntextured, 5, 1}}));
  EXPECT_EQ(solidTags(batch), (std::vector<float>{2, 4, 5, 1, 6, 3}));

  view.shadows = false;
  batch = batchOf(calls, view);
  EXPECT_TRUE(batch.shadows.empty());
  // With shadows off, only the six solid instances remain.
  EXPECT_EQ(batch.instances.size(), 6u);
}

TEST(SceneBatch, ShapesThatCannotBeDrawnAreDropped) {
  const float nan = std::nanf("");
  const DrawCall good = sphereCall({0, 0, 1}, 0.5f, kGreen, DS_NONE);
  // Seven copies of the good ball, each broken one way; entries 2, 3 and 5 are replaced with other
  // shapes.
  std::vector<DrawCall> broken(7, good);
  broken[0].pos[1] = nan;
  // R[5] is the middle entry of the second row (4 × 1 + 1), and R[10] the third row's third
  // column.
  broken[1].R[5] = INFINITY;
  broken[2] = boxCall({0, 0, 1}, {1, 0, 1}, kGreen, DS_NONE);   // flat
  broken[3] = boxCall({0, 0, 1}, {1, -1, 1}, kGreen, DS_NONE);  // inside out
  broken[4].radius = nan;
  broken[5] = cylinderCall({0, 0, 1}, rotationAboutY(0), INFINITY, 0.2f, kGreen, DS_NONE);
  broken[6].R[10] = -INFINITY;
  for (const DrawCall& call : broken) {
    const SceneBatch batch = batchOf({call}, startView());
    EXPECT_TRUE(batch.instances.empty());
  }
  // The rows' fourth values are padding, never read.
  DrawCall padded = good;
  // Indices 3, 7 and 11 are the rows' padding; non-finite values there must not drop the shape.
  padded.R[3] = nan;
  padded.R[7] = INFINITY;
  padded.R[11] = -INFINITY;
  EXPECT_EQ(batchOf({padded}, startView()).solids.size(), 1u);
}

TEST(SceneBatch, AnInstanceIsPositionTimesRotationTimesScale) {
  const auto R = rotationAboutY(0.5f);
  DrawCall tube = cylinderCall({1, 2, 3}, R, 4, 0.25f, {0.1f, 0.2f, 0.3f}, DS_NONE);
  const SceneBatch batch = batchOf({tube}, startView());
  ASSERT_EQ(batch.solids.size(), 1u);
  const Instance& instance = batch.instances[0];
  // A cylinder scales by (radius, radius, length), and each column of R is scaled by its own
  // entry. For example, model[0][2] = sin(0.5) × 4 ≈ 1.918. The fourth column is the position.
  const float scale[3] = {0.25f, 0.25f, 4};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col)
      EXPECT_FLOAT_EQ(instance.model[row][col], R[std::size_t(4 * row + col)] * scale[col]);
    EXPECT_EQ(instance.model[row][3], tube.pos[row]);
    EXPECT_EQ(instance.scale[row], scale[row]);
    EXPECT_EQ(instance.color[row], tube.color[row]);
  }
}

TEST(ShadowMatrix, SlidesAPointAlongTheSunOntoTheGround) {
  for (const Point point : {Point{0, 0, 3}, Point{-7, 12, 0.5f}, Point{100, -40, 25}}) {
    const Point shadow = shadowOnGround(point);
    // The shadow lands at z 0.01, just above the ground, not on it.
    EXPECT_NEAR(shadow[2], 0.01, 1e-6);
    // from the point down to where its shadow meets the ground runs along the sun's rays
    const float moved[3] = {point[0] - shadow[0], point[1] - shadow[1], point[2]};
    EXPECT_NEAR(moved[1] * kSun[2] - moved[2] * kSun[1], 0, 1e-4);
    EXPECT_NEAR(moved[2] * kSun[0] - moved[0] * kSun[2], 0, 1e-4);
    EXPECT_NEAR(moved[0] * kSun[1] - moved[1] * kSun[0], 0, 1e-4);
    // away from the sun
    EXPECT_GT(moved[0] * kSun[0] + moved[1] * kSun[1] + moved[2] * kSun[2], 0);
  }
  // Even an empty call list fills both matrices, and the shadow matrix must be exactly viewProj
  // times shadowMatrix.
  const SceneBatch batch = batchOf({}, startView());
  EXPECT_EQ((batch.viewProj * shadowMatrix()).m, batch.shadowViewProj.m);
}

}  // namespace
