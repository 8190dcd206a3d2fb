/*
 * Compares each new uniform value with the recorded one and replaces it on any difference.
 */
#include "ffgl/UniformValues.h"

namespace ffglex {

bool UniformValues::Change(GLint location, UniformKind kind, const Bits& bits)
{
    auto [held, inserted] = values_.try_emplace(location, Value{ kind, bits });
    // A location's first value counts as a change.
    if (inserted)
        return true;
    if (held->second.kind == kind && held->second.bits == bits)
        return false;
    held->second = Value{ kind, bits };
    return true;
}

} // namespace ffglex
