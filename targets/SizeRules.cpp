/*
 * Turns viewport and render sizes into target sizes by plain arithmetic, without GL or stored
 * state. Products are rounded by RoundHalfAway, raised to a minimum side and brought into int
 * range by ClampToInt. PreSize and MemorySize then pass the result through FitToBudget, which has
 * the last word on the pixel count.
 */
#include "targets/SizeRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fx {

// 2.5 gives 3 and -2.5 gives -3. NaN is taken out first because clamp would let it through, and
// the clamp comes before the cast because converting a double beyond the integer's range is
// undefined.
int64_t RoundHalfAway(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double kLimit = static_cast<double>(std::numeric_limits<int32_t>::max());
    return static_cast<int64_t>(std::round(std::clamp(value, -kLimit, kLimit)));
}

namespace {
int ClampToInt(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
}
} // namespace

Size FieldSize(int64_t viewportWidth, int64_t viewportHeight)
{
    const double w = static_cast<double>(std::max<int64_t>(1, viewportWidth));
    const double h = static_cast<double>(std::max<int64_t>(1, viewportHeight));
    // A 1920 x 1080 viewport gives 1080 * 480 / 1920 = 270 rows.
    const int64_t atAspect = std::max<int64_t>(16, RoundHalfAway(h * static_cast<double>(kFieldWidth) / w));
    if (atAspect <= kMaxFieldHeight)
        return { kFieldWidth, ClampToInt(atAspect) };
    // A viewport 1 wide and 1080 high would ask for 518400 rows and gets 1080 instead.
    const int64_t rowsWorthHaving = std::max<int64_t>(kFieldWidth, std::max<int64_t>(1, viewportHeight));
    return { kFieldWidth, ClampToInt(std::min<int64_t>(rowsWorthHaving, kMaxFieldHeight)) };
}

float RenderScale(float renderScaleOption, int64_t width, int64_t height)
{
    switch (RoundHalfAway(renderScaleOption)) {
    case 1:
        return 1.0f;
    case 2:
        return 0.75f;
    case 3:
        return 0.5f;
    default:
        break;
    }
    const double pixels = static_cast<double>(width) * static_cast<double>(height);
    if (!(pixels > 1.0))
        return 1.0f;
    // 7680 x 4320 gives 0.5. 4096 x 2160 gives about 0.97, which is not below 0.92, so it stays at
    // full size.
    const double s = std::sqrt(8294400.0 / pixels); // the pixel count of 3840 x 2160
    return s < 0.92 ? static_cast<float>(s) : 1.0f;
}

int64_t RawRenderHeight(int64_t height, float scale)
{
    return RoundHalfAway(static_cast<double>(static_cast<float>(height) * scale));
}

Size RenderSize(int64_t width, int64_t height, float scale)
{
    const int64_t w = RoundHalfAway(static_cast<double>(static_cast<float>(width) * scale));
    const int64_t h = RawRenderHeight(height, scale);
    return { ClampToInt(std::max<int64_t>(16, w)), ClampToInt(std::max<int64_t>(16, h)) };
}

Size FitToBudget(Size size, double budget, int minimum)
{
    const double pixels = static_cast<double>(size.width) * static_cast<double>(size.height);
    // Written as negations so that a NaN budget, like one of zero or less, leaves the size alone.
    if (!(pixels > budget) || !(budget > 0.0))
        return size;
    // 1920 x 1080 against a budget of 1036800 is twice too many pixels: the factor 0.7071 gives
    // 1357 x 763. Truncation keeps the product within the budget unless `minimum` raises a side.
    const double factor = 1.0 / std::sqrt(pixels / budget);
    const int w = static_cast<int>(static_cast<double>(size.width) * factor);
    const int h = static_cast<int>(static_cast<double>(size.height) * factor);
    return { std::max(minimum, w), std::max(minimum, h) };
}

Size PreSize(Size render, int64_t rawRenderHeight, const PreConfig& config)
{
    if (!config.fixed.Empty())
        return config.fixed;
    const float h = static_cast<float>(render.height);
    float p = config.scale;
    // A 1920 x 1080 render at scale 0.5 would have 540 rows, so the scale rises to 2/3 and gives
    // 1280 x 720. At 720 raw rows or fewer a scale below 1 becomes 1.
    if (rawRenderHeight > 720) {
        if (h * p < 720.0f)
            p = 720.0f / h;
    } else if (h * p < h) {
        p = 1.0f;
    }
    Size pre{ ClampToInt(std::max<int64_t>(8, RoundHalfAway(static_cast<double>(p * static_cast<float>(render.width))))),
              ClampToInt(std::max<int64_t>(8, RoundHalfAway(static_cast<double>(h * p)))) };
    // The floor of 4096 matters for a budget of zero or less, which FitToBudget would take as no
    // limit. The budget comes after the 720 row rule and can push the rows below it.
    return FitToBudget(pre, std::max(4096.0, config.pixelBudget), 8);
}

Size MemorySize(int64_t width, int64_t height, float scale)
{
    const double s = static_cast<double>(scale);
    const int64_t w = std::max<int64_t>(8, RoundHalfAway(static_cast<double>(width) * s));
    const int64_t h = std::max<int64_t>(8, RoundHalfAway(static_cast<double>(height) * s));
    // 3840 x 2160 at scale 1 is four times the budget and comes out as 1920 x 1080.
    return FitToBudget({ ClampToInt(w), ClampToInt(h) }, kMemoryPixelBudget, 8);
}

} // namespace fx
