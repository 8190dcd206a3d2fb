// A GL compiler's message in the author's terms: the parts of a text that a
// #line directive numbers on their own are named, with their own lines.
//
// Part n > 0 starts with "#line n*100000+1 n": a compiler that reports the
// source-string number (glslang, NVIDIA, AMD, Mesa's parser) and one that
// reports only the line (Mesa's later stages say string 0) are both read
// right, since the line alone tells the part. Part 0 is the text before the
// first directive, numbered as the whole text.
#pragma once

#include <string>
#include <vector>

namespace ffglex {

constexpr long kLinesPerSourcePart = 100000;

// The directive that starts part `part` (> 0), with its line break.
std::string SourcePartDirective(int part);

// Every line of `log` that starts with a location "S:L" (Mesa's "1:22(5):",
// glslang's "ERROR: 1:22:", after its "ERROR: " or "WARNING: ") or "S(L)"
// (NVIDIA's "1(22) : error") whose string S has a name in `names` gets the
// name in place of S: "kaleido.glsl:22(5): error ...". Anything else is left
// as it is.
std::string NameSourceStrings(const std::string& log, const std::vector<std::string>& names);

} // namespace ffglex
