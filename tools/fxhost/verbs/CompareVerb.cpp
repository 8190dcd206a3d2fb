// fxhost compare A B [--tolerance N]: are two renders the same pictures?
// Used to hold the frames of one build, or one platform, against another's.
#include "tools/fxhost/cli/CommandLine.h"
#include "tools/fxhost/cli/VerbCommandLine.h"
#include "tools/fxhost/verbs/VerbTable.h"

#include "tools/imageio/ImageDifference.h"
#include "tools/imageio/PngFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <system_error>

namespace fx::fxhost {
namespace {

struct CompareOptions {
    std::string first;
    std::string second;
    int tolerance = 0;
};

std::optional<CompareOptions> ParseCompareOptions(const std::vector<std::string>& arguments, std::string& error)
{
    CompareOptions options;
    std::vector<std::string> paths;
    VerbCommandLine line;
    line.Paths(paths, 2, "two pictures or two folders to compare are needed");
    line.Value("--tolerance", WholeNumberReader("--tolerance", 0, 255, options.tolerance));
    if (!line.Parse(arguments, error))
        return std::nullopt;
    if (paths.size() != 2) {
        error = "two pictures or two folders to compare are needed";
        return std::nullopt;
    }
    options.first = paths[0];
    options.second = paths[1];
    return options;
}

std::set<std::string> PngNames(const std::filesystem::path& folder, std::string& error)
{
    std::set<std::string> names;
    std::error_code failure;
    for (std::filesystem::directory_iterator entry(folder, failure), end; !failure && entry != end;
         entry.increment(failure)) {
        std::string extension = entry->path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
            [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (extension == ".png" && !entry->is_directory())
            names.insert(entry->path().filename().string());
    }
    if (failure)
        error = "cannot list '" + folder.string() + "': " + failure.message();
    return names;
}

// The pairs to compare: the two files, or the PNGs of two folders by name.
// Fails when the folders do not hold the same names.
bool Pairs(const CompareOptions& options, std::vector<std::pair<std::string, std::string>>& pairs, std::string& error)
{
    std::error_code ignored;
    const bool firstIsFolder = std::filesystem::is_directory(options.first, ignored);
    const bool secondIsFolder = std::filesystem::is_directory(options.second, ignored);
    if (firstIsFolder != secondIsFolder) {
        error = "compare two pictures or two folders, not a picture with a folder";
        return false;
    }
    if (!firstIsFolder) {
        pairs.emplace_back(options.first, options.second);
        return true;
    }
    const std::set<std::string> firstNames = PngNames(options.first, error);
    const std::set<std::string> secondNames = error.empty() ? PngNames(options.second, error) : std::set<std::string>{};
    if (!error.empty())
        return false;
    if (firstNames.empty()) {
        error = "'" + options.first + "' holds no PNG files";
        return false;
    }
    const auto allIn = [&error](const std::set<std::string>& names, const std::set<std::string>& others,
                           const std::string& folder) {
        for (const std::string& name : names)
            if (!others.count(name)) {
                error = "'" + name + "' is only in '" + folder + "'";
                return false;
            }
        return true;
    };
    if (!allIn(firstNames, secondNames, options.first) || !allIn(secondNames, firstNames, options.second))
        return false;
    for (const std::string& name : firstNames)
        pairs.emplace_back((std::filesystem::path(options.first) / name).string(),
            (std::filesystem::path(options.second) / name).string());
    return true;
}

bool ReadPremultiplied(const std::string& path, imageio::RgbaImage& image, std::string& error)
{
    if (!imageio::ReadPng(path, image, error))
        return false;
    imageio::Premultiply(image.pixels);
    return true;
}

std::string Decimal(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

} // namespace

int RunCompare(const std::vector<std::string>& arguments)
{
    const Verb& verb = *FindVerb("compare");
    std::string error;
    const std::optional<CompareOptions> parsed = ParseCompareOptions(arguments, error);
    if (!parsed)
        return UsageError(verb, error);
    const CompareOptions& options = *parsed;
    for (const std::string& path : {options.first, options.second}) {
        std::error_code ignored;
        if (!std::filesystem::exists(path, ignored))
            return Failure(verb, "no such file or folder: '" + path + "'");
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    if (!Pairs(options, pairs, error))
        return Failure(verb, error);

    int largest = 0;
    int differing = 0;
    for (const auto& [first, second] : pairs) {
        imageio::RgbaImage a;
        imageio::RgbaImage b;
        if (!ReadPremultiplied(first, a, error) || !ReadPremultiplied(second, b, error))
            return Failure(verb, error);
        const std::string name = std::filesystem::path(first).filename().string();
        if (a.width != b.width || a.height != b.height) {
            std::cout << name << "  sizes differ: " << a.width << 'x' << a.height << " and " << b.width << 'x'
                      << b.height << '\n';
            largest = 255;
            ++differing;
            continue;
        }
        const imageio::ImageDifference difference = imageio::CompareImages(a, b, options.tolerance);
        std::cout << name << "  largest " << difference.largest << "  mean " << Decimal(difference.mean)
                  << "  pixels over " << options.tolerance << ": " << difference.pixelsOver << '\n';
        largest = std::max(largest, difference.largest);
        if (difference.pixelsOver > 0)
            ++differing;
    }
    std::cout << pairs.size() << (pairs.size() == 1 ? " picture" : " pictures") << " compared (premultiplied), "
              << "largest difference " << largest << ", tolerance " << options.tolerance << ": "
              << (differing ? std::to_string(differing) + " differ" : std::string("the same")) << '\n';
    if (!std::cout.good())
        return kExitFailure;
    return differing ? kExitFailure : kExitOk;
}

} // namespace fx::fxhost
