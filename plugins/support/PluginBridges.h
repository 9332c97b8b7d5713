#pragma once

#include <map>
#include <memory>
#include <typeindex>

namespace NativePlugins {

// The bridge of each plug-in class, found by its interface: the Linux build installs the
// simulations at start-up (`RegisterSimulatedPlugins`), a test may install its own. Callers treat
// a missing bridge as a plug-in that is not on the device. Main thread only.
class PluginBridges {
public:
    template <typename I> [[nodiscard]] static I* Get() {
        const auto found = Slots().find(std::type_index(typeid(I)));
        return found == Slots().end() ? nullptr : static_cast<I*>(found->second.get());
    }
    // The same, shared: for a caller that keeps calling it after a test has put another in its place.
    template <typename I> [[nodiscard]] static std::shared_ptr<I> Share() {
        const auto found = Slots().find(std::type_index(typeid(I)));
        return found == Slots().end() ? nullptr : std::static_pointer_cast<I>(found->second);
    }
    template <typename I> static void Set(std::shared_ptr<I> bridge) {
        if (bridge)
            Slots()[std::type_index(typeid(I))] = std::shared_ptr<void>(bridge, bridge.get());
        else
            Slots().erase(std::type_index(typeid(I)));
    }
    static void Clear() { Slots().clear(); }

private:
    static std::map<std::type_index, std::shared_ptr<void>>& Slots() {
        static std::map<std::type_index, std::shared_ptr<void>> slots;
        return slots;
    }
};

} // namespace NativePlugins
