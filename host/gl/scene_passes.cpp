#include "scene_passes.h"

#include <epoxy/gl.h>

#include <array>

#include "renderer_shaders.h"
#include "shader_program.h"

namespace {

// The haze at the horizon: distant ground fades into it, and so does the sky.
constexpr std::array<float, 3> kHaze = {0.76f, 0.84f, 0.94f};
constexpr float kShadowAlpha = 0.45f;
constexpr float kGroundExtent = 2000.0f;  // half the side of the ground square, around the camera
// Over the kept background, the stencil value of the pixels that take shadows: the ground's and
// the shapes'. The sky's stay 0 and are left alone, as the sky drawn last over them would have.
constexpr GLint kShadedStencil = 1;

GLint uniform(GLuint program, const char* name) {
  return glGetUniformLocation(program, name);
}

}  // namespace

bool ScenePasses::init(std::string& error) {
  const std::string header = "#version 330 core\n";
  solid_ = linkProgram(kSolidVertex, header + kLighting + kSolidFragment, error);
  boxSolid_ = solid_
                  ? linkProgram(kSolidVertex,
                                header + "#define FLAT_FACES\n" + kLighting + kSolidFragment, error)
                  : 0;
  ground_ = boxSolid_ ? linkProgram(kGroundVertex, header + kLighting + kGroundFragment, error) : 0;
  sky_ = ground_ ? linkProgram(kSkyVertex, kSkyFragment, error) : 0;
  shadow_ = sky_ ? linkProgram(kShadowVertex, kShadowFragment, error) : 0;
  if (!shadow_) {
    release();
    return false;
  }
  for (GLuint program : {solid_, boxSolid_, ground_, sky_}) {
    glUseProgram(program);
    glUniform1i(uniform(program, "uTexture"), 0);
  }
  glUseProgram(0);
  return true;
}

void ScenePasses::release() {
  for (GLuint program : {solid_, boxSolid_, ground_, sky_, shadow_})
    if (program) glDeleteProgram(program);
  solid_ = boxSolid_ = ground_ = sky_ = shadow_ = 0;
}

void ScenePasses::begin(int width, int height) const {
  glViewport(0, 0, width, height);
  glClearColor(kHaze[0], kHaze[1], kHaze[2], 1);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
}

// Nearest first, so that the depth test spares the pixels hidden behind.
void ScenePasses::drawFresh(const PassInputs& in) const {
  drawSolids(in, false);
  drawGround(in);
  if (in.view.shadows) drawShadows(in, 0);
  drawSky(in);
}

void ScenePasses::drawBackground(const PassInputs& in) const {
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_ALWAYS, kShadedStencil, 0xff);
  glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  drawGround(in);
  glDisable(GL_STENCIL_TEST);
  drawSky(in);
}

// The kept depths and stencil came with the colours, so a shape in front of the ground wins its
// pixel either way, and the shadows meet the same depths. They fall only on the ground's and the
// shapes' pixels: the sky, drawn last in drawFresh, covers the others.
void ScenePasses::drawOverBackground(const PassInputs& in) const {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  drawSolids(in, true);
  // A software rasterizer starts shading the solids on its own threads while this one prepares
  // the shadows, instead of taking both when the picture is read.
  glFlush();
  if (in.view.shadows) drawShadows(in, kShadedStencil);
}

void ScenePasses::setLighting(unsigned program, const View& view) const {
  glUniform3fv(uniform(program, "uSun"), 1, kSun.data());
  glUniform3fv(uniform(program, "uEye"), 1, view.xyz);
  glUniform3fv(uniform(program, "uHaze"), 1, kHaze.data());
}

void ScenePasses::drawSky(const PassInputs& in) const {
  // Last, on the far plane: only the pixels that the ground and the shapes left are shaded.
  glDepthMask(GL_FALSE);
  glUseProgram(sky_);
  glUniformMatrix4fv(uniform(sky_, "uInverseViewProj"), 1, GL_FALSE,
                     inverse(in.batch.viewProj).m.data());
  glUniform3fv(uniform(sky_, "uEye"), 1, in.view.xyz);
  glUniform3fv(uniform(sky_, "uHaze"), 1, kHaze.data());
  glUniform1i(uniform(sky_, "uTextured"), in.view.textures);
  glBindTexture(GL_TEXTURE_2D, in.textures.name(TextureKind::Sky));
  in.meshes.drawFullScreen();
  glDepthMask(GL_TRUE);
}

void ScenePasses::drawGround(const PassInputs& in) const {
  // After the shapes: the ground under them fails the depth test and is never shaded.
  glUseProgram(ground_);
  setLighting(ground_, in.view);
  glUniformMatrix4fv(uniform(ground_, "uViewProj"), 1, GL_FALSE, in.batch.viewProj.m.data());
  glUniform2f(uniform(ground_, "uCenter"), in.view.xyz[0], in.view.xyz[1]);
  glUniform1f(uniform(ground_, "uExtent"), kGroundExtent);
  glUniform1i(uniform(ground_, "uTextured"), in.view.textures);
  glBindTexture(GL_TEXTURE_2D, in.textures.name(TextureKind::Ground));
  in.meshes.drawSquare();
}

// Shadows fall on the pixels whose stencil holds `stencil`.
void ScenePasses::drawShadows(const PassInputs& in, int stencil) const {
  // Each ground pixel darkens once however many shadows overlap on it.
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_EQUAL, stencil, 0xff);
  glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  glDepthMask(GL_FALSE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.0f, -4.0f);
  // Flattened, the faces turned from the sun lie under the faces turned to it, wound the other
  // way: seen from above the ground only the sunlit half is drawn, and the shadow is the same.
  glEnable(GL_CULL_FACE);
  glCullFace(in.view.xyz[2] >= 0 ? GL_BACK : GL_FRONT);
  glUseProgram(shadow_);
  glUniform1f(uniform(shadow_, "uAlpha"), kShadowAlpha);
  glUniformMatrix4fv(uniform(shadow_, "uViewProjFlatten"), 1, GL_FALSE,
                     in.batch.shadowViewProj.m.data());
  for (const ShapeGroup& group : in.batch.shadows)
    in.meshes.drawInstances(group.mesh, group.first, group.count);
  glCullFace(GL_BACK);
  glDisable(GL_CULL_FACE);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_BLEND);
  glDisable(GL_STENCIL_TEST);
  glDepthMask(GL_TRUE);
}

void ScenePasses::drawSolids(const PassInputs& in, bool markStencil) const {
  // The shapes are closed: their back faces are always hidden.
  glEnable(GL_CULL_FACE);
  // Over the kept background a shape hides the sky behind it: its pixels take shadows again.
  if (markStencil) {
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, kShadedStencil, 0xff);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  }
  GLuint current = 0;
  for (const ShapeGroup& group : in.batch.solids) {
    const GLuint program = group.mesh == MeshKind::Box ? boxSolid_ : solid_;
    if (program != current) {
      glUseProgram(program);
      setLighting(program, in.view);
      glUniformMatrix4fv(uniform(program, "uViewProj"), 1, GL_FALSE, in.batch.viewProj.m.data());
      current = program;
    }
    glUniform1i(uniform(program, "uTextured"), group.texture != kUntextured);
    if (group.texture != kUntextured) glBindTexture(GL_TEXTURE_2D, in.textures.name(group.texture));
    in.meshes.drawInstances(group.mesh, group.first, group.count);
  }
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_CULL_FACE);
}
