// The frame history: past frames of the frame input at reduced size, one per
// interval, handed to the effect's main program newest first.
#include "framework/FXBase.h"

#include "ffgl/Guards.h"
#include "framework/MemoryRules.h"

// Keeps a ring of reduced copies of the frame input and hands them to the main program.
// RunHistoryCapture draws into the slot at historyCursor_ when a capture is due, stamps it with
// the host time and advances, so the cursor rests on the oldest slot. AddMemoryInputs later reads
// the same cursor and times to bind slots with their ages, and adds the state texture. It sets
// uniforms on the main program, which must be bound.
void FXBase::RunHistoryCapture()
{
    const fx::FrameValues& f = frame_;
    const fx::Size wanted = fx::MemorySize(f.host.width, f.host.height, historyScale_);
    const bool recreated = history_.Ensure(wanted, historyCount_);

    const double now = GetHostTime();
    const double interval = fx::HistoryInterval(GetParam("Delay") != nullptr, ParamValue("Delay", 0.0f), historyInterval_);
    const fx::HistoryCapture capture = fx::DueHistoryCapture(now, lastHistoryCapture_, recreated, interval);
    if (!history_.Usable() || !historyProgram_.IsReady() || capture == fx::HistoryCapture::None)
        return;

    // Filling the whole ring at once gives a picture and a time to slots that have none yet.
    if (capture == fx::HistoryCapture::All) {
        for (int i = 0; i < historyCount_; ++i) {
            DrawHistoryCapture(*history_.Slot(i));
            historySlotTimes_[static_cast<size_t>(i)] = now;
        }
        historyCursor_ = 0;
    } else {
        DrawHistoryCapture(*history_.Slot(historyCursor_));
        historySlotTimes_[static_cast<size_t>(historyCursor_)] = now;
        // With three slots the cursor goes 0, 1, 2 and back to 0.
        historyCursor_ = (historyCursor_ + 1) % historyCount_;
    }
    // Reached after a draw, so a capture that could not be drawn keeps the old time and is judged
    // again next frame.
    lastHistoryCapture_ = now;
}

void FXBase::DrawHistoryCapture(const fx::RenderTarget& slot)
{
    ffglex::ScopedFBOBinding target(slot.Framebuffer());
    ffglex::ScopedViewport viewport(0, 0, slot.Width(), slot.Height());
    ffglex::ScopedShaderBinding program(historyProgram_.GetGLID());
    historyProgram_.Set("maxUV", frame_.maxU, frame_.maxV);
    fx::ScopedTextureInputs inputs(historyProgram_, { { "inputTexture", 0, frame_.frameInput } });
    quad.Draw();
}

void FXBase::AddMemoryInputs(fx::ScopedTextureInputs& inputs)
{
    if (stateEnabled_ && state_.Usable()) {
        const fx::Size s = state_.Recorded();
        shader.Set("stateTexel", 1.0f / static_cast<float>(s.width), 1.0f / static_cast<float>(s.height));
        shader.Set("stateDt", stateDt_);
        inputs.Add(shader, { "stateTex", 8, state_.Newest().Texture() });
    }
    if (historyCount_ <= 0 || !history_.Usable())
        return;
    static const char* const kSamplers[] = { "echoTex0", "echoTex1", "echoTex2", "echoTex3" };
    const double now = GetHostTime();
    float ages[4] = {};
    // Four samplers are bound whatever historyCount_ is; EchoSlot maps k to a slot, and echoCount
    // tells the program the configured number.
    for (int k = 0; k < 4; ++k) {
        const int slot = fx::EchoSlot(k, historyCursor_, historyCount_);
        ages[k] = fx::EchoAge(now, historySlotTimes_[static_cast<size_t>(slot)]);
        inputs.Add(shader, { kSamplers[k], static_cast<GLuint>(9 + k), history_.Slot(slot)->Texture() });
    }
    shader.Set("echoAge", ages[0], ages[1], ages[2], ages[3]);
    shader.Set("echoCount", historyCount_);
}
