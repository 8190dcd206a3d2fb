/*
 * Renders a frame into a half-float framebuffer and fails the check if the result cannot be used.
 * FloatOutput makes the target, RenderValidFrame draws into it and reads it back, and
 * NonFinitePixels judges the numbers. The last two functions classify and name parameters for
 * other checks.
 */
#include "tools/fxhost/validate/FrameChecks.h"

#include "tools/fxhost/parameters/ParameterKinds.h"

#include <cmath>

namespace fx::fxhost {

std::size_t NonFinitePixels(const std::vector<float>& rgba)
{
    std::size_t count = 0;
    // Counts a pixel once however many of its channels are bad. The bound pixel + 3 leaves out an
    // incomplete last pixel and copes with an empty vector.
    for (std::size_t pixel = 0; pixel + 3 < rgba.size(); pixel += 4)
        if (!std::isfinite(rgba[pixel]) || !std::isfinite(rgba[pixel + 1]) || !std::isfinite(rgba[pixel + 2]) ||
            !std::isfinite(rgba[pixel + 3]))
            ++count;
    return count;
}

host::GlFramebuffer FloatOutput(CheckHost& host, FrameSize size)
{
    host.Context();
    return host::GlFramebuffer::Create(size.width, size.height, GL_RGBA16F);
}

void RenderValidFrame(CheckHost& host, FFInstanceID instance, const host::GlFramebuffer& output, int frame,
    double seconds)
{
    const FrameSize size{output.Width(), output.Height()};
    const std::vector<host::GlTexture> inputs = host.InputTextures(size, frame);
    output.Clear(0, 0, 0, 0);
    host.Process(instance, output.Fbo(), ViewportOf(size), inputs, seconds);
    host.ExpectNoGlError(RequestText(FF_PROCESS_OPENGL));
    const std::vector<float> pixels = output.ReadRgbaFloat();
    if (const std::size_t bad = NonFinitePixels(pixels); bad > 0)
        host.Fail(RequestText(FF_PROCESS_OPENGL), std::to_string(bad) + " of " + std::to_string(pixels.size() / 4) +
            " pixels hold NaN or infinity");
}

bool TakesNumber(const ParameterDescription& parameter)
{
    return !HoldsText(parameter.type) && parameter.type != kTypeBuffer && parameter.type != FF_TYPE_EVENT;
}

std::string ParameterLabel(const ParameterDescription& parameter)
{
    // A name of blanks only is treated like a missing one, leaving just the index.
    const bool named = parameter.name && parameter.name->find_first_not_of(" \t") != std::string::npos;
    return "parameter " + std::to_string(parameter.index) + (named ? " (" + *parameter.name + ")" : "");
}

} // namespace fx::fxhost
