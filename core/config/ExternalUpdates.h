#pragma once

namespace Velmora {

// Optional interfaces of objects handed out from a configuration document, used when a patch
// updates them in place.
class IExternalUpdateController {
public:
    virtual ~IExternalUpdateController() = default;
    // False: the object is left alone by in-place updates.
    [[nodiscard]] virtual bool WantsExternalUpdates() const = 0;
};

class IExternalUpdateNotifier {
public:
    virtual ~IExternalUpdateNotifier() = default;
    // Called after an in-place update changed the object.
    virtual void UpdatedExternally() = 0;
};

class IPropertyTreeUpdateWatcher {
public:
    virtual ~IPropertyTreeUpdateWatcher() = default;
    virtual void OwnerPropertyTreeUpdated() = 0;
};

// Former form of IPropertyTreeUpdateWatcher.
class IContainerUpdateWatcher {
public:
    virtual ~IContainerUpdateWatcher() = default;
    virtual void OwnerContainerUpdated() = 0;
};

} // namespace Velmora
