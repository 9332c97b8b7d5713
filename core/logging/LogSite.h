#pragma once

#include "core/base/SourceSite.h"

#include <string>
#include <string_view>
#include <vector>

namespace Velmora::FilteredLogger {

// Who logs: the calling function (captured at the call site) or a category named explicitly
// ("Velmora.Data.DataService.SaveAll"). Its categories are derived only when a filter needs them.
class LogSite {
public:
    [[nodiscard]] static constexpr LogSite Current(SourceSite where = SourceSite::Current()) noexcept {
        return LogSite(where.function, false);
    }
    [[nodiscard]] static constexpr LogSite Named(std::string_view category) noexcept {
        return LogSite(category, true);
    }

    // The categories of this site, outermost first: "Velmora", "Velmora.Data", ...,
    // "Velmora.Data.DataService.SaveAll". A function in a class without namespace gives only the
    // class name; a function without class gives its own name.
    [[nodiscard]] std::vector<std::string> Categories() const;

    // The dotted qualified name of a compiler function signature, without return type, template
    // arguments and parameters: "void A::B::C<T>::F(int) const" gives "A.B.C.F".
    [[nodiscard]] static std::string QualifiedName(std::string_view signature);

private:
    constexpr LogSite(std::string_view text, bool named) noexcept : text_(text), named_(named) {}
    std::string_view text_;
    bool named_ = false;
};

} // namespace Velmora::FilteredLogger
