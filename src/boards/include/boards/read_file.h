#pragma once
// The whole of a data file, read as bytes: nothing when it cannot be opened or a read fails.
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace tess::boards {

inline std::optional<std::string> readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

}  // namespace tess::boards
