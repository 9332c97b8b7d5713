#pragma once

#include <epoxy/gl.h>

#include <string>
#include <string_view>

namespace Runtime {

// A linked shader program; uniforms are looked up once by name.
class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    [[nodiscard]] bool Build(std::string_view vertexSource, std::string_view fragmentSource,
                             std::string* error);
    void Use() const { glUseProgram(program_); }
    [[nodiscard]] GLint Uniform(const char* name) const { return glGetUniformLocation(program_, name); }

private:
    GLuint program_ = 0;
};

} // namespace Runtime
