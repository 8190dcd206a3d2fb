// One framebuffer that writes two existing render targets of one size at
// once (colour attachments 0 and 1), for a pass whose two results come from
// a single evaluation. It owns only the framebuffer; the targets keep their
// textures and their own framebuffers.
#pragma once

#include "targets/RenderTarget.h"

namespace fx {

class TwoTargetFramebuffer {
public:
    TwoTargetFramebuffer() = default;
    ~TwoTargetFramebuffer() = default; // no GL here: Release runs in the clean-up
    TwoTargetFramebuffer(const TwoTargetFramebuffer&) = delete;
    TwoTargetFramebuffer& operator=(const TwoTargetFramebuffer&) = delete;

    // Fails, leaving nothing behind, when the targets differ in size, one of
    // them does not exist or the framebuffer is not complete.
    bool Initialise(const RenderTarget& first, const RenderTarget& second);
    void Release();

    bool Exists() const { return framebuffer_ != 0; }
    GLuint Framebuffer() const { return framebuffer_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    GLuint framebuffer_ = 0;
    int width_ = 0;
    int height_ = 0;
};

} // namespace fx
