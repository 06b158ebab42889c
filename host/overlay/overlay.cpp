/*
 * Draws the HUD and the help over the current framebuffer as one batch of triangles. The first
 * draw links the shaders, opens the font and sets up the vertex array; every later draw lays the
 * view out through the cached layout, turns panels into solid quads and texts into glyph quads
 * from an atlas made for the chosen size, then uploads and draws them in one call. A font is kept
 * for each size the layout tried, but glyphs only for the size last drawn.
 */
#include "overlay.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "font_measure.h"
#include "glyph_atlas.h"
#include "help_table.h"
#include "message.h"
#include "overlay_font.h"
#include "overlay_layout.h"
#include "shader_program.h"
#include "utf8.h"

namespace {

// The size the font is first opened at; the layout asks for the sizes it tries.
constexpr int kFontPixels = 16;
struct Rgba {
  float r, g, b, a;
};
constexpr Rgba kPanel = {0.0f, 0.0f, 0.0f, 0.55f};
constexpr Rgba kPrinted = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr Rgba kStatus = {1.0f, 0.9f, 0.55f, 1.0f};
constexpr Rgba kTitle = {1.0f, 0.9f, 0.55f, 1.0f};
constexpr Rgba kKeyName = {0.6f, 0.85f, 1.0f, 1.0f};
constexpr Rgba kKeyText = {1.0f, 1.0f, 1.0f, 1.0f};

Rgba colorOf(TextRole role) {
  switch (role) {
    case TextRole::Printed:
      return kPrinted;
    case TextRole::Status:
      return kStatus;
    case TextRole::Title:
      return kTitle;
    case TextRole::KeyName:
      return kKeyName;
    case TextRole::KeyText:
      return kKeyText;
  }
  return kKeyText;
}

// Maps window pixels, y growing downward, to clip space: (0, 0) becomes (-1, 1) and (width,
// height) becomes (1, -1).
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
  vUv = aUv;
  vColor = aColor;
}
)";
// The atlas's red channel is the glyph's coverage and scales the vertex colour's alpha; panels
// sample the atlas's solid point instead.
constexpr const char* kFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
  fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r);
}
)";

// Field order matches the attribute pointers set in ready(): position at 0, texture coordinates at
// 1, colour at 2.
struct Vertex {
  float x, y, u, v;
  Rgba color;
};

// A process may make several renderers (tests make many): the missing font is said once.
void warnOnce(const std::string& warning) {
  static bool warned = false;
  // An empty warning does not set the flag, so a later real warning can still be said.
  if (warning.empty() || warned) return;
  say(warning);
  warned = true;
}

}  // namespace

struct Overlay::Impl {
  // Setup runs once; after a failed link every later draw returns at once.
  bool tried = false;
  GLuint program = 0, vao = 0, vbo = 0;
  GLint screenUniform = -1;
  float textScale = 1;
  std::unique_ptr<OverlayFont> font;  // as found, for the sizes made from it
  // The font at each size the layout has tried; the glyphs drawn at the size last drawn.
  std::map<int, std::unique_ptr<FontMeasure>> sizes;
  OverlayLayoutCache layouts;
  // 0 means no atlas has been made yet.
  int atlasPixels = 0;
  std::unique_ptr<GlyphAtlas> atlas;
  std::vector<Vertex> vertices;

  ~Impl();
  bool ready();
  FontMeasure& measureAt(int pixels);
  void rectangle(const Box& box, Rgba color);
  void text(std::string_view text, int x, int y, Rgba color);
  void layOut(const View& view, int width, int height);
};

// Names still 0 were never made, because ready() failed or never ran.
Overlay::Impl::~Impl() {
  atlas.reset();
  if (program) glDeleteProgram(program);
  if (vbo) glDeleteBuffers(1, &vbo);
  if (vao) glDeleteVertexArrays(1, &vao);
}

bool Overlay::Impl::ready() {
  if (tried) return program != 0;
  tried = true;
  std::string error;
  program = linkProgram(kVertexShader, kFragmentShader, error);
  // On failure no font, vertex array or buffer is made, and ready() keeps returning false.
  if (!program) {
    warnOnce("the overlay cannot be drawn: " + error);
    return false;
  }
  std::string warning;
  font = openOverlayFont(kFontPixels, warning);
  warnOnce(warning);
  // The sampler reads texture unit 0, which draw() activates before binding the atlas.
  screenUniform = glGetUniformLocation(program, "uScreen");
  glUseProgram(program);
  glUniform1i(glGetUniformLocation(program, "uAtlas"), 0);
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, color)));
  // Unbinding keeps later GL calls from changing this vertex array's attribute setup.
  glBindVertexArray(0);
  return true;
}

FontMeasure& Overlay::Impl::measureAt(int pixels) {
  // A new size gets a null entry, filled next; std::map nodes never move, so the returned
  // reference stays valid while the layout holds measures at several sizes.
  auto& sized = sizes[pixels];
  if (!sized) sized = std::make_unique<FontMeasure>(font->resized(pixels));
  return *sized;
}

void Overlay::Impl::rectangle(const Box& box, Rgba color) {
  // Panels use the atlas's solid point, so panels and text share one texture and one draw call.
  const float u = atlas->solidU(), v = atlas->solidV();
  const float x0 = float(box.left), y0 = float(box.top), x1 = float(box.right),
              y1 = float(box.bottom);
  const Vertex a{x0, y0, u, v, color}, b{x1, y0, u, v, color}, c{x1, y1, u, v, color},
      d{x0, y1, u, v, color};
  // Two triangles, a-b-c and a-c-d, cover the box.
  vertices.insert(vertices.end(), {a, b, c, a, c, d});
}

// Text with the top-left corner of its line at (x, y), glyphs on whole pixels.
void Overlay::Impl::text(std::string_view text, int x, int y, Rgba color) {
  // Example: y = 10 and an ascent of 12 give a baseline of 22; a glyph with top 11 then starts at
  // row 11.
  const int baseline = y + sizes.at(atlasPixels)->font().ascent();
  for (std::size_t i = 0; i < text.size();) {
    const AtlasGlyph& g = atlas->glyph(nextCodePoint(text, i));
    // Glyphs with no picture, such as spaces, add no quad but still move the pen.
    if (g.width > 0) {
      const float x0 = float(x + g.left), y0 = float(baseline - g.top);
      const float x1 = x0 + float(g.width), y1 = y0 + float(g.height);
      const Vertex a{x0, y0, g.u0, g.v0, color}, b{x1, y0, g.u1, g.v0, color},
          c{x1, y1, g.u1, g.v1, color}, d{x0, y1, g.u0, g.v1, color};
      vertices.insert(vertices.end(), {a, b, c, a, c, d});
    }
    x += g.advance;
  }
}

// The HUD (the game's last line, once it has printed one, then the host's line) and the help,
// laid out for the window and turned into quads.
void Overlay::Impl::layOut(const View& view, int width, int height) {
  const HudLine hudLines[] = {{view.printed, TextRole::Printed}, {view.status, TextRole::Status}};
  const std::span<const HudLine> hud = view.hud ? hudLines : std::span<const HudLine>{};
  const std::span<const KeyGroup> help = view.help ? keyHelp() : std::span<const KeyGroup>{};
  const OverlayLayout layout = layouts.layOut(
      hud, help, [this](int pixels) -> TextMeasure& { return measureAt(pixels); }, width, height,
      textScale);
  // Nothing to draw, so no atlas is made for this size.
  if (layout.panels.empty()) return;
  // Glyphs are kept for one size only: a window resized back and forth keeps one texture.
  if (layout.pixelSize != atlasPixels || !atlas) {
    // The old atlas is freed before the new one is made, so only one glyph texture exists at a
    // time.
    atlas.reset();
    atlasPixels = layout.pixelSize;
    atlas = std::make_unique<GlyphAtlas>(measureAt(atlasPixels).font());
  }
  // Panels are added before texts, so the text is drawn over them within the same draw call.
  for (const Box& panel : layout.panels) rectangle(panel, kPanel);
  for (const PlacedText& placed : layout.texts)
    text(placed.text, placed.x, placed.y, colorOf(placed.role));
}

Overlay::Overlay() : impl_(std::make_unique<Impl>()) {}
Overlay::~Overlay() = default;

void Overlay::setTextScale(float scale) {
  // Zero and negative scales are ignored and the previous scale stays.
  if (scale > 0) impl_->textScale = scale;
}

void Overlay::draw(const View& view, int width, int height) {
  if (!view.overlay || (!view.hud && !view.help) || width <= 0 || height <= 0) return;
  Impl& o = *impl_;
  if (!o.ready()) return;
  o.vertices.clear();
  o.layOut(view, width, height);
  // With nothing laid out, no GL state is touched.
  if (o.vertices.empty()) return;

  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  // The picture's alpha stays as the scene left it.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  glUseProgram(o.program);
  glUniform2f(o.screenUniform, float(width), float(height));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, o.atlas->texture());
  glBindVertexArray(o.vao);
  glBindBuffer(GL_ARRAY_BUFFER, o.vbo);
  // The buffer is refilled every frame with the new vertices.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(o.vertices.size() * sizeof(Vertex)), o.vertices.data(),
               GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(o.vertices.size()));
  glBindVertexArray(0);
  glUseProgram(0);
  // Leaves blending off and depth testing on, whatever they were before the draw.
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
}
