// Which GL drivers rasterize on the CPU, told from the names real drivers give, and the quality
// each kind gets.
#include "gl_driver.h"

#include <gtest/gtest.h>

namespace {

TEST(GlDriver, SoftwareRasterizersAreToldByTheirNamesUnderAnyLayer) {
  struct Case {
    const char* renderer;
    bool software;
  };
  const Case cases[] = {
      // Mesa's, as Debian 12 and older releases name them
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"Gallium 0.4 on llvmpipe (LLVM 3.4, 128 bits)", true},
      {"softpipe", true},
      {"Gallium 0.4 on softpipe", true},
      {"Software Rasterizer", true},
      // GL on Vulkan, on the Vulkan software rasterizer
      {"zink (llvmpipe (LLVM 15.0.6, 256 bits))", true},
      {"zink Vulkan 1.3(llvmpipe (LLVM 17.0.6, 256 bits) (MESA_LLVMPIPE))", true},
      {"LLVMPIPE (LLVM 15.0.6, 256 BITS)", true},
      // GL on Direct3D 12 without a GPU (WSL), and macOS's fallback
      {"D3D12 (Microsoft Basic Render Driver)", true},
      {"Apple Software Renderer", true},
      // GPUs, some of them with LLVM or Mesa in their names
      {"AMD Radeon RX 6800 XT (navi21, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"NVIDIA GeForce RTX 3070/PCIe/SSE2", false},
      {"zink (AMD Radeon RX 6800 XT (RADV NAVI21))", false},
      {"D3D12 (NVIDIA GeForce RTX 3070)", false},
      {"virgl (AMD Radeon RX 6800 XT (navi21, LLVM 15.0.6, DRM 3.49))", false},
      {"SVGA3D; build: RELEASE;  LLVM;", false},
      {"llvmpipeline", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(softwareRasterizer(c.renderer), c.software) << c.renderer;
}

TEST(GlDriver, AGpuGetsSamplesAndFilteringASoftwareRasterizerNone) {
  struct Case {
    bool software;
    int maxSamples;
    float maxAnisotropy;
    GlQuality quality;
  };
  const Case cases[] = {
      {false, 8, 16, {4, 8, true}},
      {false, 2, 1, {2, 1, true}},
      {false, 0, 0, {1, 1, true}},  // a driver without multisampling or anisotropy
      {true, 8, 16, {1, 1, false}},
  };
  for (const Case& c : cases) {
    const GlQuality quality = qualityFor(c.software, c.maxSamples, c.maxAnisotropy);
    EXPECT_EQ(quality.samples, c.quality.samples);
    EXPECT_EQ(quality.anisotropy, c.quality.anisotropy);
    EXPECT_EQ(quality.trilinear, c.quality.trilinear);
  }
}

}  // namespace
