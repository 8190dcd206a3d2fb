// The debris simulation program on the shared headless context: a scene of
// colour target, body physics, mask field and motion field written directly,
// a state of 96 pieces uploaded into one side's four state targets, the four
// stages drawn into the other side's and read back, beside the reference.
#pragma once

#include "debris/DebrisSimulation.h"
#include "tests/debris/SimulationReference.h"
#include "tests/passes/PassTestKit.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace fx::test {

constexpr int kPieces = 96;
using Pieces = std::vector<debrisref::Piece>;

class DebrisSimGLTest : public PassGlTest {
protected:
    static constexpr int kFieldW = 64;
    static constexpr int kFieldH = 36;

    void SetUp() override;
    void TearDown() override;

    // The scene as the targets hold it (the colour target keeps 8 bits).
    debrisref::Scene Scene() const { return { colourStored_, physics, field, motion }; }

    // One debris frame on the GPU from `state`; the scene is uploaded first.
    Pieces Draw(const Pieces& state);
    // The same frame on the CPU.
    Pieces Reference(const Pieces& state) const;
    // Both, from the current `pieces`; the GPU's result becomes the current state.
    struct Frame {
        Pieces gpu, ref;
    };
    Frame Advance();

    FloatImage colour{ kFieldW, kFieldH };
    FloatImage physics{ kFieldW, kFieldH };
    FloatImage field{ kFieldW, kFieldH };
    FloatImage motion{ kFieldW, kFieldH };
    debrisref::Uniforms u;
    Pieces pieces = Pieces(kPieces);

private:
    std::unique_ptr<PassProgram> program_;
    std::array<std::unique_ptr<TestTarget>, 4> in_, out_;
    std::unique_ptr<TestTarget> colourTarget_, physicsTarget_, fieldTarget_, motionTarget_;
    FloatImage colourStored_{ kFieldW, kFieldH };
};

// Every value of the two pieces within tol, scaled up for large values.
void ExpectPieceNear(const debrisref::Piece& gpu, const debrisref::Piece& ref, float tol, const std::string& what);

bool AllFinite(const debrisref::Piece& p);

void SetChannel(FloatImage& image, int channel, float value);

} // namespace fx::test
