/*
 * Drives one frame at a time. draw() sizes the RenderTarget, batches the calls and uploads their
 * instances. It then either draws everything afresh into the drawn framebuffer, or, with
 * keepBackground, redraws the ground and sky only when BackgroundKey changes and copies them in
 * before drawing the shapes over them. The target is then resolved for read() and copyTo(). init()
 * must succeed in a current context before draw() does anything.
 */
#include "renderer_gl.h"

#include <epoxy/gl.h>

#include <cstring>

#include "gl_meshes.h"
#include "gl_textures.h"
#include "render_target.h"
#include "scene_batch.h"
#include "scene_passes.h"

namespace {

// What the kept background shows: drawn again when any of it changes.
struct BackgroundKey {
  Mat4 viewProj;
  float eye[3];
  bool textures;
  unsigned textureGeneration;
  int width, height;
  // Bit for bit, so that a camera that has not moved never costs a redraw.
  bool operator==(const BackgroundKey& other) const {
    return std::memcmp(viewProj.m.data(), other.viewProj.m.data(), sizeof viewProj.m) == 0 &&
           std::memcmp(eye, other.eye, sizeof eye) == 0 && textures == other.textures &&
           textureGeneration == other.textureGeneration && width == other.width &&
           height == other.height;
  }
};

}  // namespace

struct GlRenderer::Impl {
  RendererOptions options;
  GlDriver driver;
  bool ready = false;
  ScenePasses passes;
  GlMeshes meshes;
  GlTextures textures;
  RenderTarget target;
  SceneBatch batch;
  BackgroundKey backgroundKey{};
  // The first frame draws the background because of this flag, not because of backgroundKey's
  // starting value.
  bool backgroundValid = false;

  ~Impl() {
    if (!ready) return;  // never initialised: no context was ever current
    target.release();
    meshes.release();
    textures.release();
    passes.release();
  }
};

GlRenderer::GlRenderer(RendererOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->options = options;
}
GlRenderer::~GlRenderer() = default;

bool GlRenderer::init(std::string& error) {
  // Epoxy reports the version times ten, so 33 means 3.3.
  if (epoxy_gl_version() < 33) {
    error = "OpenGL 3.3 is not available";
    return false;
  }
  Impl& r = *impl_;
  if (!r.passes.init(error)) return false;
  r.driver = currentGlDriver();
  r.meshes.init();
  // Set last, so that after any failure draw() returns false and ~Impl releases nothing.
  r.ready = true;
  return true;
}

void GlRenderer::startLoadingTextures(const std::string& dir) {
  impl_->textures.startLoading(dir);
}

bool GlRenderer::draw(std::span<const DrawCall> calls, const View& view, int width, int height) {
  Impl& r = *impl_;
  const bool keep = r.options.keepBackground;
  if (!r.ready || !r.target.make(width, height, r.driver.quality.samples, keep)) {
    // make() may have freed the target, and a later one of the same size starts with an empty
    // background that the key alone would not notice.
    r.backgroundValid = false;
    return false;
  }
  r.textures.use(view.textureDir, r.driver.quality);
  batchScene(calls, view, width, height, r.batch);
  r.meshes.uploadInstances(r.batch.instances);
  const PassInputs in{r.batch, view, r.meshes, r.textures};
  if (keep) {
    const BackgroundKey key{r.batch.viewProj,
                            {view.xyz[0], view.xyz[1], view.xyz[2]},
                            view.textures,
                            r.textures.generation(),
                            width,
                            height};
    if (!r.backgroundValid || !(key == r.backgroundKey)) {
      glBindFramebuffer(GL_FRAMEBUFFER, r.target.background());
      r.passes.begin(width, height);
      r.passes.drawBackground(in);
      r.backgroundKey = key;
      r.backgroundValid = true;
    }
    r.target.restoreBackground();
    glBindFramebuffer(GL_FRAMEBUFFER, r.target.drawn());
    // begin() is not called on this path, so the viewport and texture unit are set here.
    glViewport(0, 0, width, height);
    glActiveTexture(GL_TEXTURE0);
    r.passes.drawOverBackground(in);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, r.target.drawn());
    r.passes.begin(width, height);
    r.passes.drawFresh(in);
  }
  // Leaves no vertex array or program bound for whatever draws next.
  glBindVertexArray(0);
  glUseProgram(0);
  // Does nothing when the target is single-sampled.
  r.target.resolve();
  return true;
}

unsigned GlRenderer::resultFramebuffer() const {
  return impl_->target.result();
}

Image GlRenderer::read() const {
  return impl_->target.read();
}

void GlRenderer::copyTo(unsigned framebuffer) const {
  impl_->target.copyTo(framebuffer);
}

const GlDriver& GlRenderer::driver() const {
  return impl_->driver;
}
