/*
 * Opens a data service with two containers over a preferences store on disk and closes it again at
 * the end of its scope. The store and the folders belong to the whole process, so only one object
 * can be in use at a time; a later one over the same folder stands for the next run.
 */
#pragma once

#include "core/engine/Application.h"
#include "core/utility/ThreadUtility.h"
#include "data/DataService.h"
#include "runtime/platform/Folders.h"
#include "runtime/prefs/PreferencesStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace DataTesting {

// The containers rovanto ships ("Local" and "Cloud") over the store in `folder`, as a run of the
// program opens them.
class ShippedContainers {
public:
    ShippedContainers(Velmora::TypeRegistry& types, const std::filesystem::path& folder) {
        Runtime::PreferencesStore::ResetInstance();
        EXPECT_TRUE(Runtime::PreferencesStore::Instance().Open(folder));
        Runtime::Folders folders;
        folders.data = folder;
        folders.persistent = folder;
        folders.cache = folder / "cache";
        Runtime::SetCurrentFolders(folders);
        Velmora::Engine::Application::CacheRuntimeValues();
        Velmora::Utility::ThreadUtility::SetMainThreadId();
        auto node = std::make_shared<Velmora::Data::DataConfigNode>();
        // The second container starts as a copy of the node's first one, which must exist, and
        // needs its own key and identifier to be told apart.
        auto& cloud = node->dataContainers.emplace_back(node->dataContainers.front());
        cloud.key = "Cloud";
        cloud.uniqueDataIdentifier = "1";
        node->defaultCloudDataContainerKey = "Cloud";
        for (auto& container : node->dataContainers)
            container.savingMode = Velmora::Data::SavingMode::ManualOnly;
        service = std::make_unique<Velmora::Data::DataService>(types);
        service->UseConfigNode(node);
        service->Initialize();
    }
    ~ShippedContainers() {
        // The service goes before the store it works on is reset.
        service->Deinitialize();
        service.reset();
        Runtime::PreferencesStore::ResetInstance();
    }
    std::unique_ptr<Velmora::Data::DataService> service;
};

} // namespace DataTesting
