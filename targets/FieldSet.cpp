#include "targets/FieldSet.h"

#include "targets/FramebufferCopy.h"

namespace fx {
namespace {
bool Remake(RenderTarget& target, Size size, GLenum format = GL_RGBA16F)
{
    target.Release();
    return target.Initialise(size.width, size.height, format);
}
} // namespace

bool FieldSet::Ensure(Size wanted, bool motionControls, bool genericInertia, FrameStep& frameStep)
{
    if (size == wanted && raw.Exists() && blurIntermediate.Exists())
        return true;

    if (!Remake(raw, wanted) || !Remake(blurIntermediate, wanted))
        return false;
    for (RenderTarget& member : field.member)
        if (!Remake(member, wanted))
            return false;
    // Recorded here: a later failure fails only this frame.
    size = wanted;
    fieldWarm = 2;

    if (motionControls) {
        for (RenderTarget& member : motion.member) {
            if (!Remake(member, wanted))
                return false;
            member.Clear();
        }
        motionWarm = 2;
    }

    if (!Remake(fieldMirror, wanted, GL_RGBA32F) || !Remake(physicsMirror, wanted, GL_RGBA32F))
        return false;
    // Full floats: the terms are the values the physics would otherwise compute itself.
    if (!Remake(flowTerms, FlowTermsSize(wanted), GL_RGBA32F))
        return false;
    for (int k = 0; k < 2; ++k) {
        if (!Remake(physics.member[k], wanted) || !Remake(physicsVelocity.member[k], wanted))
            return false;
        if (k == 0 && genericInertia && !Remake(inertia, wanted))
            return false;
        physics.member[k].Clear();
        physicsVelocity.member[k].Clear();
        physicsBoth[k].Initialise({ &physicsVelocity.member[k], &physics.member[k] }); // optional: two draws without it
    }
    physicsWarm = 2;
    frameStep.Restart();
    return true;
}

void FieldSet::Release()
{
    raw.Release();
    blurIntermediate.Release();
    field.Release();
    motion.Release();
    physics.Release();
    physicsVelocity.Release();
    flowTerms.Release();
    fieldMirror.Release();
    physicsMirror.Release();
    for (MultiTargetFramebuffer& both : physicsBoth)
        both.Release();
    inertia.Release();
    size = Size{};
}

void MirrorInFullFloats(const RenderTarget& from, const RenderTarget& to)
{
    if (from.Exists())
        CopyIntoTarget(from.Framebuffer(), { 0, 0, from.Width(), from.Height() }, to);
}

} // namespace fx
