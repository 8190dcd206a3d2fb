#include "passes/BodyPhysics.h"

namespace fx::passes {

void DrawPhysicsStage(const PassProgram& pass, const RenderTarget& out, const PhysicsInputs& in, PhysicsStage stage)
{
    DrawPass(pass, out, { { "fieldTex", 0, in.field }, { "physTex", 1, in.physics }, { "physVTex", 2, in.velocity } },
        [&](ffglex::FFGLShader& program) {
            program.Set("fieldTexel", 1.0f / static_cast<float>(out.Width()), 1.0f / static_cast<float>(out.Height()));
            program.Set("dt", in.dt);
            program.Set("warm", WarmValue(in.warm));
            program.Set("inertia", in.inertia);
            program.Set("stage", static_cast<float>(stage));
        });
}

void StepBodyPhysics(const PassProgram& pass, FieldSet& fields, float dt, float inertia)
{
    if (!fields.physics.Exists() || !fields.physicsVelocity.Exists() || !fields.field.Exists())
        return;
    // The two pairs share one index: both stages read the previous frame's state.
    PhysicsInputs in;
    in.field = fields.field.Newest().Texture();
    in.physics = fields.physics.Newest().Texture();
    in.velocity = fields.physicsVelocity.Newest().Texture();
    in.dt = dt;
    in.inertia = inertia;
    in.warm = TakeWarmUp(fields.physicsWarm);
    DrawPhysicsStage(pass, fields.physicsVelocity.Older(), in, PhysicsStage::SpringVelocity);
    DrawPhysicsStage(pass, fields.physics.Older(), in, PhysicsStage::BodyAndDisplacement);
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
