// Images and the texture directory: good files load, and every kind of bad one falls back to the
// built-in image with one warning line, never a crash.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "builtin_textures.h"
#include "core/drawstuff.h"
#include "png_image.h"
#include "tests/render/render_picture.h"
#include "tests/render/render_scene.h"
#include "tests/support/temp_dir.h"
#include "textures.h"

namespace fs = std::filesystem;

namespace {

// Fills every sample, alpha included, with i * 7 % 251 for sample index i, so neighbouring bytes
// differ and a dropped or shifted byte shows; i = 36 gives 252 % 251 = 1, and no value reaches
// 251.
Image gradient(int width, int height) {
  Image image{width, height,
              std::vector<std::uint8_t>(std::size_t(width) * std::size_t(height) * 4)};
  for (std::size_t i = 0; i < image.rgba.size(); ++i)
    image.rgba[i] = static_cast<std::uint8_t>(i * 7 % 251);
  return image;
}

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void writeBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The bitwise CRC-32 that PNG chunks carry: the register starts all ones, each byte is folded in
// low bit first, and the result is inverted, so chunk() builds chunks a reader checks as valid.
std::uint32_t crc32(const std::string& bytes) {
  std::uint32_t crc = 0xffffffffu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Most significant byte first, the order PNG stores lengths, sizes and checksums in: 0x01020304
// becomes the bytes 1, 2, 3, 4.
std::string bigEndian(std::uint32_t v) {
  return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// The length field counts the data only, while the checksum covers type and data; chunk("IEND",
// "") is 12 bytes: four zero length bytes, the type and its checksum.
std::string chunk(const std::string& type, const std::string& data) {
  return bigEndian(std::uint32_t(data.size())) + type + data + bigEndian(crc32(type + data));
}

// A well-formed header that declares a picture of the given size, with no pixels behind it.
std::string declaredSize(std::uint32_t width, std::uint32_t height) {
  // Width and height as 8 bytes plus 5 fixed bytes make a 13-byte header; no pixel chunk follows,
  // so a loader can only refuse these files by their declared size or by finding no pixels.
  const std::string header =
      bigEndian(width) + bigEndian(height) + std::string("\x08\x06\x00\x00\x00", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IEND", "");
}

// Equal only when both sizes and every RGBA byte match, with no tolerance, unlike the
// shipped-texture check below.
bool sameImage(const Image& a, const Image& b) {
  return a.width == b.width && a.height == b.height && a.rgba == b.rgba;
}

// gtest builds the fixture anew for each test, so each test gets its own TempDir holding every
// texture kind as the same 8 x 4 gradient; the member exists before SetUp writes into it.
class TextureDir : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // A fatal failure in SetUp keeps the test body from running against a half-filled folder.
    for (TextureKind kind : kTextureKinds)
      ASSERT_TRUE(writePng(file(kind).string(), gradient(8, 4), error)) << error;
  }
  fs::path file(TextureKind kind) const { return dir / (std::string(textureName(kind)) + ".png"); }

  TempDir dir;
};

TEST_F(TextureDir, LoadsEveryImageWithoutAWarning) {
  std::string warning;
  const TextureSet set = loadTextures(dir.string(), warning);
  EXPECT_EQ(warning, "");
  for (TextureKind kind : kTextureKinds)
    EXPECT_TRUE(sameImage(textureOf(set, kind), gradient(8, 4))) << textureName(kind);
}

TEST_F(TextureDir, EachBadFileFallsBackAloneWithOneWarningLine) {
  // All files hold the same bytes, so the wood file gives a valid PNG to cut and damage for the
  // ground file.
  const std::string good = readBytes(file(TextureKind::Wood));
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Damaged pixels keeps the file's length but overwrites bytes 45 to 84 with 40 equal bytes; the
  // three declaredSize files have valid chunks but declare no usable picture.
  const Case cases[] = {
      {"empty file", ""},
      {"text", "this is not a picture\n"},
      {"signature only", good.substr(0, 8)},
      {"truncated in the header", good.substr(0, 20)},
      {"truncated in the pixels", good.substr(0, good.size() - 20)},
      {"damaged pixels", good.substr(0, 45) + std::string(40, '\x5a') + good.substr(85)},
      {"huge width", declaredSize(100000, 2)},
      {"huge declared area", declaredSize(6000, 6000)},
      {"zero size", declaredSize(0, 0)},
  };
  // Only the ground file changes per case; the wood check shows one bad file falls back alone, and
  // the one-line warning must still name the file.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeBytes(file(TextureKind::Ground), c.bytes);
    std::string warning;
    const TextureSet set = loadTextures(dir.string(), warning);
    EXPECT_TRUE(
        sameImage(textureOf(set, TextureKind::Ground), makeBuiltinTexture(TextureKind::Ground)));
    EXPECT_TRUE(sameImage(textureOf(set, TextureKind::Wood), gradient(8, 4)));
    EXPECT_NE(warning.find("ground.png"), std::string::npos) << warning;
    EXPECT_EQ(warning.find('\n'), std::string::npos) << warning;
  }
}

TEST_F(TextureDir, MissingFileOrDirectoryFallsBackToTheBuiltInImages) {
  // Sky goes missing and checkered becomes a folder: two failures in one load, while wood still
  // loads from disk.
  fs::remove(file(TextureKind::Sky));
  fs::remove(file(TextureKind::Checkered));
  fs::create_directory(file(TextureKind::Checkered));  // a folder where the file should be
  std::string warning;
  TextureSet set = loadTextures(dir.string(), warning);
  EXPECT_TRUE(sameImage(textureOf(set, TextureKind::Sky), makeBuiltinTexture(TextureKind::Sky)));
  EXPECT_TRUE(sameImage(textureOf(set, TextureKind::Checkered),
                        makeBuiltinTexture(TextureKind::Checkered)));
  EXPECT_TRUE(sameImage(textureOf(set, TextureKind::Wood), gradient(8, 4)));
  EXPECT_NE(warning.find("sky.png"), std::string::npos) << warning;

  // A directory that does not exist gives the built-in image for every kind, with a warning naming
  // the directory and holding no line break.
  set = loadTextures((dir / "nowhere").string(), warning);
  for (TextureKind kind : kTextureKinds)
    EXPECT_TRUE(sameImage(textureOf(set, kind), makeBuiltinTexture(kind))) << textureName(kind);
  EXPECT_NE(warning.find("nowhere"), std::string::npos) << warning;
  EXPECT_EQ(warning.find('\n'), std::string::npos) << warning;
}

TEST_F(TextureDir, RendererWarnsOnceOnStderrAndStillDraws) {
  View view = startView();
  view.width = 64;
  view.height = 48;
  view.textureDir = (dir / "nowhere").string();
  ::testing::internal::CaptureStderr();
  // The capture spans the whole painting, so exactly one newline in stderr means one warning line
  // however many textures fell back.
  const Image image = paintedPicture(view, FirstFrame{}.calls(DS_WOOD));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(image.width, 64);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("nowhere"), std::string::npos) << err;
}

// The offscreen pictures read their textures on a thread while EGL starts; a painter whose first
// frame names another directory than the one read ahead draws with that frame's own.
TEST_F(TextureDir, TexturesReadAheadServeOnlyTheirOwnDirectory) {
  View view = startView();
  view.width = 64;
  view.height = 48;
  const std::vector<DrawCall> calls = FirstFrame{}.calls(DS_WOOD);
  view.textureDir = dir.string();
  // Drawing with the test's folder and with the missing one, and asserting the two pictures
  // differ, keeps the final comparison from passing on built-in textures alone.
  const Image own = paintedPicture(view, calls);
  View builtinView = view;
  builtinView.textureDir = (dir / "nowhere").string();
  ::testing::internal::CaptureStderr();
  const Image builtin = paintedPicture(builtinView, calls);
  ::testing::internal::GetCapturedStderr();
  ASSERT_NE(own.rgba, builtin.rgba) << "the test's textures must show in the picture";

  ASSERT_TRUE(offscreenContextCurrent());
  FramePainter painter;
  // The read-ahead targets the missing folder while the painted view names the test's folder; no
  // stderr while painting and a picture equal to own show the painter drew with its frame's
  // folder.
  painter.startLoadingTextures(builtinView.textureDir);
  std::string error;
  ASSERT_TRUE(painter.init(error)) << error;
  ::testing::internal::CaptureStderr();
  const Image drawn = paintedPicture(painter, view, calls);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(sameImage(drawn, own));
}

TEST(ShippedTextures, AreTheBuiltInImages) {
  for (TextureKind kind : kTextureKinds) {
    Image shipped;
    std::string error;
    const std::string path =
        std::string(TEXTURE_DIR) + "/" + std::string(textureName(kind)) + ".png";
    ASSERT_TRUE(readPng(path, shipped, error)) << error;
    const Image built = makeBuiltinTexture(kind);
    ASSERT_EQ(shipped.width, built.width);
    ASSERT_EQ(shipped.height, built.height);
    int worst = 0;
    // Samples may differ by at most 1 between the stored files and the generated images; indexing
    // shipped by built's length relies on the size asserts above.
    for (std::size_t i = 0; i < built.rgba.size(); ++i)
      worst = std::max(worst, std::abs(int(shipped.rgba[i]) - int(built.rgba[i])));
    EXPECT_LE(worst, 1) << path;
  }
}

TEST(PngFile, WritesAndReadsBackEveryPixel) {
  const TempDir dir;
  const fs::path path = dir / "roundtrip.png";
  std::string error;
  const Image image = gradient(37, 11);
  ASSERT_TRUE(writePng(path.string(), image, error)) << error;
  Image back;
  ASSERT_TRUE(readPng(path.string(), back, error)) << error;
  EXPECT_TRUE(sameImage(back, image));
}

// The quick encoding stores each sample as its difference from the one a pixel to the left:
// noise makes those differences wrap around 0 and 255, one pixel has nothing to its left, and
// sizes whose rows are no multiple of anything catch a stride taken wrongly.
TEST(PngFile, BothEffortsKeepEveryPixel) {
  Image noise{19, 7, std::vector<std::uint8_t>(19 * 7 * 4)};
  std::uint32_t seed = 12345;
  // A 32-bit linear congruential step that wraps modulo 2^32, its bits from 23 up cut to a byte;
  // the fixed seed makes every run see the same noise.
  for (std::uint8_t& sample : noise.rgba)
    sample = std::uint8_t((seed = seed * 1103515245 + 12345) >> 23);
  const Image images[] = {gradient(1, 1), gradient(37, 11), gradient(1, 9), noise};
  const TempDir dir;
  const fs::path path = dir / "efforts.png";
  for (PngEffort effort : {PngEffort::Small, PngEffort::Fast}) {
    for (const Image& image : images) {
      std::string error;
      ASSERT_TRUE(writePng(path.string(), image, error, "picture", effort)) << error;
      Image back;
      ASSERT_TRUE(readPng(path.string(), back, error)) << error;
      EXPECT_TRUE(sameImage(back, image))
          << image.width << "x" << image.height << (effort == PngEffort::Fast ? " fast" : " small");
    }
  }
}

// zlib data in one stored (uncompressed) block.
std::string storedZlib(const std::string& bytes) {
  // Adler-32 of the raw bytes, both sums modulo 65521, appended big-endian after the data as the
  // zlib trailer.
  std::uint32_t a = 1, b = 0;
  for (unsigned char byte : bytes) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  // A stored block gives its length low byte first, then the length's ones' complement; for the
  // 7-byte row that is 7, 0, 248, 255.
  const auto size = static_cast<std::uint16_t>(bytes.size());
  const std::string lengths = {char(size & 0xff), char(size >> 8), char(~size & 0xff),
                               char((~size >> 8) & 0xff)};
  return std::string("\x78\x01\x01", 3) + lengths + bytes + bigEndian((b << 16) | a);
}

TEST(PngFile, SixteenBitSamplesWithoutGammaKeepTheirLevels) {
  // one row of three 16-bit grey pixels: black, mid grey and white. Taken as linear light, mid
  // grey would come out at 186.
  const std::string header = bigEndian(3) + bigEndian(1) + std::string("\x10\x00\x00\x00\x00", 5);
  const std::string row = std::string("\x00\x00\x00\x80\x80\xff\xff", 7);
  const TempDir dir;
  const fs::path path = dir / "grey16.png";
  // The file has only a header, one pixel chunk and an end chunk, so the reader finds no gamma
  // chunk.
  writeBytes(path, std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) +
                       chunk("IDAT", storedZlib(row)) + chunk("IEND", ""));
  Image image;
  std::string error;
  ASSERT_TRUE(readPng(path.string(), image, error)) << error;
  EXPECT_EQ(image.rgba,
            std::vector<std::uint8_t>({0, 0, 0, 255, 128, 128, 128, 255, 255, 255, 255, 255}));
}

TEST(PngFile, UnwritablePathOrEmptyImageIsAOneLineError) {
  std::string error;
  // The error must name the path that failed; an empty Image{} is refused as well, and its error
  // stays on one line.
  EXPECT_FALSE(writePng("/nonexistent-dir/x.png", gradient(2, 2), error));
  EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos) << error;
  const TempDir dir;
  EXPECT_FALSE(writePng((dir / "empty.png").string(), Image{}, error));
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

}  // namespace
