// What makes debris pieces behave and look like a material: one row of a
// constant table, picked by the Material parameter, plus the mapping of the
// row and of the Collide and Ground parameters onto the debris programs'
// uniforms.
#pragma once

#include <cstdint>

namespace ffglex {
class FFGLShader;
}

namespace fx::debris {

// 23 four-byte fields in this order; the table is ten consecutive records.
// Lengths in frame heights, times in seconds.
struct MaterialPreset {
    float mG;        // gravity; 0 <= mG < 0.5 gives floating pieces, negative rises
    float mTau;      // drag time constant of a middle-sized piece
    float mInherit;  // share of the body's velocity taken at birth
    float mPop;      // outward throw at birth, also scales the depth kick
    float mSpin;     // spin rate scale at birth
    float mFlutA;    // flutter amplitude
    float mFlutW;    // flutter angular frequency; 0 = none
    float mStretch;  // elongation with speed
    float mExpand;   // growth over the piece's life
    float mTwinkle;  // brightness flicker of light and spark pieces
    float mAdditive; // share of a gas piece that glows additively
    float mLife;     // base lifetime
    float mSizeMin;  // smallest typical piece radius
    float mSizeMax;  // largest typical piece radius
    float mSpawn;    // spawn rate multiplier
    float mDrip;     // above 0: slow, downward-facing edges shed drips
    float mQuant;    // above 0.5: pieces snap to a grid of their own size
    float mTurb;     // random turbulence kicks
    int32_t mShape;  // shape and lighting model of the draw pass, 0 .. 8
    float mSizeBy;   // how the body's speed at birth biases the size
    float mRest;     // restitution of bounces
    float mFric;     // friction of contacts
    float mCollide;  // collision strength; 0 = never collides
};
static_assert(sizeof(float) == 4 && sizeof(MaterialPreset) == 23 * 4, "a preset is 23 four-byte fields");

constexpr int kMaterialCount = 10;
enum MaterialRow : int {
    kFragment = 0, kSolid, kLeafPaper, kWater, kViscous, kGasFire, kLight, kSparks, kSandDust, kDigital
};

extern const MaterialPreset kMaterialPresets[kMaterialCount];
static_assert(sizeof(kMaterialPresets) == kMaterialCount * sizeof(MaterialPreset), "ten consecutive records");

// The Material option rounded half away from zero; NaN and values beyond the
// int range saturate instead of overflowing.
int MaterialOptionIndex(float material);

// Debris runs when a material is picked (option 0 is "None") and the amount
// is above 0.001. NaN amounts count as off.
bool DebrisWanted(float material, float amount);

// Option value -> table row: "Auto" (and anything below it) takes the
// effect's own row, a material label its row; clamped to the table.
int SelectMaterialRow(float material, int autoMaterial);

// The framework parameters that act on the debris, read every frame.
struct DebrisParams {
    float material = 0.0f;
    float amount = 0.35f;  // Debris
    float collide = 1.0f;  // Collide
    float ground = 1.0f;   // Ground
};

// The simulation program's preset uniforms: the row's values, mCollide
// scaled by Collide, mFloor = Ground.
void SetSimulationUniforms(ffglex::FFGLShader& program, const MaterialPreset& row, float collide, float ground);
// The draw program's preset uniforms, mShape as an integer.
void SetDrawUniforms(ffglex::FFGLShader& program, const MaterialPreset& row);

} // namespace fx::debris
