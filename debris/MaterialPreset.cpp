#include "debris/MaterialPreset.h"

#include "ffgl/Shader.h"

#include <algorithm>
#include <cmath>

namespace fx::debris {

// clang-format off
const MaterialPreset kMaterialPresets[kMaterialCount] = {
    //  mG     mTau  mInh mPop  mSpin mFlutA mFlutW mStr  mExp mTw  mAdd mLife mSizeMin mSizeMax mSpawn mDrip mQuant mTurb mShape mSizeBy mRest mFric mCollide
    {  0.03f, 0.3f,  2.0f, 0.13f, 3.5f, 0.0f,  0.0f, 0.0f,  0.0f, 0.0f, 0.0f, 1.8f, 0.012f, 0.034f, 1.0f, 0.0f, 0.0f, 0.0f,  0,  0.3f,  0.25f, 0.4f,  1.0f }, // Fragment
    {  4.9f,  2.5f,  1.2f, 0.35f, 6.0f, 0.0f,  0.0f, 0.0f,  0.0f, 0.0f, 0.0f, 2.2f, 0.012f, 0.03f,  1.0f, 0.0f, 0.0f, 0.0f,  1,  1.0f,  0.45f, 0.3f,  1.0f }, // Solid
    {  4.9f,  0.09f, 1.4f, 0.2f,  1.5f, 0.28f, 5.0f, 0.0f,  0.0f, 0.0f, 0.0f, 3.0f, 0.016f, 0.032f, 1.0f, 0.0f, 0.0f, 0.0f,  2,  0.5f,  0.1f,  0.6f,  1.0f }, // Leaf Paper
    {  4.9f,  1.5f,  1.3f, 0.45f, 0.0f, 0.0f,  0.0f, 0.12f, 0.0f, 0.0f, 0.0f, 1.4f, 0.004f, 0.012f, 2.2f, 1.0f, 0.0f, 0.0f,  3, -1.0f,  0.05f, 0.25f, 1.0f }, // Water
    {  4.9f,  0.9f,  0.9f, 0.15f, 0.0f, 0.0f,  0.0f, 0.25f, 0.0f, 0.0f, 0.0f, 1.6f, 0.008f, 0.022f, 1.0f, 1.0f, 0.0f, 0.0f,  3, -0.5f,  0.0f,  0.9f,  1.0f }, // Viscous
    { -0.9f,  0.45f, 0.8f, 0.1f,  0.8f, 0.0f,  0.0f, 0.0f,  2.2f, 0.0f, 0.5f, 2.0f, 0.02f,  0.045f, 1.2f, 0.0f, 0.0f, 0.25f, 4,  1.0f,  0.0f,  0.05f, 1.0f }, // Gas Fire
    {  0.0f,  0.35f, 0.7f, 0.08f, 0.0f, 0.0f,  0.0f, 0.0f,  0.0f, 1.0f, 1.0f, 1.0f, 0.006f, 0.016f, 1.6f, 0.0f, 0.0f, 0.05f, 5,  0.0f,  0.0f,  0.0f,  0.0f }, // Light
    {  2.2f,  0.7f,  1.6f, 0.3f,  0.0f, 0.0f,  0.0f, 0.35f, 0.0f, 0.3f, 1.0f, 0.9f, 0.004f, 0.01f,  2.0f, 0.0f, 0.0f, 0.0f,  6, -0.3f,  0.5f,  0.2f,  1.0f }, // Sparks
    {  4.9f,  0.22f, 1.1f, 0.15f, 0.0f, 0.0f,  0.0f, 0.05f, 0.0f, 0.0f, 0.0f, 1.6f, 0.003f, 0.007f, 3.0f, 0.0f, 0.0f, 0.02f, 7,  0.0f,  0.2f,  0.5f,  1.0f }, // Sand Dust
    {  3.0f,  0.6f,  1.0f, 0.12f, 0.0f, 0.0f,  0.0f, 0.0f,  0.0f, 0.0f, 0.0f, 1.2f, 0.008f, 0.02f,  1.2f, 0.0f, 1.0f, 0.0f,  8,  0.5f,  0.3f,  0.3f,  1.0f }, // Digital
};
// clang-format on

int MaterialOptionIndex(float material)
{
    if (!(material == material))
        return 0;
    const float rounded = std::round(material); // halves away from zero
    if (rounded >= 2147483520.0f)
        return 2147483647;
    if (rounded <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<int>(rounded);
}

bool DebrisWanted(float material, float amount)
{
    return MaterialOptionIndex(material) != 0 && amount > 0.001f;
}

int SelectMaterialRow(float material, int autoMaterial)
{
    const int v = MaterialOptionIndex(material);
    const int row = v > 1 ? v - 2 : autoMaterial;
    return std::clamp(row, 0, kMaterialCount - 1);
}

void SetSimulationUniforms(ffglex::FFGLShader& program, const MaterialPreset& row, float collide, float ground)
{
    program.Set("mG", row.mG);
    program.Set("mTau", row.mTau);
    program.Set("mInherit", row.mInherit);
    program.Set("mPop", row.mPop);
    program.Set("mSpin", row.mSpin);
    program.Set("mLife", row.mLife);
    program.Set("mSizeMin", row.mSizeMin);
    program.Set("mSizeMax", row.mSizeMax);
    program.Set("mSpawn", row.mSpawn);
    program.Set("mDrip", row.mDrip);
    program.Set("mTurb", row.mTurb);
    program.Set("mSizeBy", row.mSizeBy);
    program.Set("mRest", row.mRest);
    program.Set("mFric", row.mFric);
    program.Set("mCollide", collide * row.mCollide);
    program.Set("mFloor", ground);
}

void SetDrawUniforms(ffglex::FFGLShader& program, const MaterialPreset& row)
{
    program.Set("mLife", row.mLife);
    program.Set("mStretch", row.mStretch);
    program.Set("mExpand", row.mExpand);
    program.Set("mTwinkle", row.mTwinkle);
    program.Set("mAdditive", row.mAdditive);
    program.Set("mQuant", row.mQuant);
    program.Set("mFlutA", row.mFlutA);
    program.Set("mFlutW", row.mFlutW);
    program.Set("mShape", static_cast<int>(row.mShape));
}

} // namespace fx::debris
