// The size rules of a frame as plain functions: field set, render scale and
// render size, pre-pass size. Sizes round half away from zero.
#pragma once

#include <cstdint>

namespace fx {

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size& other) const { return width == other.width && height == other.height; }
    bool operator!=(const Size& other) const { return !(*this == other); }
    bool Empty() const { return width <= 0 || height <= 0; }
};

constexpr int kFieldWidth = 480;
// The tallest field at the viewport's aspect: a strip nine times taller than wide.
constexpr int kMaxFieldHeight = 9 * kFieldWidth;

// 480 x fieldH at the plug-in viewport's aspect, fieldH at least 16. A
// narrower strip than kMaxFieldHeight allows (a viewport 1 pixel wide, or 0
// wide after a resize, would ask for a field taller than any texture) gets as
// many rows as its picture, a square field at least, kMaxFieldHeight at most.
Size FieldSize(int64_t viewportWidth, int64_t viewportHeight);

// Render_Scale option value (rounded to an index; NaN counts as Auto) and
// host viewport size -> scale factor.
float RenderScale(float renderScaleOption, int64_t width, int64_t height);

// max(16, round(w * s)) x max(16, round(h * s)), products in single precision.
Size RenderSize(int64_t width, int64_t height, float scale);
// round(h * s) before the minimum: the pre-pass rule looks at it.
int64_t RawRenderHeight(int64_t height, float scale);

// Scales a size whose pixel count exceeds the budget down to it, truncating,
// each side at least `minimum`.
Size FitToBudget(Size size, double budget, int minimum);

struct PreConfig {
    float scale = 0.5f;
    double pixelBudget = 1036800.0;
    Size fixed; // replaces the computed size when not empty
};

// The pre target's size for a render size: at least 720 rows (or the whole
// render height when smaller), at most the pixel budget.
Size PreSize(Size render, int64_t rawRenderHeight, const PreConfig& config);

// The frame history's and the state pair's size: the host viewport times the
// configured scale, each side at least 8, at most 2 073 600 pixels (one
// 1920 x 1080 frame) whatever the output.
constexpr double kMemoryPixelBudget = 2073600.0;
Size MemorySize(int64_t width, int64_t height, float scale);

// Rounds half away from zero, saturating at the int range.
int64_t RoundHalfAway(double value);

} // namespace fx
