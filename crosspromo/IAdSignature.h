#pragma once

#include <cstdint>
#include <string>

namespace Velmora::CrossPromo {

// A store attribution signature for one promoted app, as the server signs it.
class IAdSignature {
public:
    virtual ~IAdSignature() = default;

    [[nodiscard]] virtual std::string Signature() const = 0;
    [[nodiscard]] virtual std::string Nonce() const = 0;
    [[nodiscard]] virtual std::int64_t Timestamp() const = 0;
    [[nodiscard]] virtual std::uint16_t CampaignId() const = 0;
    [[nodiscard]] virtual std::string PromotedAppId() const = 0;
    [[nodiscard]] virtual std::string PromotingAppId() const = 0;
};

} // namespace Velmora::CrossPromo
