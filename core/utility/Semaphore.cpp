/*
 * Counts holders and raises Locked or Unlocked only on the steps 0 to 1 and 1 to 0, after the
 * count has changed.
 */
#include "core/utility/Semaphore.h"

#include "core/diagnostics/Exceptions.h"

namespace Velmora {

void Semaphore::Raise() {
    if (value_++ == 0)
        Locked.Raise();
}

void Semaphore::Release() {
    if (value_ == 0) {
        Exceptions::Throw(
            InvalidOperationException("Semaphore exception: Value is 0 when trying to release"));
        return;
    }
    if (--value_ == 0)
        Unlocked.Raise();
}

} // namespace Velmora
