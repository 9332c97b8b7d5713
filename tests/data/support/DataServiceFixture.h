#pragma once

#include "core/host/BehaviourHostService.h"
#include "data/DataService.h"
#include "runtime/prefs/PreferencesStore.h"
#include "runtime/testing/TestHost.h"
#include "tests/data/support/DataFolders.h"
#include "tests/data/support/DataTestTypes.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

namespace DataTesting {

// Data services over one configuration node and a fresh preferences store below a temporary
// folder, saving through a behaviour host of their own.
class DataServiceFixture : public ::testing::Test {
protected:
    DataServiceFixture() {
        Runtime::PreferencesStore::ResetInstance();
        EXPECT_TRUE(Store().Open(folder / "data"));
        UseFoldersBelow(folder.Path());
        host.Initialize();
    }
    ~DataServiceFixture() override {
        host.Deinitialize();
        Runtime::PreferencesStore::ResetInstance();
    }
    static Runtime::PreferencesStore& Store() { return Runtime::PreferencesStore::Instance(); }

    // A new service, as a new start of the framework makes one, over the shared node and store.
    std::unique_ptr<Velmora::Data::DataService> Start(bool initialize = true) {
        auto service = std::make_unique<Velmora::Data::DataService>(registry.types);
        service->UseConfigNode(node);
        service->SaveController().BehaviourHostLocator = [this] {
            return &host;
        };
        if (initialize)
            service->Initialize();
        return service;
    }

    Runtime::TestHost frames;
    DataTypes registry;
    Testing::TempDir folder;
    Testing::LogCapture log;
    Velmora::Engine::BehaviourHostService host;
    std::shared_ptr<Velmora::Data::DataConfigNode> node = std::make_shared<Velmora::Data::DataConfigNode>();
};

} // namespace DataTesting
