/*
 * Puts the debris programs' GLSL together by joining the embedded parts, with shared text ahead of
 * whatever uses it.
 */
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

std::string WithDefine(const std::string& text, const std::string& define)
{
    const size_t lineEnd = text.find('\n');
    if (lineEnd == std::string::npos)
        return text + "\n#define " + define + "\n";
    // GLSL lets nothing but comments and space come before the version line, so the define becomes
    // line two, and a later call's define lands above an earlier one's.
    return text.substr(0, lineEnd + 1) + "#define " + define + "\n" + text.substr(lineEnd + 1);
}

std::string WithPieceValues(const std::string& piecesVertex)
{
    return WithDefine(piecesVertex, "FX_DEBRIS_PIECE_VALUES 1");
}

} // namespace fx::debris
