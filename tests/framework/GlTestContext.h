// In-process GL tests: a headless context current for each test, and the
// plug-in's objects driven directly rather than through plugMain.
#pragma once

#include "ffgl/FFGLTypes.h"
#include "host/GlContext.h"

#include <gtest/gtest.h>

#include <memory>

namespace fx::test {

class InProcessGlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;

    static host::GlContext& Context();
    static FFGLViewportStruct Viewport(FFUInt32 width, FFUInt32 height) { return { 0, 0, width, height }; }
};

} // namespace fx::test
