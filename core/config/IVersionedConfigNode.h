#pragma once

namespace Velmora::Config {

// A node whose stored content has a format version; the authoring tools upgrade older content.
class IVersionedConfigNode {
public:
    virtual ~IVersionedConfigNode() = default;
    // Whether the node's content was changed.
    virtual bool UpgradeVersion() = 0;
};

} // namespace Velmora::Config
