#pragma once

#include "runtime/time/Clock.h"

#include <filesystem>
#include <optional>

namespace Runtime {

// A file's last access time in UTC ticks; none when the file cannot be examined.
[[nodiscard]] std::optional<Ticks> LastAccessTimeUtc(const std::filesystem::path& path);
// Sets the last access time, keeping the modification time; whether it worked.
bool SetLastAccessTimeUtc(const std::filesystem::path& path, Ticks utc);

} // namespace Runtime
