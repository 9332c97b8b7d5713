#pragma once

#include "game/wrappers/QvSdkWrapper.h"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

namespace Game::UI {

// Ties a rewarded-video (or any deferred) answer to the offer it was asked for. `Ask` hands out a
// callback that reaches `handler` only while its ticket is current: `Withdraw` (the offer was
// claimed, declined, skipped or hidden), a newer `Ask` or the owner's end void it, and a void
// ticket's answer is logged and dropped. So a late video answer can never pay for an offer the
// player has already left, or pay a second time.
//   video_.Ask<Result>("double_reward", [this](Result result) { ... })
class VideoTicket {
public:
    using Result = Wrappers::QvSdkWrapper::AdvertisementResult;

    VideoTicket() = default;
    ~VideoTicket() { Withdraw(); }
    // A copy (a copied window) has no offer outstanding.
    VideoTicket(const VideoTicket&) {}
    VideoTicket& operator=(const VideoTicket&) = delete;

    template <typename... Args>
    [[nodiscard]] std::function<void(Args...)> Ask(std::string offer,
                                                   std::type_identity_t<std::function<void(Args...)>> handler) {
        return [ticket = Issue(), offer = std::move(offer), handler = std::move(handler)](Args... args) {
            if (!*ticket) {
                Ignored(offer);
                return;
            }
            handler(args...);
        };
    }
    void Withdraw();
    [[nodiscard]] bool IsOpen() const { return current_ && *current_; }

private:
    std::shared_ptr<bool> Issue();
    static void Ignored(const std::string& offer);
    std::shared_ptr<bool> current_;
};

} // namespace Game::UI
