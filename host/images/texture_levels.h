// A texture's smaller levels, made on the CPU for every GL driver: a software rasterizer would
// make them by drawing, with a shader it compiles at every start (most of its start-up), while a
// box filter here is a few additions a texel.
#pragma once

#include <vector>

#include "png_image.h"

// The levels below the image, down to 1 x 1: each side halved, rounded down, never below 1. Each
// texel is the rounded mean of the 2 x 2 block above it (of the row or column pair, where a side
// is 1 already); an odd side's last row or column is left out, as GL allows.
std::vector<Image> textureLevels(const Image& image);
