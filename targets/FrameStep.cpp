#include "targets/FrameStep.h"

#include <algorithm>

namespace fx {

void FrameStep::Update(double hostTime)
{
    // "Not later" includes a host time that is NaN.
    if (previous_ < 0.0 || !(hostTime > previous_))
        dt_ = kDefault;
    else
        dt_ = std::clamp(static_cast<float>(hostTime - previous_), kMin, kMax);
    previous_ = hostTime;
}

} // namespace fx
