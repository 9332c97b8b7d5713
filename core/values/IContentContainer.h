#pragma once

#include <utility>

namespace Velmora {

// Something that shows one value of type T and can be given a new one.
template <typename T> class IContentContainer {
public:
    virtual ~IContentContainer() = default;
    [[nodiscard]] virtual T Content() const = 0;
    virtual void Content(T value) = 0;
};

// Lets one class be a content container of several types. C++ cannot overload Content by its
// result alone, so each form forwards to the owner's ReadContent(tag) and WriteContent(value).
template <typename Owner, typename T> class ContentContainerOf : public IContentContainer<T> {
public:
    struct Tag {};

    [[nodiscard]] T Content() const final { return static_cast<const Owner&>(*this).ReadContent(Tag{}); }
    void Content(T value) final { static_cast<Owner&>(*this).WriteContent(std::move(value)); }
};

} // namespace Velmora
