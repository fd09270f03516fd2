#pragma once
// The whole of a data file, read as bytes: nothing when it cannot be opened, is not a regular
// file (a pipe, a directory, a device) or a read fails.
#include <filesystem>
#include <optional>
#include <string>

namespace tess::boards {

std::optional<std::string> readFile(const std::filesystem::path& file);

}  // namespace tess::boards
