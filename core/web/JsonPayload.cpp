/*
 * Supplies the content type and method as function-local statics, so returned references do not
 * depend on the payload's lifetime.
 */
#include "core/web/JsonPayload.h"

namespace Velmora::Web {

const std::string& JsonPayload::ContentType() const {
    static const std::string type = "application/json";
    return type;
}

const std::string& JsonPayload::DefaultMethod() const {
    static const std::string method = "POST";
    return method;
}

} // namespace Velmora::Web
