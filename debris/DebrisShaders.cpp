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

std::string DebrisShapesProgramText(const char* body, const char* defines)
{
    return DebrisProgramText((std::string(glsl::debris_shapes) + body).c_str(), defines);
}

} // namespace fx::debris
