#pragma once

#include "core/utility/ThreadUtility.h"
#include "runtime/testing/TestHost.h"

namespace ServicesTesting {

// Frames for `seconds` of unscaled time, each followed by the main-thread pump that the behaviour
// host runs in a real start, so that answers posted from plug-in threads arrive.
inline void RunPumped(Runtime::TestHost& host, double seconds) {
    for (int frame = 0; frame < static_cast<int>(seconds * 60.0 + 0.5); ++frame) {
        host.RunFrames(1);
        Velmora::Utility::ThreadUtility::InvokeAwaitingCallbacks();
    }
}

} // namespace ServicesTesting
