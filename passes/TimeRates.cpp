#include "passes/TimeRates.h"

#include <algorithm>
#include <cmath>

namespace fx::passes {
namespace {

// base^(60 dt) in double precision. A base below 0 (or NaN) counts as 0, which
// keeps the power defined.
double PerFrame(double base, float dt)
{
    if (!(base > 0.0))
        return 0.0;
    return std::pow(base, 60.0 * static_cast<double>(dt));
}

} // namespace

float StabiliserAmin(float edgeSmooth, float dt)
{
    return static_cast<float>(1.0 - PerFrame(0.9 * static_cast<double>(edgeSmooth), dt));
}

float FieldAmin(float edgeSmooth, float dt)
{
    return edgeSmooth > 0.001f ? StabiliserAmin(edgeSmooth, dt) : 1.0f;
}

float TrailDecay(float motionDecay, float dt)
{
    const double share = std::clamp(static_cast<double>(motionDecay), 0.0, 0.999);
    return static_cast<float>(PerFrame(share, dt));
}

} // namespace fx::passes
