/*
 * Converts between the file system's seconds and nanoseconds since 1970 and Ticks of 100
 * nanoseconds. Both directions follow symbolic links.
 */
#include "runtime/platform/FileTimes.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace Runtime {

std::optional<Ticks> LastAccessTimeUtc(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return kUnixEpochTicks + static_cast<Ticks>(info.st_atim.tv_sec) * kTicksPerSecond +
           static_cast<Ticks>(info.st_atim.tv_nsec) / 100;
}

bool SetLastAccessTimeUtc(const std::filesystem::path& path, Ticks utc) {
    const Ticks sinceEpoch = utc - kUnixEpochTicks;
    Ticks seconds = sinceEpoch / kTicksPerSecond;
    Ticks rest = sinceEpoch % kTicksPerSecond;
    // Division rounds toward zero, but tv_nsec may not be negative. One tick before 1970 gives 0
    // and -1, which becomes second -1 plus 999,999,900 nanoseconds.
    if (rest < 0) {
        rest += kTicksPerSecond;
        --seconds;
    }
    struct timespec times[2] = {};
    times[0].tv_sec = static_cast<time_t>(seconds);
    times[0].tv_nsec = static_cast<long>(rest * 100);
    times[1].tv_nsec = UTIME_OMIT;
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

} // namespace Runtime
