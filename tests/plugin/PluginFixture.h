// The built plug-in, loaded once per test process, and the GL context a host
// would give it. Tests reach the plug-in only through plugMain.
#pragma once

#include "host/GlContext.h"
#include "host/HostPlugin.h"
#include "host/PluginLibrary.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace fx::test {

// The loaded library; the test aborts if it cannot be loaded.
const host::PluginLibrary& Plugin();
const host::HostPlugin& Host();

// Index of the parameter with that name; the test fails and gets an index
// past the list (which the plug-in refuses) when there is none.
FFUInt32 ParameterIndex(const std::string& name);

// Sets parameters of `instance` by name; a fatal failure at the first the
// plug-in refuses (wrap the call in ASSERT_NO_FATAL_FAILURE to stop there).
void SetParameters(FFInstanceID instance, const std::map<std::string, float>& values);

// Black-box tests that need GL share one headless context per process.
class GlPluginTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;

    static FFGLViewportStruct Viewport(FFUInt32 width, FFUInt32 height) { return { 0, 0, width, height }; }
};

} // namespace fx::test
