// The debris programs' stages as GL gets them: the version line, optional
// defines, the prelude every debris program shares (hash, colour helpers,
// where a piece lands on screen), then the program's own text.
#pragma once

#include <string>

namespace fx::debris {

std::string DebrisProgramText(const char* body, const char* defines = "");
// The same with the shape models (and the layers they fill) ahead of the
// program's own text.
std::string DebrisShapesProgramText(const char* body, const char* defines = "");
// A program text with a define line added after its version line.
std::string WithDefine(const std::string& text, const std::string& define);
// The piece vertex stage of the pass that draws the pieces: it hands each
// piece's values to the pixel stage, which the other passes over the same
// rectangles do without.
std::string WithPieceValues(const std::string& piecesVertex);

} // namespace fx::debris
