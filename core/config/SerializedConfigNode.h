#pragma once

#include "core/config/ConfigNode.h"
#include "core/json/IGenericDataProvider.h"
#include "core/tree/PropertyTree.h"

#include <memory>
#include <string>
#include <string_view>

namespace Velmora::Config {

// A node that carries free-form data as JSON text, among it the values of its generic fields. The
// text is parsed on first use; changes are written back by UpdateIfDirty, which also runs just
// before the node is serialized. Text that does not parse is reported and read as no data; it is
// kept until the data is changed.
class SerializedConfigNode : public ConfigNode, public Serialization::Json::IGenericDataProvider {
public:
    std::string serializedGenericData;
    bool isDirty = false;

    [[nodiscard]] std::shared_ptr<PropertyTree> GenericData() override;
    // Also marks the node as no longer the document's copy.
    void MarkDirty() override;
    void UpdateIfDirty() override;
    [[nodiscard]] std::shared_ptr<PropertyTree> GetGenericData(std::string_view path) override;
    std::shared_ptr<PropertyTree> GetOrCreateGenericData(std::string_view path) override;

    void OnWillSerialize() override { UpdateIfDirty(); }

private:
    [[nodiscard]] std::shared_ptr<PropertyTree> Walk(std::string_view path, bool create);

    std::shared_ptr<PropertyTree> genericData_;
};

} // namespace Velmora::Config
