#pragma once

#include "runtime/objects/Component.h"
#include "runtime/objects/Ref.h"

#include <functional>
#include <memory>
#include <vector>

namespace Velmora::Audio {

// A watch kept by the supervisor until its test passes (or at once, without a test).
class IObservationRequest {
public:
    virtual ~IObservationRequest() = default;
    [[nodiscard]] virtual bool IsCompleted() = 0;
    virtual void ValidateConditionFulfilled() = 0;
};

// The per-frame watcher of playing sounds, on a hidden "Supervisor" object kept across scene
// loads and made on first use. Each frame the complete requests are taken out first, in list
// order, and then fulfilled, so a callback may add requests; those are first tested next frame.
class Supervisor final : public Runtime::Component {
public:
    static constexpr const char* SceneObjectName = "Supervisor";

    template <typename T>
    static void Observe(T objectToObserve, std::function<bool(const T&)> validateFunction,
                        std::function<void(const T&)> validateConditionFulfilled) {
        Add(std::make_unique<Request<T>>(std::move(objectToObserve), std::move(validateFunction),
                                         std::move(validateConditionFulfilled)));
    }
    static void StopWatchingAll();
    // Stops watching and destroys the hidden object; the next Observe makes a new one.
    static void Deinitialize();
    [[nodiscard]] static std::size_t ObservedCount();

    [[nodiscard]] std::unique_ptr<Runtime::Component> Clone() const override {
        return std::make_unique<Supervisor>();
    }

protected:
    void Update() override;

private:
    template <typename T> class Request final : public IObservationRequest {
    public:
        Request(T object, std::function<bool(const T&)> validate, std::function<void(const T&)> fulfilled)
            : object_(std::move(object)), validate_(std::move(validate)), fulfilled_(std::move(fulfilled)) {}
        [[nodiscard]] bool IsCompleted() override { return !validate_ || validate_(object_); }
        void ValidateConditionFulfilled() override {
            if (fulfilled_)
                fulfilled_(object_);
        }

    private:
        T object_;
        std::function<bool(const T&)> validate_;
        std::function<void(const T&)> fulfilled_;
    };

    static void Add(std::unique_ptr<IObservationRequest> request);
    [[nodiscard]] static Supervisor& Instance();

    std::vector<std::unique_ptr<IObservationRequest>> observedObjects_;
    std::vector<std::unique_ptr<IObservationRequest>> removeList_;
};

} // namespace Velmora::Audio
