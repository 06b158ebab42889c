/*
 * Loads each texture kind's PNG from a directory, falls back to makeBuiltinTexture kind by kind,
 * and gathers the failures into one warning line; loadTexturesInBackground runs the same load on
 * another thread.
 */
#include "textures.h"

#include <cstddef>
#include <filesystem>
#include <system_error>
#include <utility>

#include "shown_text.h"

namespace {

// Directory names in messages are cut here.
constexpr std::size_t kShownPath = 120;

}  // namespace

const Image& textureOf(const TextureSet& set, TextureKind kind) {
  return set[static_cast<std::size_t>(kind)];
}

TextureSet loadTextures(const std::string& dir, std::string& warning) {
  TextureSet set;
  std::error_code fault;
  const auto status = std::filesystem::status(dir, fault);
  if (!std::filesystem::is_directory(status)) {
    // not_found is checked before fault, so a missing directory gets that wording.
    const std::string why = status.type() == std::filesystem::file_type::not_found
                                ? "no such directory"
                            : fault ? fault.message()
                                    : "not a directory";
    warning = "texture directory " + shownText(dir, kShownPath) + ": " + why +
              "; using the built-in images";
    for (TextureKind kind : kTextureKinds)
      set[static_cast<std::size_t>(kind)] = makeBuiltinTexture(kind);
    return set;
  }
  std::string firstFault;
  int faults = 0;
  for (TextureKind kind : kTextureKinds) {
    Image& image = set[static_cast<std::size_t>(kind)];
    const std::string path = dir + "/" + std::string(textureName(kind)) + ".png";
    std::string error;
    if (!readPng(path, image, error)) {
      // Only the first reason is kept and the rest are counted: three failures read "<first> (and
      // 2 more); using the built-in images".
      if (faults++ == 0) firstFault = error;
      image = makeBuiltinTexture(kind);
    }
  }
  // The warning is emptied when every file loads, so a caller's earlier text never stays.
  warning.clear();
  if (faults == 1) warning = firstFault + "; using the built-in image";
  if (faults > 1)
    warning =
        firstFault + " (and " + std::to_string(faults - 1) + " more); using the built-in images";
  return set;
}

std::future<LoadedTextures> loadTexturesInBackground(const std::string& dir) {
  // dir is copied into the lambda, since the load can outlive the caller's string.
  const auto load = [dir] {
    LoadedTextures loaded;
    loaded.set = loadTextures(dir, loaded.warning);
    return loaded;
  };
  try {
    return std::async(std::launch::async, load);
  } catch (const std::system_error&) {
    // When no thread can be started, the deferred load runs on the caller's thread at the first
    // get or wait.
    return std::async(std::launch::deferred, load);
  }
}
