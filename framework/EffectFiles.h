// The files an effect's GLSL text was embedded from, registered by sources
// the build generates into each plug-in: so that a compiler's message names
// the author's file, and so that a development build can read the file
// itself on every instantiation instead of the text embedded when it was
// built. A released plug-in registers no reader and reads no file.
#pragma once

#include <optional>
#include <string>

namespace fx {

struct EffectFile {
    const char* text = nullptr; // the embedded text
    const char* name = nullptr; // the file's name, "kaleido.glsl"
    // Development builds only: the file's text as it is now, or nothing
    // when it cannot be read. Null in released plug-ins.
    std::optional<std::string> (*readNow)() = nullptr;
};

// Registers a file while the library loads; the texts stay alive for good.
class EffectFileRegistration {
public:
    explicit EffectFileRegistration(const EffectFile& file);
};

// The registered file whose embedded text is `text`, or null.
const EffectFile* FindEffectFile(const std::string& text);

} // namespace fx
