// Pictures without a window: an EGL context on Mesa's surfaceless platform (a software rasterizer
// where there is no GPU) drawing into framebuffer objects. No X server, no Wayland compositor.
#include <epoxy/egl.h>

#include <utility>
#include <vector>

#include "frame_painter.h"
#include "offscreen.h"

namespace {

// One EGL display for the process; contexts are made and destroyed on it, and it is never
// terminated, so several backends (tests make many) can live side by side.
EGLDisplay surfacelessDisplay(std::string& error) {
  static EGLDisplay display = EGL_NO_DISPLAY;
  if (display != EGL_NO_DISPLAY) return display;
  if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
    error = "EGL has no surfaceless platform (Mesa's libegl-mesa0 is needed)";
    return EGL_NO_DISPLAY;
  }
  EGLDisplay candidate =
      eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (candidate == EGL_NO_DISPLAY || !eglInitialize(candidate, &major, &minor)) {
    error = "cannot open the EGL surfaceless display";
    return EGL_NO_DISPLAY;
  }
  display = candidate;
  return display;
}

EGLContext makeContext(EGLDisplay display, std::string& error) {
  if (!eglBindAPI(EGL_OPENGL_API)) {
    error = "EGL cannot bind desktop OpenGL";
    return EGL_NO_CONTEXT;
  }
  const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                     EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // Nothing is drawn to an EGL surface, so a context without a config will do too.
  if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1)
    config = EGL_NO_CONFIG_KHR;
  const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                      3,
                                      EGL_CONTEXT_MINOR_VERSION,
                                      3,
                                      EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                      EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                      EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
  if (context == EGL_NO_CONTEXT) error = "cannot create an OpenGL 3.3 context with EGL";
  return context;
}

// Pictures are drawn only when asked for: a long headless run pays for one picture, not one per
// frame.
class OffscreenPictures final : public Presenter {
 public:
  OffscreenPictures(EGLDisplay display, EGLContext context, std::unique_ptr<FramePainter> painter)
      : display_(display), context_(context), painter_(std::move(painter)) {}

  ~OffscreenPictures() override {
    makeCurrent();
    painter_.reset();
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
  }

  bool start(std::string& error) {
    if (!makeCurrent()) {
      error = "cannot make the EGL context current";
      return false;
    }
    return painter_->init(error);
  }

  bool present(const FrameCalls& frame, const View& view, Image* picture,
               std::string& why) override {
    if (!picture) return true;
    if (view.width <= 0 || view.height <= 0) {
      why = "the picture has no pixels";
      return false;
    }
    if (!makeCurrent()) {
      why = "cannot make the EGL context current";
      return false;
    }
    if (!painter_->paint(frame.draws, view, view.width, view.height)) {
      why = "cannot draw a picture of " + std::to_string(view.width) + "x" +
            std::to_string(view.height);
      return false;
    }
    *picture = painter_->read();
    return true;
  }

 private:
  bool makeCurrent() { return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_); }

  EGLDisplay display_;
  EGLContext context_;
  std::unique_ptr<FramePainter> painter_;
};

}  // namespace

std::unique_ptr<Presenter> makeOffscreenPictures(const View& view, std::string& error) {
  // The textures are decoded on the other core while EGL loads the rasterizer, its longest step.
  auto painter = std::make_unique<FramePainter>();
  painter->startLoadingTextures(view.textureDir);
  const EGLDisplay display = surfacelessDisplay(error);
  if (display == EGL_NO_DISPLAY) return nullptr;
  const EGLContext context = makeContext(display, error);
  if (context == EGL_NO_CONTEXT) return nullptr;
  auto pictures = std::make_unique<OffscreenPictures>(display, context, std::move(painter));
  if (!pictures->start(error)) return nullptr;
  return pictures;
}

std::unique_ptr<OffscreenContext> OffscreenContext::make(std::string& error) {
  const EGLDisplay display = surfacelessDisplay(error);
  if (display == EGL_NO_DISPLAY) return nullptr;
  const EGLContext context = makeContext(display, error);
  if (context == EGL_NO_CONTEXT) return nullptr;
  std::unique_ptr<OffscreenContext> made(new OffscreenContext(display, context));
  if (made->makeCurrent()) return made;
  error = "cannot make the EGL context current";
  return nullptr;
}

OffscreenContext::~OffscreenContext() {
  if (eglGetCurrentContext() == context_)
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(display_, context_);
}

bool OffscreenContext::makeCurrent() {
  return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
}
