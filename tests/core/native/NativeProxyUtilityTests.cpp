/*
 * Checks the life of native proxies, components that are found by type and name on objects below
 * one shared parent. GetOrAddNativeProxy builds a proxy on first use and returns the same one
 * later, GetNativeProxy only looks, and RemoveNativeProxy ends it. A TestHost supplies the world
 * and runs the frames in which destroyed objects really go away.
 */
#include "core/native/NativeProxyUtility.h"
#include "runtime/testing/TestHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Velmora::Native {
namespace {

// Records whether it started after its initializer ran.
class Receiver : public Runtime::Cloneable<Receiver> {
public:
    bool initialized = false;
    bool awakeAfterInitialization = false;

protected:
    // Copies the flag as it is at this moment. If Awake ran before the initializer, the copy would
    // stay false.
    void Awake() override { awakeAfterInitialization = initialized; }
};
class OtherReceiver final : public Runtime::Cloneable<OtherReceiver> {};
class Helper final : public Runtime::Cloneable<Helper> {};

TEST(NativeProxyUtilityTest, ReceiversAreMadeOncePerTypeAndNameBelowTheKeptParent) {
    Runtime::TestHost host;
    int initializations = 0;
    std::size_t componentCount = 0;
    // Receives the proxy and the components of its object, so it can set both up before they
    // start.
    const auto initializer = [&](Receiver& receiver, std::vector<Runtime::Component*> components) {
        receiver.initialized = true;
        ++initializations;
        componentCount = components.size();
    };
    Receiver& first = NativeProxyUtility::GetOrAddNativeProxy<Receiver>("StoreBridge", initializer,
                                                                        {NativeProxyUtility::Add<Helper>()});
    // The proxy exists by now, so the initializer is not run a second time and the count stays at
    // 1.
    Receiver& again = NativeProxyUtility::GetOrAddNativeProxy<Receiver>("StoreBridge", initializer);
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(initializations, 1);
    EXPECT_EQ(componentCount, 3u); // transform, receiver, helper
    EXPECT_TRUE(first.awakeAfterInitialization);
    EXPECT_TRUE(first.gameObject().activeInHierarchy());
    EXPECT_EQ(first.gameObject().name(), "StoreBridge");
    EXPECT_EQ(first.gameObject().parent(), &NativeProxyUtility::NativeProxyParent());
    EXPECT_EQ(NativeProxyUtility::NativeProxyParent().name(), "NativeProxyParent");
    EXPECT_EQ(NativeProxyUtility::NativeProxyParent().sceneHandle(), Runtime::World::kKeptSceneHandle);

    // The type is part of the key: the same name with another type gives a separate object.
    OtherReceiver& other = NativeProxyUtility::GetOrAddNativeProxy<OtherReceiver>("StoreBridge");
    EXPECT_NE(&other.gameObject(), &first.gameObject());
    EXPECT_EQ(NativeProxyUtility::GetNativeProxy<Receiver>("StoreBridge"), &first);
    // A plain lookup creates nothing and returns null for an unknown name.
    EXPECT_EQ(NativeProxyUtility::GetNativeProxy<Receiver>("Nobody"), nullptr);

    // A Ref turns false once its object is gone, so it can be tested after the removal, when the
    // reference first may no longer be used.
    const Runtime::Ref<Runtime::GameObject> object = &first.gameObject();
    // The lookup forgets the proxy at once, while the object is checked only after a frame has
    // run. The OtherReceiver of the same name is left alone.
    NativeProxyUtility::RemoveNativeProxy<Receiver>("StoreBridge");
    EXPECT_EQ(NativeProxyUtility::GetNativeProxy<Receiver>("StoreBridge"), nullptr);
    host.RunFrames(1);
    EXPECT_FALSE(object);
    EXPECT_NE(NativeProxyUtility::GetNativeProxy<OtherReceiver>("StoreBridge"), nullptr);
    NativeProxyUtility::RemoveNativeProxy<OtherReceiver>("StoreBridge");
    NativeProxyUtility::RemoveNativeProxy<OtherReceiver>("StoreBridge"); // nothing left: no effect
}

TEST(NativeProxyUtilityTest, AReceiverDestroyedFromOutsideIsMadeAgain) {
    Runtime::TestHost host;
    Receiver& first = NativeProxyUtility::GetOrAddNativeProxy<Receiver>("Ads");
    const Runtime::Ref<Receiver> old = &first;
    // Goes past the utility, which is not told. The next GetOrAddNativeProxy has to notice that
    // its proxy is dead and build another instead of returning it.
    Runtime::Destroy(&first.gameObject());
    host.RunFrames(1);
    Receiver& second = NativeProxyUtility::GetOrAddNativeProxy<Receiver>("Ads");
    EXPECT_FALSE(old);
    EXPECT_TRUE(second.gameObject().activeInHierarchy());
    NativeProxyUtility::RemoveNativeProxy<Receiver>("Ads");
}

} // namespace
} // namespace Velmora::Native
