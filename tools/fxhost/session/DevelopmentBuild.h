// A development build of an FXBase plug-in (the `-dev` target of each
// plug-in, cmake/Plugin.cmake) reads its effect's GLSL files at every
// instantiation; its description names them. What watch needs of it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fx::fxhost {

// The files the description names, or none for any other plug-in.
std::vector<std::string> DevelopmentFiles(const std::string& description);

// What the files look like now: a save changes one of them.
struct FileStamp {
    std::filesystem::file_time_type written{};
    std::uintmax_t size = 0;
    bool exists = false;
    bool operator==(const FileStamp& other) const
    {
        return written == other.written && size == other.size && exists == other.exists;
    }
};
std::vector<FileStamp> StampFiles(const std::vector<std::string>& files);

} // namespace fx::fxhost
