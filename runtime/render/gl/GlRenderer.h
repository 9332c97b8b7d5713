#pragma once

#include "runtime/render/IRenderer.h"
#include "runtime/render/gl/EglContext.h"
#include "runtime/render/gl/GlProgram.h"
#include "runtime/text/FontFace.h"
#include "runtime/text/GlyphAtlas.h"
#include "runtime/ui/UiDrawList.h"

#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Runtime {

// The OpenGL 3.3 core backend. It draws every frame into its own framebuffer (colour, depth and
// stencil), so a window and a headless run produce the same pixels and either can be read back;
// `Present` copies the frame to the window. Mesh buffers are made on first use and dropped once
// their mesh is gone.
class GlRenderer final : public IRenderer {
public:
    // Needs a current OpenGL 3.3 core context; `context`, when given, is owned and outlives the GL
    // objects.
    [[nodiscard]] static std::unique_ptr<GlRenderer>
    Create(glm::ivec2 size, std::unique_ptr<EglContext> context, std::string* error);
    ~GlRenderer() override;

    [[nodiscard]] glm::ivec2 Size() const override { return size_; }
    void SetSize(glm::ivec2 size) override;
    void Render(const RenderFrame& frame) override;
    [[nodiscard]] RenderStats LastFrameStats() const override { return stats_; }
    [[nodiscard]] std::uint32_t CreateTexture(const Image& image) override;
    void DestroyTexture(std::uint32_t texture) override;
    void UpdateTexture(std::uint32_t texture, const Image& image) override;
    [[nodiscard]] std::optional<Image> ReadPixels() override;
    void Present(glm::ivec2 windowSize) override;
    [[nodiscard]] std::uint32_t AddFont(std::shared_ptr<const FontFace> face) override;

private:
    struct GpuMesh {
        std::weak_ptr<const Mesh> mesh;
        GLuint vao = 0, vertexBuffer = 0, indexBuffer = 0;
        GLsizei indexCount = 0;
    };
    struct ColorVertex {
        glm::vec3 position;
        glm::vec4 color;
    };

    explicit GlRenderer(std::unique_ptr<EglContext> context) : context_(std::move(context)) {}
    bool Initialise(glm::ivec2 size, std::string* error);
    bool MakeTarget(glm::ivec2 size);
    void FreeTarget();
    const GpuMesh& Upload(const std::shared_ptr<const Mesh>& mesh);
    void DropUnusedMeshes();

    void DrawCamera(const RenderFrame& frame, const CameraView& camera);
    void DrawMesh(const MeshDraw& draw, bool outlinePass);
    void DrawColorTriangles(const std::vector<ColorVertex>& vertices);
    void DrawUi(const RenderFrame& frame);
    const FontFace* Font(std::uint32_t font);
    // Appends the quads of one glyph command; false when the atlas started over meanwhile.
    bool AddGlyphQuads(const UI::UiDrawList& list, const UI::UiDrawCommand& command,
                       std::vector<UI::UiVertex>& vertices, std::vector<std::uint32_t>& indices);
    void UploadAtlas();

    std::unique_ptr<EglContext> context_;
    glm::ivec2 size_{0};
    GLuint framebuffer_ = 0, colorBuffer_ = 0, depthStencilBuffer_ = 0;
    GlProgram meshProgram_, colorProgram_, uiProgram_;
    GLuint colorVao_ = 0, colorBuffer3d_ = 0;
    GLuint uiVao_ = 0, uiVertexBuffer_ = 0, uiIndexBuffer_ = 0;
    std::unordered_map<std::uint64_t, GpuMesh> meshes_;
    std::unordered_map<std::uint32_t, GLuint> textures_;
    std::uint32_t nextTexture_ = 1;
    std::vector<std::shared_ptr<const FontFace>> fonts_; // index = font id; 0 is loaded on first use
    bool triedDefaultFont_ = false;
    GlyphAtlas atlas_{1024};
    GLuint atlasTexture_ = 0;
    std::uint64_t atlasVersion_ = 0;
    RenderStats stats_;
    bool drewFrame_ = false;
};

} // namespace Runtime
