// The GL driver the renderer runs on: asked once, here and nowhere else, for its name and for
// the quality settings that suit it. Every other file draws the same way on every driver.
#pragma once

#include <string>
#include <string_view>

// What a frame is drawn with.
struct GlQuality {
  int samples = 1;         // of the renderer's own target; 1: drawn and read as it is
  float anisotropy = 1;    // the textures' anisotropic filtering; 1: none
  bool trilinear = false;  // blend two texture levels, or take the nearest one
};

struct GlDriver {
  std::string vendor, renderer, version;  // as GL names them
  bool software = false;                  // a rasterizer on the CPU
  GlQuality quality;
  // The three in one line, for reports.
  std::string name() const;
};

// True when GL_RENDERER names a rasterizer that runs on the CPU (Mesa's three, Windows' and
// Apple's), also under a layer that passes GL on to another API (Vulkan, Direct3D 12) and names
// the driver beneath in its own name. Case does not matter; a name counts as whole words, so a
// GPU whose name mentions LLVM or Mesa is not one.
bool softwareRasterizer(std::string_view renderer);

// The settings for a driver: a GPU smooths edges with up to four samples, filters textures
// across two levels and anisotropically (up to 8) where it can; a software rasterizer pays for
// every sample and texel, so it draws one sample from the nearest level, without anisotropy.
// maxSamples and maxAnisotropy are the driver's limits (1 where it has none).
GlQuality qualityFor(bool software, int maxSamples, float maxAnisotropy);

// Asks the current context.
GlDriver currentGlDriver();
