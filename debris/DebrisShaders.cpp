#include "debris/DebrisShaders.h"

#include "FrameworkShaders.h"

namespace fx::debris {

std::string DebrisProgramText(const char* body, const char* defines)
{
    std::string text = "#version 410 core\n";
    text += defines;
    text += glsl::debris_common;
    text += body;
    return text;
}

} // namespace fx::debris
