// The build's check of one plug-in's effect, linked with the plug-in's own
// registration: makes the effect as a host's instantiation does (its
// constructor declares the parameters and assembles the programs; nothing
// here touches GL), refuses parameter names an effect program cannot hold,
// and compiles every program, wrapped as the plug-in wraps it, with
// glslangValidator. Messages name the author's file and line.
//
// Usage: EffectCheck GLSLANG_VALIDATOR WORK_DIR GLSL_FILE...
//   GLSL_FILE: the effect's embedded files, so messages give their full path.
// Exit code 0 when all is well, 1 with the problems on stderr.
#include "ffgl/CompileLog.h"
#include "ffgl/PluginInfo.h"
#include "ffgl/QuickstartEffect.h"
#include "framework/FXBase.h"
#include "framework/ParameterNameRules.h"
#include "framework/ShaderAssembly.h"

#include <cctype>
#include <cstdio>
#include <utility>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Program {
    const char* kind; // "main", "pre-pass", "state"
    std::string text; // as handed to the compiler
    std::vector<std::string> sourceNames;
};

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The full path given on the command line for a file name, or the name.
std::string FullPath(const std::string& name, const std::vector<std::string>& files)
{
    for (const std::string& file : files)
        if (file.size() >= name.size() + 1 && file.compare(file.size() - name.size(), name.size(), name) == 0 &&
            (file[file.size() - name.size() - 1] == '/' || file[file.size() - name.size() - 1] == '\\'))
            return file;
    return name;
}

// Compiles the program; when it does not, `message` gets the compiler's
// lines with the author's file and line.
bool Compiles(const std::string& validator, const std::string& workDir, const Program& program, std::string& message)
{
    const std::string source = workDir + "/" + program.kind + ".frag";
    const std::string log = workDir + "/" + program.kind + ".log";
    {
        std::ofstream file(source, std::ios::binary);
        file << program.text;
        if (!file) {
            message = "cannot write " + source;
            return false;
        }
    }
    const std::string command = "\"" + validator + "\" \"" + source + "\" > \"" + log + "\" 2>&1";
    if (std::system(command.c_str()) == 0)
        return true;
    // String 0 keeps the whole program's numbering: the written file shows it.
    std::vector<std::string> names = program.sourceNames;
    if (!names.empty())
        names[fx::kFrameworkSourceString] = source;
    std::istringstream lines(ffglex::NameSourceStrings(ReadFile(log), names));
    // "ERROR: FILE:LINE: text" as compilers say it, "FILE:LINE: error: text",
    // so that editors take the author to the line; the count at the end goes.
    for (std::string line; std::getline(lines, line);) {
        for (const auto& [severity, said] : { std::pair{ "ERROR: ", "error" }, std::pair{ "WARNING: ", "warning" } }) {
            const std::string prefix = severity;
            if (line.rfind(prefix, 0) != 0 || line.find("compilation errors") != std::string::npos)
                continue;
            const std::string rest = line.substr(prefix.size());
            const std::size_t place = rest.find(": ");
            const bool located = place != std::string::npos && place > 0 && std::isdigit(static_cast<unsigned char>(rest[place - 1]));
            message += located ? "  " + rest.substr(0, place) + ": " + said + ": " + rest.substr(place + 2) + "\n"
                               : "  " + std::string(said) + ": " + rest + "\n";
        }
    }
    if (message.empty())
        message = "  glslangValidator failed on " + source + " (its output: " + log + ")\n";
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: " << argv[0] << " GLSLANG_VALIDATOR WORK_DIR GLSL_FILE...\n";
        return 2;
    }
    const std::string validator = argv[1];
    const std::string workDir = argv[2];
    const std::vector<std::string> files(argv + 3, argv + argc);

    const CFFGLPluginInfo* info = ffgl::RegisteredPlugin();
    CFFGLPlugin* made = nullptr;
    if (!info || info->GetFactory()(&made) != FF_SUCCESS || !made) {
        std::cerr << "error: the plug-in's registration made no effect\n";
        return 1;
    }
    const std::unique_ptr<CFFGLPlugin> instance(made);
    const std::string pluginName(info->GetPluginInfo()->PluginName, 16);
    const std::string plugin = pluginName.substr(0, pluginName.find('\0'));
    auto* effect = dynamic_cast<ffglqs::Plugin*>(instance.get());
    if (!effect)
        return 0; // not a quickstart plug-in: no programs of ours to check

    std::vector<std::string> names;
    for (const auto& param : effect->GetParams())
        names.push_back(param->GetName());
    const std::string unwrapped = ffglqs::EffectFragmentHeader() + effect->GetFragmentShaderCode();
    const std::vector<std::string> problems = fx::ParameterNameProblems(names, unwrapped);
    if (!problems.empty()) {
        std::cerr << plugin << ": the parameters cannot be uniforms of the effect program:\n";
        for (const std::string& problem : problems)
            std::cerr << "  error: " << problem << "\n";
        return 1;
    }

    std::vector<std::string> mainNames = effect->GetFragmentSourceNames();
    for (std::string& name : mainNames)
        name = FullPath(name, files);
    std::vector<Program> programs = { { "main", effect->WrapFragment(effect->GetFragmentShaderCode()), mainNames } };
    if (const auto* fxEffect = dynamic_cast<const FXBase*>(effect)) {
        auto named = [&](const char* after) {
            std::vector<std::string> passNames = mainNames;
            if (passNames.size() > fx::kAfterEffectSourceString)
                passNames[fx::kAfterEffectSourceString] = after;
            return passNames;
        };
        if (fxEffect->PreEnabled())
            programs.push_back({ "pre-pass", effect->WrapFragment(fxEffect->PreProgramText()), named("pre-pass main") });
        if (fxEffect->StateEnabled())
            programs.push_back({ "state", effect->WrapFragment(fxEffect->StateProgramText()), named("state main") });
    }
    int failed = 0;
    for (const Program& program : programs) {
        std::string message;
        if (!Compiles(validator, workDir, program, message)) {
            std::cerr << plugin << ": the effect's " << program.kind << " program does not compile:\n" << message;
            ++failed;
        }
    }
    return failed ? 1 : 0;
}
