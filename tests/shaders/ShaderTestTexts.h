#pragma once
// Texts the shader tests share: the effect's GLSL source as it lies in the
// tree, and small effects written for the tests.

#include <fstream>
#include <sstream>
#include <string>

namespace fxtest {

inline std::string ReadTextFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

inline std::string EffectSource()
{
    return ReadTextFile(FX_SOURCE_DIR "/effect/vexlorimar.glsl");
}

// The least an effect can be: one use of i_uv and one guarded built-in.
inline const char kTinyEffect[] = "void main() { fragColor = vec4( pow( i_uv.x, 2.0 ) ); }";

} // namespace fxtest
