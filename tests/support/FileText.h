#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace Testing {

// The whole content of a file as bytes; empty when it cannot be read.
[[nodiscard]] std::string ReadFile(const std::filesystem::path& path);
// Replaces the file's content with `bytes`.
void WriteFile(const std::filesystem::path& path, std::string_view bytes);

} // namespace Testing
