/*
 * Implements the shared flag that a handed-out callback checks when it is called.
 */
#include "game/ui/VideoTicket.h"

#include "core/logging/Log.h"

namespace Game::UI {

std::shared_ptr<bool> VideoTicket::Issue() {
    Withdraw();
    current_ = std::make_shared<bool>(true);
    return current_;
}

void VideoTicket::Ignored(const std::string& offer) {
    Velmora::Log::Info("An answer for the offer '" + offer + "' came after the offer was withdrawn; it is ignored.");
}

void VideoTicket::Withdraw() {
    // Cleared before release, because callbacks still hold this flag.
    if (current_)
        *current_ = false;
    current_.reset();
}

} // namespace Game::UI
