#pragma once

#include "core/reflection/TypeRegistry.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora {
class PropertyTree;
}

namespace Game {

// One fault found in shipped content: the file, the JSON path inside it ("$.worlds[0].icon") and
// what is wrong and what is read instead.
struct ContentError {
    std::string file;
    std::string path;
    std::string message;

    [[nodiscard]] std::string ToString() const;
};

// Reads tuning data (JSON in the shapes of the registered game records) strictly against the
// record's fields: a value of the wrong kind, a number out of its field's range, an unknown
// enumeration name or an unknown member is reported with its path and leaves the field's default
// (a list element of the wrong kind is dropped); the rest of the document is still read.
class ContentReader {
public:
    ContentReader(const Velmora::TypeRegistry& types, std::string file, std::vector<ContentError>& errors);

    // Parses the text and fills `record` (of `type`); false when the text is no JSON object, which
    // is reported and leaves the record as it was.
    bool Read(std::string_view text, void* record, const Velmora::TypeInfo& type);
    template <typename T> bool Read(std::string_view text, T& record) {
        const Velmora::TypeInfo* type = types_.Find<T>();
        return type != nullptr && Read(text, &record, *type);
    }

    // A fault at `path`, added to the list and written to the error log.
    void Report(std::string path, std::string message);

private:
    void ReadTree(void* target, const Velmora::TypeInfo& type, const Velmora::PropertyTree& tree,
                  const std::string& path);
    void ReadRecord(void* target, const Velmora::TypeInfo& type, const Velmora::PropertyTree& tree,
                    const std::string& path);
    void ReadList(void* target, const Velmora::TypeInfo& type, const Velmora::PropertyTree& tree,
                  const std::string& path);
    // False (reported) when the text does not fit the scalar type; the target is left alone then
    // (a list element is dropped).
    bool ReadScalar(void* target, const Velmora::TypeInfo& type, std::string_view text, int kind,
                    const std::string& path, bool element = false);

    const Velmora::TypeRegistry& types_;
    std::string file_;
    std::vector<ContentError>& errors_;
};

} // namespace Game
