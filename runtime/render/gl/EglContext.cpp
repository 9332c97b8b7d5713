/*
 * Opens a surfaceless EGL display, makes an OpenGL 3.3 core context on it and binds that to the
 * calling thread. No surface is bound with it, so drawing has to go to framebuffer objects. Create
 * takes the steps in the order EGL needs and returns an empty pointer, with the reason, at the
 * first one that fails. The EGL handles sit in a private struct, which keeps EGL types out of the
 * header.
 */
#include "runtime/render/gl/EglContext.h"

#include <epoxy/egl.h>

#include <cstring>
#include <vector>

namespace Runtime {

struct EglContext::Handles {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
};

namespace {

bool HasExtension(const char* list, const char* name) {
    // eglQueryString gives null when it has no list to offer, which counts as not having the
    // extension.
    if (!list)
        return false;
    const std::size_t length = std::strlen(name);
    // Only whole names match: a search for "EGL_KHR_image" passes over "EGL_KHR_image_base",
    // because the character after the match is '_' and not a space or the end.
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += length)
        if ((p == list || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0'))
            return true;
    return false;
}

EGLDisplay OpenDisplay() {
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless"))
        return eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    return EGL_NO_DISPLAY;
}

} // namespace

std::unique_ptr<EglContext> EglContext::Create(std::string* error) {
    const auto fail = [error](const char* what) {
        if (error)
            *error = what;
        return std::unique_ptr<EglContext>{};
    };
    auto handles = std::make_unique<Handles>();
    handles->display = OpenDisplay();
    if (handles->display == EGL_NO_DISPLAY)
        return fail("EGL: no surfaceless display (EGL_MESA_platform_surfaceless missing)");
    EGLint major = 0, minor = 0;
    if (!eglInitialize(handles->display, &major, &minor))
        return fail("EGL: eglInitialize failed");
    if (!HasExtension(eglQueryString(handles->display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) {
        return fail("EGL: EGL_KHR_surfaceless_context missing");
    }
    // eglCreateContext makes a context for the API bound on this thread, and OpenGL ES is the
    // default, so this has to come first.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        return fail("EGL: desktop OpenGL not available");
    }
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    if (!eglChooseConfig(handles->display, configAttributes, &config, 1, &configCount) || configCount == 0)
        config = nullptr; // surfaceless contexts may go without a config (EGL_KHR_no_config_context)
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                        3,
                                        EGL_CONTEXT_MINOR_VERSION,
                                        3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_NONE};
    handles->context = eglCreateContext(handles->display, config, EGL_NO_CONTEXT, contextAttributes);
    if (handles->context == EGL_NO_CONTEXT) {
        return fail("EGL: cannot create an OpenGL 3.3 core context");
    }
    // From here the object owns the context, so a failure to make it current still destroys it on
    // the way out.
    auto context = std::unique_ptr<EglContext>(new EglContext(std::move(handles)));
    if (!context->MakeCurrent())
        return fail("EGL: cannot make the context current");
    return context;
}

EglContext::EglContext(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}

EglContext::~EglContext() {
    // EGL puts off destroying a context that is still current, so it is released from this thread
    // first.
    if (eglGetCurrentContext() == handles_->context)
        eglMakeCurrent(handles_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    // The display is one per process and shared by every context on it, so it stays initialised.
    eglDestroyContext(handles_->display, handles_->context);
}

bool EglContext::MakeCurrent() const {
    return eglMakeCurrent(handles_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, handles_->context) == EGL_TRUE;
}

} // namespace Runtime
