// The analysis steps of the frame: input stabilisation and motion reveal,
// the mask field, the motion field, and the body physics with its inertia
// pre-filter. Each pass's CPU side lives in passes/.
#include "framework/FXBase.h"

void FXBase::RunAnalysis()
{
}

void FXBase::RunPhysics()
{
}

GLuint FXBase::RevealTexture() const
{
    return 0;
}
