#include "passes/BodyPhysics.h"

namespace fx::passes {

namespace {

void SetPhysicsUniforms(ffglex::FFGLShader& program, int width, int height, const PhysicsInputs& in, PhysicsStage stage)
{
    program.Set("fieldTexel", 1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height));
    program.Set("dt", in.dt);
    program.Set("warm", WarmValue(in.warm));
    program.Set("inertia", in.inertia);
    program.Set("stage", static_cast<float>(stage));
}

// Stage 0 into the first attachment and stage 1 into the second, from one
// evaluation of the model.
void DrawBothStages(const PassProgram& pass, const MultiTargetFramebuffer& out, const PhysicsInputs& in)
{
    if (!pass.Ready() || !out.Exists())
        return;
    ffglex::ScopedFBOBinding binding(out.Framebuffer());
    ffglex::ScopedViewport viewport(0, 0, out.Width(), out.Height());
    ffglex::ScopedShaderBinding program(pass.program.GetGLID());
    ScopedTextureInputs textures(pass.program,
        { { "fieldTex", 0, in.field }, { "physTex", 1, in.physics }, { "physVTex", 2, in.velocity },
            { "termsTex", 3, in.terms } });
    SetPhysicsUniforms(pass.program, out.Width(), out.Height(), in, PhysicsStage::SpringVelocity);
    pass.quad.Draw();
}

} // namespace

void DrawFlowTerms(const PassProgram& pass, const RenderTarget& out, const PhysicsInputs& in, Size field)
{
    DrawPass(pass, out, { { "fieldTex", 0, in.field }, { "physVTex", 1, in.velocity } },
        [&](ffglex::FFGLShader& program) {
            program.Set("fieldTexel", 1.0f / static_cast<float>(field.width), 1.0f / static_cast<float>(field.height));
            program.Set("dt", in.dt);
        });
}

void DrawPhysicsStage(const PassProgram& pass, const RenderTarget& out, const PhysicsInputs& in, PhysicsStage stage)
{
    DrawPass(pass, out,
        { { "fieldTex", 0, in.field }, { "physTex", 1, in.physics }, { "physVTex", 2, in.velocity },
            { "termsTex", 3, in.terms } },
        [&](ffglex::FFGLShader& program) { SetPhysicsUniforms(program, out.Width(), out.Height(), in, stage); });
}

void StepBodyPhysics(const PhysicsPrograms& programs, FieldSet& fields, float dt, float inertia)
{
    if (!fields.physics.Exists() || !fields.physicsVelocity.Exists() || !fields.field.Exists() ||
        !fields.flowTerms.Exists())
        return;
    // The two pairs share one index: both stages read the previous frame's state.
    PhysicsInputs in;
    in.field = fields.field.Newest().Texture();
    in.physics = fields.physics.Newest().Texture();
    in.velocity = fields.physicsVelocity.Newest().Texture();
    in.dt = dt;
    in.inertia = inertia;
    in.terms = fields.flowTerms.Texture();
    in.warm = TakeWarmUp(fields.physicsWarm);
    const RenderTarget& field = fields.field.Newest();
    DrawFlowTerms(programs.terms, fields.flowTerms, in, { field.Width(), field.Height() });
    const MultiTargetFramebuffer& both = fields.physicsBoth[1 - fields.physics.index];
    if (both.Exists()) {
        DrawBothStages(programs.model, both, in);
    } else {
        DrawPhysicsStage(programs.model, fields.physicsVelocity.Older(), in, PhysicsStage::SpringVelocity);
        DrawPhysicsStage(programs.model, fields.physics.Older(), in, PhysicsStage::BodyAndDisplacement);
    }
    fields.physics.Flip();
    fields.physicsVelocity.Flip();
}

void DrawInertiaPreFilter(const PassProgram& pass, const RenderTarget& out, GLuint physics, float aspYX)
{
    DrawPass(pass, out, { { "physTex", 0, physics } }, [&](ffglex::FFGLShader& program) {
        program.Set("aspYX", aspYX);
    });
}

} // namespace fx::passes
