/*
 * Builds a texture's chain of smaller levels on the CPU: textureLevels halves the image again and
 * again, each level made from the last one through halved's box filter.
 */
#include "texture_levels.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

Image halved(const Image& above) {
  const int width = std::max(1, above.width / 2), height = std::max(1, above.height / 2);
  Image level{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
  const std::size_t stride = std::size_t(above.width) * 4;
  // Where a side is 1 already, the block is that row or column taken twice.
  const std::size_t right = above.width > 1 ? 4 : 0;
  const std::size_t below = above.height > 1 ? stride : 0;
  std::uint8_t* out = level.rgba.data();
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = above.rgba.data() + std::size_t(y) * (below ? 2 : 1) * stride;
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = row + std::size_t(x) * (right ? 8 : 4);
      for (std::size_t c = 0; c < 4; ++c)
        *out++ = static_cast<std::uint8_t>(
            (p[c] + p[right + c] + p[below + c] + p[below + right + c] + 2) / 4);
    }
  }
  return level;
}

}  // namespace

std::vector<Image> textureLevels(const Image& image) {
  std::vector<Image> levels;
  // An empty or inconsistent image gives no levels, and so does a 1 x 1 one.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != std::size_t(image.width) * std::size_t(image.height) * 4)
    return levels;
  const Image* above = &image;
  while (above->width > 1 || above->height > 1) {
    levels.push_back(halved(*above));
    // The pointer is taken again after each push_back, which may move the levels: 256 x 64 gives
    // eight levels, down to 1 x 1.
    above = &levels.back();
  }
  return levels;
}
