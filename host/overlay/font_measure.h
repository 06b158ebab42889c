// The overlay font's measures for the layout: each character's advance asked of the font once.
#pragma once

#include <array>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "overlay_font.h"
#include "overlay_layout.h"

class FontMeasure final : public TextMeasure {
 public:
  explicit FontMeasure(std::unique_ptr<OverlayFont> font) : font_(std::move(font)) {}
  int width(std::string_view utf8) override;
  int lineHeight() override { return font_->lineHeight(); }
  OverlayFont& font() { return *font_; }

 private:
  int advance(char32_t c);

  std::unique_ptr<OverlayFont> font_;
  // ASCII, which most texts are, in a table; -1 not yet asked.
  std::array<int, 128> ascii_ = filled();
  std::unordered_map<char32_t, int> others_;

  static std::array<int, 128> filled() {
    std::array<int, 128> a{};
    a.fill(-1);
    return a;
  }
};
