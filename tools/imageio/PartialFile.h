// Files that appear under their name only once complete: written under a
// temporary name beside the final one and renamed when done, so a crash, a
// full disk or a failed encoder never leaves a file that looks finished.
#pragma once

#include <string>

namespace fx::imageio {

// The temporary name a file is written under before it is committed.
std::string PartialName(const std::string& path);

// Renames the partial file to `path`, replacing an older one. False with a
// sentence in `error`; the partial file is removed either way.
bool CommitPartial(const std::string& path, std::string& error);

// Removes the partial file of `path`, if any.
void DiscardPartial(const std::string& path);

} // namespace fx::imageio
