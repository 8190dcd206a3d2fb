// Lifecycle: instances made and removed many times, in the order real hosts
// use, leave nothing behind, neither in the context nor in the process.
#include "tools/fxhost/validate/Check.h"
#include "tools/fxhost/validate/CheckHost.h"
#include "tools/fxhost/validate/ProcessMemory.h"

#include "host/GlMemoryCensus.h"
#include "host/GlObjectCensus.h"

#include <cstdio>

namespace fx::fxhost {
namespace {

constexpr const char* kGroup = "lifecycle";

// One layer's life as hosts play it: made, a frame before any time was
// set, a resize between frames, a few more frames, removed.
void PlayOneLife(CheckHost& host, int cycle)
{
    const FrameSize size = host.Settings().size;
    // Half as large again, added in an even number of pixels: 160x90 becomes 240x134, since 90 / 4
    // is 22 and 2 * 22 is 44. A side shorter than 4 would not grow.
    const FrameSize other{size.width + 2 * (size.width / 4), size.height + 2 * (size.height / 4)};
    host.At("cycle " + std::to_string(cycle) + ", instantiating");
    ScopedInstance instance(host, size);
    // Made once at the larger size, so the frames before and after the resize both fit. The
    // viewport confines the smaller frames to the lower left part.
    const host::GlFramebuffer output = host::GlFramebuffer::Create(other.width, other.height);
    host.At("cycle " + std::to_string(cycle) + ", frame 1 before any time was set");
    {
        const std::vector<host::GlTexture> inputs = host.InputTextures(size, 0);
        std::vector<FFGLTextureStruct> storage;
        output.Bind();
        glViewport(0, 0, size.width, size.height);
        // Called directly because host.Process also takes a time, and this frame must come before
        // one is given. The inputs and the storage used for their description stay alive until the
        // call has returned.
        if (host.Plugin().ProcessOpenGl(instance, host.Describe(inputs, storage), output.Fbo()) != FF_SUCCESS)
            host.Fail(RequestText(FF_PROCESS_OPENGL), "the plug-in failed a frame that came before any SET_TIME");
    }
    // Frame 1 keeps the first size, frame 2 brings the resize and frame 3 stays at the new size,
    // at times 1/24, 2/24 and 3/24. The labels count from 1, so they say frames 2 to 4.
    for (int frame = 1; frame < 4; ++frame) {
        const FrameSize now = frame >= 2 ? other : size;
        if (frame == 2) {
            host.At("cycle " + std::to_string(cycle) + ", resizing to " + SizeText(now));
            host.Plugin().Resize(instance, ViewportOf(now));
        }
        host.At("cycle " + std::to_string(cycle) + ", frame " + std::to_string(frame + 1) + " at " + SizeText(now));
        const std::vector<host::GlTexture> inputs = host.InputTextures(now, frame);
        host.Process(instance, output.Fbo(), ViewportOf(now), inputs, frame / 24.0);
    }
    host.At("cycle " + std::to_string(cycle) + ", de-instantiating");
    // Removed by hand while the output framebuffer still exists. Left to the end of the scope,
    // output would be destroyed first, as it was declared later.
    instance.Remove();
}

// Compares a census of the context after each life with one taken before the first. The baseline
// is not renewed, so an object left by cycle 1 still shows at cycle 3. Nothing is allowed for
// caches either: one program kept for later instances is already a difference.
class ObjectsReleasedCheck final : public Check {
public:
    const char* Name() const override { return "lifecycle-objects"; }
    const char* Group() const override { return kGroup; }
    const char* Rule() const override
    {
        return "after de-instantiation nothing of the plug-in is left in the context (textures, buffers, "
               "framebuffers, renderbuffers, programs, shaders, vertex arrays, queries, samplers)";
    }
    int Strictness() const override { return 2; }
    void Run(CheckHost& host) const override
    {
        host.Survey(); // hosts ask their questions before the first instance
        // The census asks GL, so the context has to be there first. Both baselines come after the
        // survey, and whatever its questions created is not charged to the instances.
        host.Context();
        const host::GlObjectCensus before = host::TakeGlObjectCensus();
        const host::GlMemoryCensus memoryBefore = host::TakeGlMemoryCensus();
        const int cycles = host.Scaled(3);
        for (int cycle = 1; cycle <= cycles; ++cycle) {
            PlayOneLife(host, cycle);
            // Waits until GL has carried out the commands issued so far, deletions included,
            // before objects are counted.
            glFinish();
            const host::GlObjectCensus after = host::TakeGlObjectCensus();
            if (after != before) {
                // Memory only words the failure; the object census alone decides whether there is
                // one.
                const std::string held = host::MemoryAddedSince(memoryBefore, host::TakeGlMemoryCensus()).ToString();
                host.Fail(RequestText(FF_DEINSTANTIATE_GL), "left in the context: " + after.ToString() +
                    " against " + before.ToString() + " before the first instance" +
                    (held.empty() ? "" : " (" + held + ")"));
            }
        }
        host.Note(std::to_string(cycles) + " instances made and removed, the context as before each time");
    }
};

// Judges the growth between two readings of resident memory. If Scaled(6) gives 6, there are 8
// lives, read after the 2nd and the 8th: six lives leaving 5 MB each add 30 MB and fail, while 3
// MB each add 18 MB and pass.
class MemoryFlatCheck final : public Check {
public:
    const char* Name() const override { return "lifecycle-memory"; }
    const char* Group() const override { return kGroup; }
    const char* Rule() const override { return "instances made and removed many times leave the process's memory flat"; }
    int Strictness() const override { return 5; }
    void Run(CheckHost& host) const override
    {
        // The first lives settle what a plug-in and the driver keep for good
        // (shader caches, pools); what grows after them is left behind.
        constexpr int kSettling = 2;
        // 24 * 1048576 = 25165824 bytes, allowed for all lives after settling together, not for
        // each.
        constexpr std::uint64_t kSlack = 24ull << 20;
        const int cycles = kSettling + host.Scaled(6);
        std::uint64_t settled = 0;
        for (int cycle = 1; cycle <= cycles; ++cycle) {
            PlayOneLife(host, cycle);
            if (cycle == kSettling)
                settled = ResidentBytes();
        }
        const std::uint64_t last = ResidentBytes();
        // Must come before the comparison: with settled at 0, an ordinary process would seem to
        // have grown by its whole size.
        if (settled == 0 || last == 0) {
            host.Note("the process's memory cannot be read here: not judged");
            return;
        }
        const auto mb = [](std::uint64_t bytes) {
            char text[32];
            std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / (1 << 20));
            return std::string(text);
        };
        // Written as a sum because the values are unsigned: had the process shrunk, last - settled
        // would wrap round to a huge number and fail.
        if (last > settled + kSlack)
            host.Fail(RequestText(FF_DEINSTANTIATE_GL), "the process grew from " + mb(settled) + " MB after cycle " +
                std::to_string(kSettling) + " to " + mb(last) + " MB after cycle " + std::to_string(cycles) +
                " (more than " + mb(kSlack) + " MB)");
        host.Note("resident " + mb(settled) + " MB after cycle " + std::to_string(kSettling) + ", " + mb(last) +
            " MB after cycle " + std::to_string(cycles));
    }
};

} // namespace

std::vector<std::unique_ptr<Check>> LifecycleChecks()
{
    std::vector<std::unique_ptr<Check>> checks;
    checks.push_back(std::make_unique<ObjectsReleasedCheck>());
    checks.push_back(std::make_unique<MemoryFlatCheck>());
    return checks;
}

} // namespace fx::fxhost
