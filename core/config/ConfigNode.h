#pragma once

#include "core/base/Event.h"
#include "core/config/ExternalUpdates.h"
#include "core/utility/GoogleSheetsCache.h"

#include <string>
#include <vector>

namespace Velmora::Config {

// A typed view of one sub-tree of the configuration document, converted by the JSON reader from
// the node class's registered fields. Each node class also declares `ConfigKey` (its key in the
// document) and `DefaultNodeFileName` (the name the authoring tools give its asset).
class ConfigNode : public IExternalUpdateController, public IExternalUpdateNotifier {
public:
    bool useThisConfig = true;
    bool isUpToDateWithConfig = true;
    GoogleSheetsCache googleSheetsCache;
    // Raised after a patch updated the node in place.
    Event<> UpdatedExternallyEvent;
    // The notice of the asset container the authoring tools keep nodes in, which has no source in
    // a running application: handlers are accepted and never called.
    Event<> ContainerUpdated;

    [[nodiscard]] virtual std::string Key() const = 0;
    [[nodiscard]] virtual bool SupportsCache() const { return true; }
    [[nodiscard]] virtual bool SupportsGoogleSheets() const { return false; }
    virtual void OnWillSerialize() {}
    virtual void OnDeserialization() {}
    // What makes the node's content unusable, one message each; a start refuses a document holding
    // such a node (ConfigTools::CheckConfig).
    [[nodiscard]] virtual std::vector<std::string> ConfigurationErrors() const { return {}; }
    [[nodiscard]] virtual bool IsValid() const { return ConfigurationErrors().empty(); }
    virtual bool Validate() { return false; }
    virtual void OnOwnerContainerUpdated() {}
    [[nodiscard]] bool WantsExternalUpdates() const override { return true; }
    void UpdatedExternally() override {
        OnContentExternallyUpdated();
        UpdatedExternallyEvent.Raise();
    }

protected:
    virtual void OnContentExternallyUpdated() {}
};

// A node that is a plain object, keyed by its class's stored type name.
class JsonConfigNode : public IExternalUpdateController, public IExternalUpdateNotifier {
public:
    Event<> UpdatedExternallyEvent;

    [[nodiscard]] bool WantsExternalUpdates() const override { return true; }
    void UpdatedExternally() override {
        OnContentExternallyUpdated();
        UpdatedExternallyEvent.Raise();
    }

protected:
    virtual void OnContentExternallyUpdated() {}
};

// The error policy's node; the policy itself reads "throwExceptions" of the sub-tree directly.
class DiagnosticsConfig : public ConfigNode {
public:
    static constexpr const char* ConfigKey = "diagnostics";
    static constexpr const char* DefaultFileName = "Diagnostics Config Node";

    bool throwExceptions = true;

    [[nodiscard]] std::string Key() const override { return ConfigKey; }
};

} // namespace Velmora::Config
