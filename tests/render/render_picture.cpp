/*
 * Paints frames on a single offscreen GL context that lives for the whole process and reads them
 * back as images for the renderer tests. offscreenContextCurrent makes that context on its first
 * call and makes it current on every call. Both paintedPicture overloads check it before any
 * painter work. When CANNONCAR_KEEP_PICTURES is set, each non-empty picture is also written as a
 * PNG named by test suite, test and a running count.
 */
#include "tests/render/render_picture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "offscreen.h"

namespace {

void keepForLooking(const Image& image) {
  const char* keep = std::getenv("CANNONCAR_KEEP_PICTURES");
  if (!keep || image.rgba.empty()) return;
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // Shared by all tests in the process, so two pictures from one test, or from tests with the same
  // name, never get the same file name.
  static int count = 0;
  const std::string name = std::string(test->test_suite_name()) + "." + test->name() + "." +
                           std::to_string(count++) + ".png";
  std::string error;
  EXPECT_TRUE(writePng((std::filesystem::path(keep) / name).string(), image, error)) << error;
}

}  // namespace

bool offscreenContextCurrent() {
  // Static so the reason from the one call to make stays available, and every later failed
  // expectation repeats it.
  static std::string error;
  // Never destroyed: painters of every test come and go in it until the process ends.
  static OffscreenContext* const context = OffscreenContext::make(error).release();
  EXPECT_TRUE(context) << error;
  return context && context->makeCurrent();
}

Image paintedPicture(FramePainter& painter, const View& view, const std::vector<DrawCall>& calls) {
  // Short-circuits: without a current context the painter is never asked to paint, and an empty
  // Image comes back.
  if (!offscreenContextCurrent() || !painter.paint(calls, view, view.width, view.height)) return {};
  Image image = painter.read();
  keepForLooking(image);
  return image;
}

Image paintedPicture(const View& view, const std::vector<DrawCall>& calls,
                     RendererOptions options) {
  if (!offscreenContextCurrent()) return {};
  FramePainter painter(options);
  painter.startLoadingTextures(view.textureDir);
  std::string error;
  EXPECT_TRUE(painter.init(error)) << error;
  return paintedPicture(painter, view, calls);
}
