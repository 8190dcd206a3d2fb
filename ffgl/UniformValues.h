// The values last set on one GL program's uniforms, by location. A program
// keeps its uniforms' values from one use to the next, so a value set again
// unchanged need not reach GL. The record belongs to the program (the program
// cache keeps it with the program), not to one holder: instances in one
// context share programs and each sets its own values on them.
#pragma once

#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <unordered_map>

namespace ffglex {

enum class UniformKind : std::uint8_t { Float1, Float2, Float4, Int1 };

class UniformValues {
public:
    // The value as its bits, so that every value that differs in any bit
    // (a negative zero, a NaN) counts as a change.
    using Bits = std::array<std::uint32_t, 4>;

    // Whether the uniform at `location` holds something else than `bits` of
    // `kind`; records them as its value when it does.
    bool Change(GLint location, UniformKind kind, const Bits& bits);

private:
    struct Value {
        UniformKind kind;
        Bits bits;
    };
    std::unordered_map<GLint, Value> values_;
};

} // namespace ffglex
