#include "ffmpeg_library.h"

#include <dlfcn.h>

#include <mutex>

namespace {

struct Loaded {
  FfmpegLibrary library;
  std::string why;  // empty once everything is there
};

// The library's file by the major version of the headers this program was built with, which is
// the version whose functions and structures it uses.
void* openLibrary(const char* stem, int major, std::string& why) {
  const std::string name = std::string("lib") + stem + ".so." + std::to_string(major);
  void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle && why.empty()) why = "FFmpeg's " + name + " is not installed";
  return handle;
}

Loaded load() {
  Loaded loaded;
  // Opened for the rest of the process: the films' threads may use them until its end.
  void* avutil = openLibrary("avutil", LIBAVUTIL_VERSION_MAJOR, loaded.why);
  void* swscale = openLibrary("swscale", LIBSWSCALE_VERSION_MAJOR, loaded.why);
  void* avcodec = openLibrary("avcodec", LIBAVCODEC_VERSION_MAJOR, loaded.why);
  void* avformat = openLibrary("avformat", LIBAVFORMAT_VERSION_MAJOR, loaded.why);
  if (!loaded.why.empty()) return loaded;
#define CANNONCAR_FFMPEG_LOOKUP(from, name)                                      \
  loaded.library.name = reinterpret_cast<decltype(&::name)>(dlsym(from, #name)); \
  if (!loaded.library.name && loaded.why.empty())                                \
    loaded.why = std::string("FFmpeg's lib" #from " has no ") + #name;
  CANNONCAR_FFMPEG_FUNCTIONS(CANNONCAR_FFMPEG_LOOKUP)
#undef CANNONCAR_FFMPEG_LOOKUP
  // a film that fails says why in the host's one line
  if (loaded.why.empty()) loaded.library.av_log_set_level(AV_LOG_QUIET);
  return loaded;
}

}  // namespace

const FfmpegLibrary* loadFfmpeg(std::string& why) {
  static std::once_flag once;
  static Loaded loaded;
  std::call_once(once, [] { loaded = load(); });
  if (!loaded.why.empty()) {
    why = loaded.why;
    return nullptr;
  }
  return &loaded.library;
}
