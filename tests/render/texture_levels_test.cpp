// A texture's smaller levels, made on the CPU the same way for every GL driver.
#include "texture_levels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// An image whose red channel holds the given values, row by row; the other channels are fixed.
Image redImage(int width, int height, const std::vector<std::uint8_t>& red) {
  Image image{width, height, {}};
  for (std::uint8_t value : red) image.rgba.insert(image.rgba.end(), {value, 7, 0, 255});
  return image;
}

std::vector<std::uint8_t> redOf(const Image& image) {
  std::vector<std::uint8_t> red;
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) red.push_back(image.rgba[i]);
  return red;
}

TEST(TextureLevels, HalveEachSideDownToOneTexel) {
  struct Case {
    int width, height;
    std::vector<std::pair<int, int>> sizes;
  };
  const Case cases[] = {
      {8, 8, {{4, 4}, {2, 2}, {1, 1}}},
      {8, 2, {{4, 1}, {2, 1}, {1, 1}}},
      {1, 4, {{1, 2}, {1, 1}}},
      {13, 6, {{6, 3}, {3, 1}, {1, 1}}},
      {1, 1, {}},
  };
  for (const Case& c : cases) {
    const std::vector<Image> levels =
        textureLevels(redImage(c.width, c.height, std::vector<std::uint8_t>(c.width * c.height)));
    std::vector<std::pair<int, int>> sizes;
    for (const Image& level : levels) {
      sizes.push_back({level.width, level.height});
      EXPECT_EQ(level.rgba.size(), std::size_t(level.width) * std::size_t(level.height) * 4);
    }
    EXPECT_EQ(sizes, c.sizes) << c.width << "x" << c.height;
  }
  EXPECT_TRUE(textureLevels(Image{}).empty());
  EXPECT_TRUE(textureLevels(Image{4, 4, std::vector<std::uint8_t>(7)}).empty());
}

TEST(TextureLevels, EachTexelIsTheRoundedMeanOfItsBlock) {
  // 4 x 2: two blocks side by side
  std::vector<Image> levels = textureLevels(redImage(4, 2,
                                                     {0, 1, 255, 255,  //
                                                      1, 1, 255, 254}));
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(redOf(levels[0]), (std::vector<std::uint8_t>{1, 255}));  // 3 / 4 and 1019 / 4
  EXPECT_EQ(redOf(levels[1]), (std::vector<std::uint8_t>{128}));     // 256 / 2
  EXPECT_EQ(levels[0].rgba[1], 7);
  EXPECT_EQ(levels[0].rgba[3], 255);
  // a side of 1: pairs along the other side
  levels = textureLevels(redImage(1, 4, {10, 20, 30, 41}));
  EXPECT_EQ(redOf(levels[0]), (std::vector<std::uint8_t>{15, 36}));
  // an odd side's last column and row stay out
  levels = textureLevels(redImage(3, 3, {8, 8, 255, 8, 8, 255, 255, 255, 255}));
  EXPECT_EQ(redOf(levels[0]), (std::vector<std::uint8_t>{8}));
}

}  // namespace
