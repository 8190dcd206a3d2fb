// One framebuffer that writes up to four existing render targets of one size
// at once (colour attachments 0, 1, ... in the order given), for a pass whose
// results come from a single evaluation. It owns only the framebuffer; the
// targets keep their textures and their own framebuffers.
#pragma once

#include "targets/RenderTarget.h"

#include <initializer_list>

namespace fx {

class MultiTargetFramebuffer {
public:
    static constexpr int kMaxTargets = 4;

    MultiTargetFramebuffer() = default;
    ~MultiTargetFramebuffer() = default; // no GL here: Release runs in the clean-up
    MultiTargetFramebuffer(const MultiTargetFramebuffer&) = delete;
    MultiTargetFramebuffer& operator=(const MultiTargetFramebuffer&) = delete;

    // Fails, leaving nothing behind, when there are none or more than
    // kMaxTargets targets, they differ in size, one of them does not exist
    // or the framebuffer is not complete.
    bool Initialise(std::initializer_list<const RenderTarget*> targets);
    void Release();

    bool Exists() const { return framebuffer_ != 0; }
    GLuint Framebuffer() const { return framebuffer_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Targets() const { return targets_; }

private:
    GLuint framebuffer_ = 0;
    int width_ = 0;
    int height_ = 0;
    int targets_ = 0;
};

} // namespace fx
