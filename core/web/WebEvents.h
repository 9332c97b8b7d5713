#pragma once

#include "core/base/Event.h"
#include "core/utility/ThreadUtility.h"

#include <memory>

namespace Velmora::Web::Detail {

// Raises one event of a request or download: nothing when no handler is subscribed; on the main
// thread, through its queue, when the request asks for that; else at once on this thread. `owner`
// holds the event alive until a queued raise has run.
template <typename Owner, typename... Args>
void RaiseEvent(bool toMainThread, const std::shared_ptr<Owner>& owner, const Event<Args...>& event,
                Args... args) {
    if (event.Empty())
        return;
    if (!toMainThread) {
        event.Raise(args...);
        return;
    }
    Utility::ThreadUtility::ExecuteOnMainThread([owner, &event, args...] { event.Raise(args...); });
}

// The message a failed HTTP answer carries: "The remote server returned an error: (404) Not Found."
[[nodiscard]] std::string HttpErrorMessage(int httpStatus, std::string_view reason);

} // namespace Velmora::Web::Detail
