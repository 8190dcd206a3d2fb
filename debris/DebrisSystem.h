// The debris of one effect instance: up to 96 pieces of the effect's own
// picture, whose whole state lives on the GPU in two sides of four 96 x 1
// float targets and an atlas of their pictures. The CPU decides whether the
// debris runs, prepares the GL resources, feeds the passes and swaps sides;
// it never reads the state back.
#pragma once

#include "debris/DebrisDrawing.h"
#include "debris/MaterialPreset.h"
#include "ffgl/ScreenQuad.h"
#include "ffgl/Shader.h"
#include "targets/HostDrawState.h"
#include "targets/RenderTarget.h"
#include "targets/SizeRules.h"
#include "targets/TargetPool.h"
#include "targets/Viewport.h"

#include <cstdint>
#include <string>

namespace fx::debris {

constexpr int kStateTargets = 4;
constexpr int kAtlasWidth = 384;
constexpr int kAtlasHeight = 256;

// The debris programs' texts: fragment stages, and the vertex stages of the
// passes that do not draw the screen quad.
struct DebrisSources {
    std::string simulation;
    std::string atlas;
    std::string piecesVertex;
    std::string pieces;
    std::string shadowsVertex;
    std::string shadows;
    std::string clear; // with the pieces' vertex stage
    std::string plain;
    std::string bandVertex; // a band of the output's rows
    std::string composite;  // with the pieces' vertex stage, and with the band's
    static DebrisSources Embedded();
};

// What a debris frame takes from the frame around it.
struct DebrisFrameInputs {
    GLuint physics = 0; // the newest body physics field
    GLuint field = 0;   // the mask field
    GLuint motion = 0;  // the motion field, or the mask field when there is no motion analysis
    bool useMotion = false;
    float dt = 1.0f / 60.0f; // this frame's step
    float inertia = 1.0f;
    DebrisParams params;
    int autoMaterial = 0;
    Viewport host; // the draw pass writes the final picture over it
};

class DebrisSystem {
public:
    DebrisSystem() : sources_(DebrisSources::Embedded()) {}
    ~DebrisSystem() = default; // no GL here: Release runs in the clean-up
    DebrisSystem(const DebrisSystem&) = delete;
    DebrisSystem& operator=(const DebrisSystem&) = delete;

    // Before the main pass, at the render size and the host viewport's size:
    // builds the programs on first need, acquires the colour target, makes
    // the state and atlas targets once and the layers for the output's size,
    // for the material `row` (its shape model's piece program, glow layers
    // when its pieces glow). False leaves the frame to render the normal way.
    bool Prepare(Size render, Size output, const MaterialPreset& row);
    // The main pass draws into it when Prepare succeeded.
    const RenderTarget* ColourTarget() const { return colour_.Target(); }
    // After the main pass: the four simulation stages and the atlas into the
    // other side, the side swap, then the final picture into the framebuffer
    // that is bound, over the host viewport, with the host's settings of
    // `hostState`: band by band the pieces into the layers and the composite
    // of the effect output with them.
    void RunFrame(const ffglex::FFGLScreenQuad& quad, const DebrisFrameInputs& in, HostDrawState& hostState);
    // GL clean-up: programs, targets and the pooled colour target go; the
    // side, clock and frame count stay.
    void Release();

    // Another program text, for an effect that brings its own; the programs
    // are rebuilt on next need.
    void SetSources(DebrisSources sources);

    int Side() const { return side_; }
    Size RecordedSize() const { return recorded_; }
    float Clock() const { return clock_; }
    uint32_t FrameCount() const { return frameCount_; }
    bool Disabled() const { return disabled_; }
    bool ProgramsReady() const;
    float Aspect() const;
    const RenderTarget& State(int side, int k) const { return state_[side & 1][k & 3]; }
    const RenderTarget& Atlas(int side) const { return atlas_[side & 1]; }
    const DebrisLayers& Layers() const { return layers_; }

private:
    bool BuildPrograms();
    bool BuildPiecesProgram(int shape);
    // The composite with `vertex`, without and with the glow layers.
    bool BuildComposites(ffglex::FFGLShader (&composites)[2], const std::string& vertex);
    void Disable();
    void ReleasePrograms();
    bool CreateTargets();
    void ReleaseTargets();

    DebrisSources sources_;
    ffglex::FFGLShader simulation_;
    ffglex::FFGLShader atlasProgram_;
    ffglex::FFGLShader pieces_[kShapeModels]; // one per shape model, each built on first need
    ffglex::FFGLShader shadows_;
    ffglex::FFGLShader clear_;
    ffglex::FFGLShader plain_;
    // Without and with the glow layers.
    ffglex::FFGLShader compositeOverPieces_[2];
    ffglex::FFGLShader compositeOverBand_[2];
    GLuint piecesVertexArray_ = 0;
    PoolSlot colour_;
    RenderTarget state_[2][kStateTargets];
    RenderTarget atlas_[2];
    DebrisLayers layers_;

    int side_ = 0;
    Size recorded_;
    float clock_ = 0.0f;
    uint32_t frameCount_ = 0;
    bool disabled_ = false;
};

} // namespace fx::debris
