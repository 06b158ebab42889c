#include "gl_driver.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace {

constexpr int kMostSamples = 4;
constexpr float kMostAnisotropy = 8;

// The rasterizers that run on the CPU, each as the words its GL_RENDERER says it with: Mesa's
// ("llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", the old "Software Rasterizer" and its swrast
// name), Windows' ("D3D12 (Microsoft Basic Render Driver)") and Apple's ("Apple Software
// Renderer"). Under zink (GL on Vulkan) Mesa's shows inside the name: "zink (llvmpipe (...))".
constexpr std::array<std::array<std::string_view, 3>, 6> kSoftwareNames = {{
    {"llvmpipe"},
    {"softpipe"},
    {"swrast"},
    {"software", "rasterizer"},
    {"software", "renderer"},
    {"basic", "render", "driver"},
}};

// The text's words in lower case: letters and digits, everything else a separator.
std::vector<std::string> wordsOf(std::string_view text) {
  std::vector<std::string> words(1);
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte))
      words.back() += static_cast<char>(std::tolower(byte));
    else if (!words.back().empty())
      words.emplace_back();
  }
  if (words.back().empty()) words.pop_back();
  return words;
}

bool containsRun(const std::vector<std::string>& words,
                 const std::array<std::string_view, 3>& name) {
  const auto length = static_cast<std::size_t>(
      std::count_if(name.begin(), name.end(), [](std::string_view w) { return !w.empty(); }));
  for (std::size_t i = 0; i + length <= words.size(); ++i)
    if (std::equal(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(length),
                   words.begin() + static_cast<std::ptrdiff_t>(i)))
      return true;
  return false;
}

std::string glString(GLenum name) {
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  return text ? text : "";
}

}  // namespace

std::string GlDriver::name() const {
  return renderer + ", " + vendor + ", " + version;
}

bool softwareRasterizer(std::string_view renderer) {
  const std::vector<std::string> words = wordsOf(renderer);
  return std::any_of(kSoftwareNames.begin(), kSoftwareNames.end(),
                     [&](const auto& name) { return containsRun(words, name); });
}

GlQuality qualityFor(bool software, int maxSamples, float maxAnisotropy) {
  if (software) return {};
  return {std::clamp(maxSamples, 1, kMostSamples), std::clamp(maxAnisotropy, 1.0f, kMostAnisotropy),
          true};
}

GlDriver currentGlDriver() {
  GlDriver driver;
  driver.vendor = glString(GL_VENDOR);
  driver.renderer = glString(GL_RENDERER);
  driver.version = glString(GL_VERSION);
  driver.software = softwareRasterizer(driver.renderer);
  GLint maxSamples = 1;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  GLfloat maxAnisotropy = 1;
  if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
      epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy);
  driver.quality = qualityFor(driver.software, maxSamples, maxAnisotropy);
  return driver;
}
