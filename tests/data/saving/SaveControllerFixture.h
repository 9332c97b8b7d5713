/*
 * Runs a save controller against container controllers that write nothing: they record each
 * request and report the outcome the test chose. The constructor builds the configuration,
 * initializes the properties from it, adds one scripted controller per container, and only then
 * initializes the save controller and subscribes to its events. A test calls `saveController`,
 * finds the resulting requests in `calls` and the raised events in `events`, and can hold a save
 * open to look at the state in between.
 */
#pragma once

#include "core/host/BehaviourHostService.h"
#include "core/utility/ThreadUtility.h"
#include "data/controllers/DataContainerControllers.h"
#include "data/properties/Properties.h"
#include "data/saving/DataSaveController.h"
#include "runtime/testing/TestHost.h"
#include "tests/data/support/DataTestTypes.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace DataTesting {

// A loaded container controller whose saves are recorded and complete at once with `succeed`, or,
// with `holdCompletions`, when the test says (a save serializing on a worker).
class ScriptedController final : public Velmora::Data::DataContainerController {
public:
    using DataContainerController::DataContainerController;

    // One save request as it arrived. `keys` stays empty for "all", and for "properties"
    // `immediate` holds the `force` argument.
    struct Call {
        std::string kind; // "all", "properties", "property"
        std::vector<std::string> keys;
        bool immediate = false;
    };

    [[nodiscard]] bool IsInitialized() const override { return true; }
    // Answers before it returns, even with `holdCompletions` set: only the saves themselves can be
    // held.
    void CanSave(Callback callback) override { callback(canSave); }
    void SaveAllProperties(bool isImmediate, SaveCallback callback) override {
        Record({"all", {}, isImmediate},
               [callback = std::move(callback)](bool ok, const std::string& error) { callback(ok, error); });
    }
    void SaveProperties(const std::vector<std::shared_ptr<Velmora::Data::PropertyData>>& propertiesData,
                        bool force, SaveCallback callback) override {
        Call call{"properties", {}, force};
        for (const auto& p : propertiesData)
            call.keys.push_back(p->Key);
        Record(call,
               [callback = std::move(callback)](bool ok, const std::string& error) { callback(ok, error); });
    }
    void SaveProperty(const std::shared_ptr<Velmora::Data::PropertyData>& propertyData, bool isImmediate,
                      PropertySaveCallback callback) override {
        // The wrapper keeps the property data alive, so a held save can still hand back the same
        // object when it completes.
        Record({"property", {propertyData->Key}, isImmediate},
               [propertyData, callback = std::move(callback)](bool ok, const std::string& error) {
                   callback(propertyData, ok, error);
               });
    }
    // Completes the oldest held save.
    void CompleteNext() {
        // Needs at least one held save, as front() of an empty vector is undefined. The completion
        // leaves the list before it runs, so a callback that starts another save can append to
        // `held` without disturbing this one.
        auto next = std::move(held.front());
        held.erase(held.begin());
        // `succeed` and `error` are read now, not when the save was asked for: a save held while
        // `succeed` was true fails if the test clears the flag first.
        next(succeed, succeed ? std::string() : error);
    }

    bool succeed = true;
    bool canSave = true;
    bool holdCompletions = false;
    std::string error = "Save failed becase of provider error.";
    std::vector<Call> calls;
    std::vector<std::function<void(bool, const std::string&)>> held;

private:
    void Record(Call call, std::function<void(bool, const std::string&)> complete) {
        // The request is recorded before its completion runs, so a callback already finds it in
        // `calls`, and a save started from that callback comes after it.
        calls.push_back(std::move(call));
        if (holdCompletions)
            held.push_back(std::move(complete));
        else
            complete(succeed, succeed ? std::string() : error);
    }
};

// Containers "Internal", "A" and "B" (B batching), a property registry over them, a save controller
// with the named batcher, a behaviour host and frames of 1/60 s.
class SaveControllerFixture : public ::testing::Test {
protected:
    explicit SaveControllerFixture(const std::string& batcher = "TaskSaveRequestBatcher",
                                   float batchDuration = 0.0333f) {
        Velmora::Utility::ThreadUtility::SetMainThreadId();
        host.Initialize();
        config.internalDataContainer = std::make_shared<Velmora::Data::DataContainerConfiguration>();
        config.internalDataContainer->key = "Internal";
        config.internalDataContainer->uniqueDataIdentifier = "0";
        config.internalDataContainer->savingMode = Velmora::Data::SavingMode::ManualOnly;
        config.dataContainers.clear();
        for (const char* key : {"A", "B"}) {
            auto& container = config.dataContainers.emplace_back();
            container.key = key;
            container.uniqueDataIdentifier = key;
        }
        // Index 1 is "B", as the loop above adds "A" first. The default duration of 0.0333 s is
        // just under two frames (2/60 = 0.03333 s).
        config.dataContainers[1].enableSaveBatching = true;
        config.dataContainers[1].saveBatchingDuration = batchDuration;
        properties.Initialize(&config);
        for (const auto* configuration :
             Velmora::Data::DataConfigNodeExtensions::GetAllDataContainers(&config)) {
            auto controller = std::make_shared<ScriptedController>(configuration, "", &properties);
            // A plain pointer without ownership: it is good only while the shared pointer handed
            // to `controllers` is held.
            scripted[configuration->key] = controller.get();
            controllers.Add(controller);
        }
        saveController.BehaviourHostLocator = [this] {
            return &host;
        };
        EXPECT_TRUE(saveController.Initialize("Internal", batcher));
        for (auto* event : {&saveController.WillSaveContainer, &saveController.SavingContainerSucceeded,
                            &saveController.SavingContainerFailed, &saveController.WillSaveProperty,
                            &saveController.SavingPropertySucceeded, &saveController.SavingPropertyFailed,
                            &saveController.DataSaveError}) {
            // The name is looked up once and copied into the handler, which then writes entries
            // such as "WillSaveContainer:A".
            const std::string name = Name(*event);
            connections.emplace_back(
                event->Add([this, name](const std::string& key) { events.push_back(name + ":" + key); }));
        }
    }
    ~SaveControllerFixture() override {
        // A test may already have shut the host down itself.
        if (host.IsInitialized())
            host.Deinitialize();
    }

    std::string Name(const Velmora::Event<const std::string&>& event) const {
        const auto& c = saveController;
        if (&event == &c.WillSaveContainer)
            return "WillSaveContainer";
        if (&event == &c.SavingContainerSucceeded)
            return "SavingContainerSucceeded";
        if (&event == &c.SavingContainerFailed)
            return "SavingContainerFailed";
        if (&event == &c.WillSaveProperty)
            return "WillSaveProperty";
        if (&event == &c.SavingPropertySucceeded)
            return "SavingPropertySucceeded";
        if (&event == &c.SavingPropertyFailed)
            return "SavingPropertyFailed";
        // Whatever matched none of the addresses above ends here, so a further event in the
        // constructor's list needs its own branch.
        return "DataSaveError";
    }

    // A callback that records "key=true|false".
    Velmora::Data::DataSaveController::KeyCallback Recorder() {
        return [this](const std::string& key, bool ok) {
            reports.push_back(key + (ok ? "=true" : "=false"));
        };
    }
    [[nodiscard]] bool NoSaveStates() const {
        for (const char* key : {"Internal", "A", "B"})
            if (saveController.IsSavingContainer(key) || saveController.IsSavingPropertyInContainer(key))
                return false;
        return true;
    }

    Runtime::TestHost frames;
    Testing::LogCapture log;
    DataTypes registry;
    Velmora::Engine::BehaviourHostService host;
    Velmora::Data::DataConfigNode config;
    // Members are built in the order declared: `registry` has to precede `properties`, and
    // `properties` and `controllers` have to precede `saveController`, which takes their
    // addresses.
    Velmora::Data::Properties properties{registry.types};
    Velmora::Data::DataContainerControllers controllers;
    std::map<std::string, ScriptedController*> scripted;
    Velmora::Data::DataSaveController saveController{&properties, &controllers};
    // Declared after `saveController`, so the connections are dropped before the events they
    // belong to.
    std::vector<Velmora::ScopedConnection> connections;
    std::vector<std::string> events;
    std::vector<std::string> reports;
};

} // namespace DataTesting
