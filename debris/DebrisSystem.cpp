/*
 * Runs the debris for one frame: simulates the pieces, refreshes their atlas and draws them over
 * the host's picture. Prepare has to succeed first, as it makes the programs and targets that
 * RunFrame uses. State and atlas exist on two sides: RunFrame reads the current one, writes the
 * other, then swaps them. A program that fails to build switches the whole system off until
 * Release, while a target that could not be made is tried again at the next Prepare.
 */
#include "debris/DebrisSystem.h"

#include "FrameworkShaders.h"
#include "debris/DebrisDrawing.h"
#include "debris/DebrisShaders.h"
#include "debris/DebrisSimulation.h"

#include <cmath>

namespace fx::debris {

DebrisSources DebrisSources::Embedded()
{
    // Filled by position, so the order here must follow the members of DebrisSources: two texts
    // swapped would still build as C++.
    return { DebrisProgramText(glsl::debris_sim_fs), DebrisProgramText(glsl::debris_atlas_fs),
             DebrisShapesProgramText(glsl::debris_piece_vs), DebrisShapesProgramText(glsl::debris_piece_fs),
             DebrisProgramText(glsl::debris_shadow_vs), DebrisShapesProgramText(glsl::debris_shadow_fs),
             DebrisProgramText(glsl::debris_clear_fs), DebrisShapesProgramText(glsl::debris_plain_fs),
             DebrisProgramText(glsl::debris_band_vs), DebrisShapesProgramText(glsl::debris_composite_fs) };
}

void DebrisSystem::SetSources(DebrisSources sources)
{
    sources_ = std::move(sources);
}

// The piece programs are left out, because they are built per shape; Prepare asks
// BuildPiecesProgram for the one it needs.
bool DebrisSystem::ProgramsReady() const
{
    return simulation_.IsReady() && atlasProgram_.IsReady() && shadows_.IsReady() && clear_.IsReady() &&
        plain_.IsReady() && compositeOverPieces_[0].IsReady() && compositeOverPieces_[1].IsReady() &&
        compositeOverBand_[0].IsReady() && compositeOverBand_[1].IsReady() && piecesVertexArray_ != 0;
}

float DebrisSystem::Aspect() const
{
    if (recorded_.height < 1)
        return 1.7778f;
    return static_cast<float>(recorded_.width) / static_cast<float>(recorded_.height);
}

bool DebrisSystem::BuildPrograms()
{
    // The core profile refuses to draw without a vertex array bound, even when a program reads no
    // attributes.
    if (piecesVertexArray_ == 0)
        glGenVertexArrays(1, &piecesVertexArray_);
    const bool built = piecesVertexArray_ != 0 && simulation_.Compile(glsl::passthrough_vs, sources_.simulation) &&
        atlasProgram_.Compile(glsl::passthrough_vs, sources_.atlas) &&
        shadows_.Compile(sources_.shadowsVertex, sources_.shadows) &&
        clear_.Compile(sources_.piecesVertex, sources_.clear) && plain_.Compile(glsl::passthrough_vs, sources_.plain) &&
        BuildComposites(compositeOverPieces_, sources_.piecesVertex) &&
        BuildComposites(compositeOverBand_, sources_.bandVertex);
    if (!built)
        Disable();
    return built;
}

bool DebrisSystem::BuildComposites(ffglex::FFGLShader (&composites)[2], const std::string& vertex)
{
    // Index 0 is without glows and 1 with them; RunFrame picks by the same number.
    return composites[0].Compile(vertex, WithDefine(sources_.composite, "FX_DEBRIS_GLOWING 0")) &&
        composites[1].Compile(vertex, WithDefine(sources_.composite, "FX_DEBRIS_GLOWING 1"));
}

// One failure switches them all off until the clean-up.
void DebrisSystem::Disable()
{
    ReleasePrograms();
    disabled_ = true;
}

bool DebrisSystem::BuildPiecesProgram(int shape)
{
    // Compiled at a shape's first use and kept, so going back to an earlier material costs no
    // compile. A failure here takes the other programs down too.
    ffglex::FFGLShader& program = pieces_[shape];
    if (program.IsReady())
        return true;
    if (program.Compile(WithPieceValues(sources_.piecesVertex),
            WithDefine(sources_.pieces, "FX_DEBRIS_SHAPE " + std::to_string(shape))))
        return true;
    Disable();
    return false;
}

void DebrisSystem::ReleasePrograms()
{
    simulation_.FreeGLResources();
    atlasProgram_.FreeGLResources();
    for (ffglex::FFGLShader& program : pieces_)
        program.FreeGLResources();
    shadows_.FreeGLResources();
    clear_.FreeGLResources();
    plain_.FreeGLResources();
    for (ffglex::FFGLShader& program : compositeOverPieces_)
        program.FreeGLResources();
    for (ffglex::FFGLShader& program : compositeOverBand_)
        program.FreeGLResources();
    if (piecesVertexArray_ != 0)
        glDeleteVertexArrays(1, &piecesVertexArray_);
    piecesVertexArray_ = 0;
}

bool DebrisSystem::CreateTargets()
{
    for (int side = 0; side < 2; ++side) {
        for (RenderTarget& state : state_[side]) {
            if (!state.Initialise(kPieceCount, 1, GL_RGBA32F))
                return false;
        }
        if (!atlas_[side].Initialise(kAtlasWidth, kAtlasHeight, GL_RGBA8))
            return false;
    }
    // All pieces start dead, every tile empty.
    for (int side = 0; side < 2; ++side) {
        // Both sides are cleared, as side_ may stand at either when the targets are made again
        // after a Release.
        for (const RenderTarget& state : state_[side])
            state.Clear();
        atlas_[side].Clear();
    }
    return true;
}

void DebrisSystem::ReleaseTargets()
{
    for (int side = 0; side < 2; ++side) {
        for (RenderTarget& state : state_[side])
            state.Release();
        atlas_[side].Release();
    }
    layers_.Release();
}

// `row` should be the one RunFrame will select from its own inputs: if that one has a shape not
// built yet, DrawDebris draws nothing, though the simulation still moves on.
bool DebrisSystem::Prepare(Size render, Size output, const MaterialPreset& row)
{
    if (!ProgramsReady()) {
        if (disabled_ || !BuildPrograms())
            return false;
    }
    if (!BuildPiecesProgram(ShapeModel(row)))
        return false;
    if (!colour_.Acquire(render.width, render.height))
        return false;
    if (!layers_.Ensure(output, PiecesGlow(row)))
        return false;
    if (recorded_ == render && state_[0][0].Exists())
        return true;
    if (!state_[0][0].Exists() && !CreateTargets()) {
        // A half-made set would pass the existence test above from now on
        // with passes reading missing targets: drop it and try again later.
        ReleaseTargets();
        return false;
    }
    // A new render size keeps every piece and tile; only the aspect follows.
    recorded_ = render;
    return true;
}

void DebrisSystem::RunFrame(const ffglex::FFGLScreenQuad& quad, const DebrisFrameInputs& in, HostDrawState& hostState)
{
    const RenderTarget* colour = colour_.Target();
    if (!colour || !ProgramsReady())
        return;
    const float aspect = Aspect();
    // Wraps at 4096 to keep the steps fine: just below it a float still resolves 1/4096, whereas
    // an ever growing clock would in time lose small dt values. 4095.75 + 0.5 becomes 0.25.
    clock_ = std::fmod(clock_ + in.dt, 4096.0f);
    // Raised before DebrisSeed reads it; a count of 1 gives 1 * 0.61803 + 1 = 1.61803.
    frameCount_ += 1u;
    const MaterialPreset& row = kMaterialPresets[SelectMaterialRow(in.params.material, in.autoMaterial)];

    // Reading and writing one texture in the same pass is undefined in GL, hence the other side as
    // target.
    const int next = 1 - side_;
    SimulationInputs sim;
    sim.colour = colour->Texture();
    sim.s0 = state_[side_][0].Texture();
    sim.s1 = state_[side_][1].Texture();
    sim.s2 = state_[side_][2].Texture();
    sim.s3 = state_[side_][3].Texture();
    sim.physics = in.physics;
    sim.field = in.field;
    sim.motion = in.motion;
    sim.useMotion = in.useMotion;
    sim.dt = in.dt;
    sim.amount = in.params.amount;
    sim.inertia = in.inertia;
    sim.seed = DebrisSeed(frameCount_);
    sim.aspect = aspect;
    // Every stage reads the same current side, so all four compute the same
    // new state and each keeps its own four values.
    const PassProgram simulation{ simulation_, quad };
    {
        const std::array<TextureInput, 8> textures = SimulationTextures(sim);
        const ScopedTextureInputs shared(textures);
        for (int stage = 0; stage < kStateTargets; ++stage)
            DrawSimulationStage(simulation, state_[next][stage], sim, row, in.params.collide, in.params.ground, stage);
    }

    const PieceState written{ state_[next][0].Texture(), state_[next][1].Texture(), state_[next][2].Texture(),
                              state_[next][3].Texture() };
    // Comes after the four stages, because the pass reads the state just written, while the tiles
    // it carries over come from the old side.
    DrawAtlas(PassProgram{ atlasProgram_, quad }, atlas_[next], colour->Texture(), atlas_[side_].Texture(), written,
              aspect);
    // From here side_ names the newest state and atlas; swapped earlier, the atlas pass would read
    // the texture it draws into.
    side_ = next;

    // The composites and DrawEffectOutput draw through the current viewport, which must be the
    // host's by then.
    SetViewport(in.host);
    const bool glowing = PiecesGlow(row);
    DrawInputs draw;
    draw.colour = colour;
    draw.atlas = atlas_[side_].Texture();
    draw.state = written;
    draw.viewport = in.host;
    draw.lastDt = in.dt;
    draw.aspect = aspect;
    draw.ptime = clock_;
    draw.glowing = glowing;
    const int withGlows = glowing ? 1 : 0;
    const DebrisDrawPrograms programs{ { clear_, piecesVertexArray_ }, { pieces_[ShapeModel(row)], piecesVertexArray_ },
        { shadows_, piecesVertexArray_ }, { plain_, quad }, { compositeOverPieces_[withGlows], piecesVertexArray_ },
        { compositeOverBand_[withGlows], piecesVertexArray_ } };
    DrawDebris(programs, layers_, draw, row, hostState);
}

void DebrisSystem::Release()
{
    ReleasePrograms();
    ReleaseTargets();
    colour_.Release();
    recorded_ = Size{};
    // Gives the programs another try at the next Prepare. Clock, frame count and side carry on
    // from where they were.
    disabled_ = false;
}

} // namespace fx::debris
