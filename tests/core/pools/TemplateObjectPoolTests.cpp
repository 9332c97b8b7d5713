/*
 * Checks how a pool makes copies of a template object and tracks them from creation to
 * destruction. The fixture supplies a world and a template with its own position, scale and
 * component value, so a test can tell which of them a copy takes over. Tests take copies with Get,
 * give them back with Release and compare counts, callback order and liveness, running a frame
 * where a destruction has to take effect. Templates come from an object in the world or from a
 * resource path, and the policy set through Exceptions decides whether a bad one throws or is
 * logged.
 */
#include "core/diagnostics/Exceptions.h"
#include "core/engine/SceneObjectTemplates.h"
#include "core/pools/TemplateObjectPool.h"
#include "runtime/testing/TestHost.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Velmora {
namespace {

class Marker final : public Runtime::Cloneable<Marker> {
public:
    int value = 0;
};

class TemplateObjectPoolTest : public ::testing::Test {
protected:
    // Templates and the error policy are reached through static calls, so both are reset here to
    // keep one test from affecting the next. This body runs before host is destroyed, so the world
    // still exists while the templates are cleared.
    ~TemplateObjectPoolTest() override {
        Engine::SceneObjectTemplates::Clear();
        Exceptions::Deinitialize();
    }

    [[nodiscard]] Runtime::GameObject& MakeTemplate() {
        Runtime::GameObject& object = host.world().CreateGameObject("Crate");
        object.transform().SetPosition({5.0f, 6.0f, 7.0f});
        object.transform().SetLocalScale({2.0f, 2.0f, 2.0f});
        object.AddComponent<Marker>().value = 42;
        return object;
    }

    Runtime::TestHost host;
};

TEST_F(TemplateObjectPoolTest, CopiesStartAtTheOriginBelowTheParentWithTheTemplateScaleOnRequest) {
    Runtime::GameObject& source = MakeTemplate();
    Runtime::GameObject& parent = host.world().CreateGameObject("Parent");
    parent.transform().SetPosition({1.0f, 0.0f, 0.0f});

    struct Case {
        Runtime::GameObject* parent;
        bool applyScale;
        glm::vec3 localPosition;
        glm::vec3 localScale;
    };
    for (const Case& c :
         {Case{nullptr, false, {0, 0, 0}, {2, 2, 2}}, Case{&parent, false, {-1, 0, 0}, {2, 2, 2}},
          Case{&parent, true, {-1, 0, 0}, {2, 2, 2}}}) {
        TemplateObjectPool<> pool(&source, c.parent, c.applyScale);
        const Runtime::Ref<Runtime::GameObject> copy = pool.Get();
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->name(), "Crate(Clone)");
        EXPECT_EQ(copy->parent(), c.parent);
        // The template stands at (5, 6, 7), yet the copy is placed at the world origin. Below a
        // parent at (1, 0, 0) that gives a local x of 0 - 1 = -1; without a parent local and world
        // positions agree.
        EXPECT_EQ(copy->transform().position(), glm::vec3(0.0f));
        EXPECT_EQ(copy->transform().localPosition(), c.localPosition);
        EXPECT_EQ(copy->transform().localScale(), c.localScale);
        EXPECT_EQ(copy->GetComponent<Marker>()->value, 42);
    }
}

TEST_F(TemplateObjectPoolTest, CallbacksFollowEachCopyThroughTheBoundedPool) {
    Runtime::GameObject& source = MakeTemplate();
    std::vector<std::string> calls;
    // The inner lambda keeps the text by pointer, which works because string literals last for the
    // whole program. It marks an empty reference, so a destroy call made after the object was gone
    // would show up as a different entry.
    const auto record = [&calls](const char* what) {
        return [&calls, what](const Runtime::Ref<Runtime::GameObject>& object) {
            calls.push_back(std::string(what) + (object ? "" : " (gone)"));
        };
    };
    TemplateObjectPool<> pool(&source, false,
                              {.objectCreated = record("created"),
                               .willDestroyObject = record("destroy"),
                               .objectTaken = record("taken"),
                               .objectReturned = record("returned")});
    // With room for one idle copy, releasing first keeps it, while releasing second goes over the
    // limit: it is reported as returned and then destroyed, which leaves a Count of 1.
    pool.MaximumInactiveElements(1);
    const auto first = pool.Get();
    const auto second = pool.Get();
    pool.Release(first);
    pool.Release(second);
    EXPECT_EQ(calls, (std::vector<std::string>{"created", "taken", "created", "taken", "returned", "returned",
                                               "destroy"}));
    EXPECT_EQ(pool.Count(), 1);
    host.RunFrames(1);
    EXPECT_FALSE(second);
    EXPECT_TRUE(first);
}

TEST_F(TemplateObjectPoolTest, TemplatesLoadByResourcePathAndAMissingOneIsReportedOnce) {
    int built = 0;
    // The builder runs for the first pool and its result serves the second too, so built stays 1.
    // It captures a local by reference and so must not run once this test has ended.
    Engine::SceneObjectTemplates::Register("Props/Crate", [&built](Runtime::GameObject& root) {
        ++built;
        root.AddComponent<Marker>().value = 7;
    });
    TemplateObjectPool<Marker> pool("Props/Crate", false);
    TemplateObjectPool<Marker> again("Props/Crate", false);
    EXPECT_EQ(built, 1);
    ASSERT_NE(pool.Template(), nullptr);
    EXPECT_EQ(pool.Template()->name(), "Crate");
    const Runtime::Ref<Marker> copy = pool.Get();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->value, 7);
    EXPECT_TRUE(copy->gameObject().activeInHierarchy());

    Exceptions::Initialize(std::make_shared<SmartProperty<std::string>>("false")); // errors are logged
    Testing::LogCapture log;
    TemplateObjectPool<> missing("Props/Nothing", false);
    EXPECT_EQ(log.Count("Resource Load Exception. The resource under Props/Nothing can't be found!"), 1u);
    EXPECT_EQ(missing.Template(), nullptr);
    // Under the logging policy a pool without a template can still be called: Get yields an empty
    // reference, and releasing that reference changes none of the counts.
    const auto empty = missing.Get();
    EXPECT_FALSE(empty);
    missing.Release(empty);
    EXPECT_EQ((std::vector<int>{missing.Count(), missing.Active(), missing.Inactive()}),
              (std::vector<int>{0, 0, 0}));
}

TEST_F(TemplateObjectPoolTest, BadTemplatesAreErrorsByThePolicy) {
    Exceptions::Initialize(std::shared_ptr<SmartProperty<std::string>>{}); // errors throw
    Runtime::GameObject& plain = host.world().CreateGameObject("Plain");
    // The cast selects the game object constructor for the null template.
    EXPECT_THROW(TemplateObjectPool<>(static_cast<Runtime::GameObject*>(nullptr), false), ArgumentException);
    EXPECT_THROW(TemplateObjectPool<>("Props/Nothing", false), ArgumentException);
    try {
        TemplateObjectPool<Marker> pool(&plain, false);
        FAIL() << "a template without the component was accepted";
    } catch (const ArgumentException& error) {
        EXPECT_EQ(error.Message(),
                  "TemplateObjectPool<Velmora.(anonymous namespace).Marker> requires component of "
                  "Velmora.(anonymous namespace).Marker type attached to template. Validate ");
    }
}

TEST_F(TemplateObjectPoolTest, TypedPoolsHandOutComponentsAndCallBothCallbacksInOrder) {
    Runtime::GameObject& source = MakeTemplate();
    std::vector<std::string> calls;
    // The first set of callbacks receives the component, the second the game object. On creation
    // the object's callback runs first, on destruction the component's does, so the typed calls
    // sit inside the untyped ones.
    TemplateObjectPool<Marker> pool(
        source.GetComponent<Marker>(), false,
        {.objectCreated =
             [&](const Runtime::Ref<Marker>& m) {
                 calls.push_back("typed created " + std::to_string(m->value));
             },
         .willDestroyObject =
             [&](const Runtime::Ref<Marker>& m) {
                 calls.push_back(m ? "typed destroy" : "typed destroy (gone)");
             },
         .objectTaken = [&](const Runtime::Ref<Marker>&) { calls.push_back("typed taken"); },
         .objectReturned =
             [&](const Runtime::Ref<Marker>&) {
                 calls.push_back("typed returned");
             }},
        {.objectCreated = [&](const auto&) { calls.push_back("created"); },
         .willDestroyObject =
             [&](const auto&) {
                 calls.push_back("destroy");
             }});
    const Runtime::Ref<Marker> marker = pool.Get();
    ASSERT_TRUE(marker);
    EXPECT_NE(&marker->gameObject(), &source);
    pool.Release(marker);
    pool.Clear();
    EXPECT_EQ(calls, (std::vector<std::string>{"created", "typed created 42", "typed taken", "typed returned",
                                               "typed destroy", "destroy"}));
    EXPECT_EQ(pool.Count(), 0);
}

TEST_F(TemplateObjectPoolTest, ACopyWhoseComponentWasDestroyedIsStillReleasedByIt) {
    Runtime::GameObject& source = MakeTemplate();
    TemplateObjectPool<Marker> pool(&source, false);
    const Runtime::Ref<Marker> marker = pool.Get();
    // Taken while the component is alive, because marker no longer leads to the copy after the
    // destruction.
    const Runtime::Ref<Runtime::GameObject> copy = &marker->gameObject();
    Runtime::Destroy(marker);
    host.RunFrames(1);
    // marker is empty by now, yet the pool must still find the copy it was handed out for and move
    // it from active to idle.
    pool.Release(marker);
    EXPECT_EQ(pool.Inactive(), 1);
    EXPECT_EQ(pool.Active(), 0);
    EXPECT_TRUE(copy);
}

} // namespace
} // namespace Velmora
