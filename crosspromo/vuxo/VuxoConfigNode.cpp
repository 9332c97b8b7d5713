/*
 * Moves a stored service address from the former default to the current one.
 */
#include "crosspromo/vuxo/VuxoConfigNode.h"

namespace Velmora::CrossPromo::Vuxo {

bool VuxoConfigNode::UpgradeVersion() {
    if (serviceUrl != FormerDefaultServiceUrl)
        return false;
    serviceUrl = DefaultServiceUrl;
    return true;
}

} // namespace Velmora::CrossPromo::Vuxo
