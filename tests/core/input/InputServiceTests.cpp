/*
 * Checks with a test host that InputService makes its event system object unless the configuration
 * says no, takes it away when it stops, and copes with others destroying that object first.
 */
#include "core/input/InputService.h"
#include "runtime/objects/World.h"
#include "runtime/testing/TestHost.h"
#include "runtime/ui/EventSystem.h"
#include "tests/support/ConfigDocument.h"

#include <gtest/gtest.h>

namespace Velmora::Input {
namespace {

TEST(InputServiceTest, TheEventSystemObjectFollowsTheNode) {
    struct Case {
        const char* document;
        bool created;
    };
    const Case cases[] = {
        {"{}", true},
        {R"({"inputConfig": {"createEventSystem": true}})", true},
        {R"({"inputConfig": {"createEventSystem": false}})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        Runtime::TestHost host;
        const Testing::ConfigDocument document(c.document);
        InputService service;
        service.Initialize();
        Runtime::GameObject* object = host.world().Find(InputService::EventSystemObjectName);
        EXPECT_EQ(object != nullptr, c.created);
        EXPECT_EQ(service.EventSystem() != nullptr, c.created);
        if (object != nullptr) {
            EXPECT_EQ(object->GetComponent<Runtime::UI::EventSystem>(), service.EventSystem());
        }
        host.RunFrames(1);
        service.Deinitialize();
        // The lookup by name waits for a frame, which gives the destruction time to finish. The
        // row that created nothing runs through the same calls and must end the same way.
        host.RunFrames(1);
        EXPECT_EQ(host.world().Find(InputService::EventSystemObjectName), nullptr);
        EXPECT_EQ(service.EventSystem(), nullptr);
    }
}

TEST(InputServiceTest, AnEventSystemDestroyedByOthersIsNotDestroyedAgain) {
    Runtime::TestHost host;
    const Testing::ConfigDocument document("{}");
    InputService service;
    service.Initialize();
    Runtime::Destroy(host.world().Find(InputService::EventSystemObjectName));
    // The service has to report null right after the Destroy call, before a frame has run, so that
    // Deinitialize finds nothing left to destroy.
    EXPECT_EQ(service.EventSystem(), nullptr);
    host.RunFrames(1);
    service.Deinitialize();
    host.RunFrames(1);
    EXPECT_FALSE(service.IsInitialized());
}

} // namespace
} // namespace Velmora::Input
