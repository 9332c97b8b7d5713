/*
 * Cuts the name to 15 bytes first, because pthread_setname_np rejects longer names on Linux.
 */
#include "runtime/base/ThreadName.h"

#include <pthread.h>

#include <string>

namespace Runtime {

void SetCurrentThreadName(std::string_view name) {
    const std::string shortName(name.substr(0, 15));
    pthread_setname_np(pthread_self(), shortName.c_str());
}

} // namespace Runtime
