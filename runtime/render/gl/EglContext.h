#pragma once

#include <memory>
#include <string>

namespace Runtime {

// An OpenGL 3.3 core context with no window, made current on the calling thread: Mesa's surfaceless
// EGL platform (software GL when there is no GPU), for headless frames and screenshots.
class EglContext {
public:
    [[nodiscard]] static std::unique_ptr<EglContext> Create(std::string* error);
    ~EglContext();
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    [[nodiscard]] bool MakeCurrent() const;

private:
    struct Handles;
    explicit EglContext(std::unique_ptr<Handles> handles);
    std::unique_ptr<Handles> handles_;
};

} // namespace Runtime
