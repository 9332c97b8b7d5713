/*
 * Builds the text a failed HTTP answer carries, leaving out the reason and its leading space when
 * none came.
 */
#include "core/web/WebEvents.h"

#include "core/text/Format.h"

namespace Velmora::Web::Detail {

std::string HttpErrorMessage(int httpStatus, std::string_view reason) {
    if (reason.empty())
        return Format("The remote server returned an error: ({0}).", httpStatus);
    return Format("The remote server returned an error: ({0}) {1}.", httpStatus, reason);
}

} // namespace Velmora::Web::Detail
