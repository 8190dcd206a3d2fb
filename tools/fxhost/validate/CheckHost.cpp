#include "tools/fxhost/validate/CheckHost.h"

#include "tools/fxhost/session/RequestNames.h"
#include "tools/fxhost/session/RequestWatch.h"
#include "tools/fxhost/validate/CheckProtocol.h"

#include <algorithm>
#include <cstdio>

namespace fx::fxhost {

std::string RequestText(FFUInt32 code, FFUInt32 parameter)
{
    // A request that takes the parameter number as its value names it with
    // a zero value too; the others take a record that starts with it.
    FFMixed asValue;
    asValue.PointerValue = nullptr;
    const bool byValue = DescribeRequest(code, asValue).find(" for parameter ") != std::string::npos;
    asValue.UIntValue = parameter;
    FFUInt32 record[4] = {parameter, 0, 0, 0};
    FFMixed asRecord;
    asRecord.PointerValue = record;
    return DescribeRequest(code, byValue ? asValue : asRecord);
}

std::string RequestText(FFUInt32 code)
{
    FFMixed none;
    none.PointerValue = nullptr;
    return DescribeRequest(code, none);
}

FFGLViewportStruct ViewportOf(FrameSize size, int x, int y)
{
    return {static_cast<FFUInt32>(x), static_cast<FFUInt32>(y), static_cast<FFUInt32>(size.width),
        static_cast<FFUInt32>(size.height)};
}

CheckHost::CheckHost(const LoadedPlugin& loaded, const ValidateSettings& settings)
    : loaded_(loaded), settings_(settings), random_(settings.seed),
      plan_(PlanInputs(loaded.Plugin(), loaded.Info()))
{
}

// The inputs' textures and the instances of a check are gone by now; the
// context goes last.
CheckHost::~CheckHost()
{
    if (context_)
        context_->MakeCurrent();
    inputs_.clear();
}

int CheckHost::Scaled(int atDefault) const
{
    return std::max(1, atDefault * settings_.strictness / kDefaultStrictness);
}

const PluginSurvey& CheckHost::Survey()
{
    if (!survey_)
        survey_ = std::make_unique<PluginSurvey>(SurveyPlugin(Plugin(), loaded_.Info(), nullptr));
    return *survey_;
}

host::GlContext& CheckHost::Context()
{
    if (!context_) {
        std::string error;
        context_ = host::CreateHeadlessGlContext(error);
        if (!context_)
            Fail("making the host's context", "no OpenGL 4.1 context: " + error);
    }
    if (!context_->IsCurrent())
        context_->MakeCurrent();
    return *context_;
}

void CheckHost::At(const std::string& where)
{
    where_ = where;
    RequestWatch::Instance().Publish(ProtocolLine(kWhereTag, {where}));
}

void CheckHost::Fail(const std::string& request, const std::string& detail)
{
    throw CheckFailure{request, where_, detail};
}

FFInstanceID CheckHost::Instantiate(FrameSize size, int x, int y)
{
    Context();
    const FFInstanceID instance = Plugin().InstantiateGl(ViewportOf(size, x, y));
    if (!instance)
        Fail(RequestText(FF_INSTANTIATE_GL), "the plug-in refused to instantiate with a " + SizeText(size) +
            " viewport");
    Plugin().SetHostInfo(instance, "fxhost", "1.0");
    return instance;
}

void CheckHost::Deinstantiate(FFInstanceID instance)
{
    if (Plugin().DeinstantiateGl(instance) != FF_SUCCESS)
        Fail(RequestText(FF_DEINSTANTIATE_GL), "the plug-in refused to de-instantiate");
}

std::vector<host::GlTexture> CheckHost::InputTextures(FrameSize size, int frame)
{
    auto& inputs = inputs_[{size.width, size.height}];
    if (inputs.empty() && plan_.count > 0)
        inputs = CompleteInputs(plan_, {}, size, settings_.seed);
    std::vector<imageio::RgbaImage> pictures;
    std::string error;
    if (!InputPictures(inputs, frame, frame / 24.0, pictures, error))
        Fail("making the input pictures", error);
    std::vector<host::GlTexture> textures;
    for (const imageio::RgbaImage& picture : pictures)
        textures.push_back(host::GlTexture::CreateRgba8(picture.width, picture.height, picture.pixels));
    return textures;
}

std::vector<const FFGLTextureStruct*> CheckHost::Describe(const std::vector<host::GlTexture>& textures,
    std::vector<FFGLTextureStruct>& storage) const
{
    storage.clear();
    for (const host::GlTexture& texture : textures)
        storage.push_back(texture.Describe());
    std::vector<const FFGLTextureStruct*> pointers;
    for (const FFGLTextureStruct& description : storage)
        pointers.push_back(&description);
    return pointers;
}

void CheckHost::Process(FFInstanceID instance, GLuint fbo, const FFGLViewportStruct& viewport,
    const std::vector<host::GlTexture>& inputs, double seconds)
{
    Plugin().SetTime(instance, seconds);
    Plugin().SetBeatInfo(instance, 120.0f, static_cast<float>(seconds / 2.0 - static_cast<int>(seconds / 2.0)));
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(static_cast<GLint>(viewport.x), static_cast<GLint>(viewport.y), static_cast<GLsizei>(viewport.width),
        static_cast<GLsizei>(viewport.height));
    std::vector<FFGLTextureStruct> storage;
    const WatchedStage work("the GL work of request 17 (PROCESS_OPENGL)");
    if (Plugin().ProcessOpenGl(instance, Describe(inputs, storage), fbo) != FF_SUCCESS)
        Fail(RequestText(FF_PROCESS_OPENGL), "the plug-in failed the frame (given " + std::to_string(inputs.size()) +
            " input texture" + (inputs.size() == 1 ? ")" : "s)"));
    glFinish();
}

std::vector<std::uint8_t> CheckHost::Render(FFInstanceID instance, const host::GlFramebuffer& output, int frame,
    double seconds)
{
    const std::vector<host::GlTexture> inputs = InputTextures({output.Width(), output.Height()}, frame);
    output.Clear(0, 0, 0, 0);
    Process(instance, output.Fbo(), ViewportOf({output.Width(), output.Height()}), inputs, seconds);
    return output.ReadRgba8();
}

void CheckHost::ExpectNoGlError(const std::string& request)
{
    GLenum first = GL_NO_ERROR;
    int count = 0;
    for (GLenum error = glGetError(); error != GL_NO_ERROR && count < 32; error = glGetError(), ++count)
        if (first == GL_NO_ERROR)
            first = error;
    if (first != GL_NO_ERROR) {
        char code[48];
        std::snprintf(code, sizeof code, "0x%04X", first);
        const char* name = first == GL_INVALID_ENUM ? " (INVALID_ENUM)"
            : first == GL_INVALID_VALUE             ? " (INVALID_VALUE)"
            : first == GL_INVALID_OPERATION         ? " (INVALID_OPERATION)"
            : first == GL_OUT_OF_MEMORY             ? " (OUT_OF_MEMORY)"
            : first == GL_INVALID_FRAMEBUFFER_OPERATION ? " (INVALID_FRAMEBUFFER_OPERATION)"
                                                    : "";
        Fail(request, std::string("GL error ") + code + name + " left on the queue" +
            (count > 1 ? " (and " + std::to_string(count - 1) + " more)" : ""));
    }
}

} // namespace fx::fxhost
