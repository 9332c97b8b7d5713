/*
 * Draws a RenderFrame with OpenGL 3.3 into an offscreen framebuffer, from which the picture is
 * read back or copied to a window. Render clears the target, then draws the cameras below the
 * interface, the interface, and the cameras above it. Meshes go to the GPU when first drawn and
 * are dropped once nobody holds them; glyphs are placed in one atlas texture while the interface
 * is being built. GL state such as masks, blending and scissor carries over from one step to the
 * next, so the order of calls matters.
 */
#include "runtime/render/gl/GlRenderer.h"

#include "runtime/base/Log.h"
#include "runtime/render/LayerMask.h"
#include "runtime/render/RendererFactory.h"
#include "runtime/render/gl/GlShaders.h"
#include "runtime/text/FontLocator.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Runtime {

namespace {

// The stencil value that outlined meshes leave on their pixels; the outline pass skips pixels that
// hold it.
constexpr GLint kStencilOutlined = 1;

} // namespace

// With a `context` the renderer owns it and makes it current itself; with null it uses whatever
// context is current on the calling thread. Either way a context has to be current already when
// this is called.
std::unique_ptr<GlRenderer> GlRenderer::Create(glm::ivec2 size, std::unique_ptr<EglContext> context,
                                               std::string* error) {
    auto renderer = std::unique_ptr<GlRenderer>(new GlRenderer(std::move(context)));
    if (!renderer->Initialise(size, error))
        return nullptr;
    return renderer;
}

bool GlRenderer::Initialise(glm::ivec2 size, std::string* error) {
    // epoxy gives the version as ten times the major number plus the minor one, so 3.3 is 33.
    if (epoxy_gl_version() < 33) {
        if (error)
            *error = "OpenGL 3.3 is not available";
        return false;
    }
    if (!meshProgram_.Build(GlShaders::kMeshVertex, GlShaders::kMeshFragment, error) ||
        !colorProgram_.Build(GlShaders::kColorVertex, GlShaders::kColorFragment, error) ||
        !uiProgram_.Build(GlShaders::kUiVertex, GlShaders::kUiFragment, error))
        return false;
    if (!MakeTarget(size)) {
        if (error)
            *error = "cannot make an offscreen framebuffer";
        return false;
    }

    // Lines and particles share this vertex array: attribute 0 is the position, attribute 1 the
    // colour. The buffer is filled anew by each DrawColorTriangles.
    glGenVertexArrays(1, &colorVao_);
    glGenBuffers(1, &colorBuffer3d_);
    glBindVertexArray(colorVao_);
    glBindBuffer(GL_ARRAY_BUFFER, colorBuffer3d_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                          reinterpret_cast<void*>(offsetof(ColorVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                          reinterpret_cast<void*>(offsetof(ColorVertex, color)));

    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVertexBuffer_);
    glGenBuffers(1, &uiIndexBuffer_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVertexBuffer_);
    // The index buffer binding is part of the vertex array's state, so it is made while uiVao_ is
    // bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIndexBuffer_);
    using UI::UiVertex;
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, colour)));
    glBindVertexArray(0);
    glGenTextures(1, &atlasTexture_);
    // Slot 0 is kept for the default font, which Font() loads when it is first asked for.
    fonts_.resize(1);

    // Texture 0: one white texel, so untextured interface shapes are just their colour.
    Image white(1, 1);
    std::fill(white.pixels.begin(), white.pixels.end(), std::uint8_t{255});
    // CreateTexture hands out ids from this counter, so the white texture has to be the first one
    // made. DrawUi relies on id 0 being there, and UpdateTexture and DestroyTexture leave it
    // alone.
    nextTexture_ = 0;
    (void)CreateTexture(white);
    return true;
}

GlRenderer::~GlRenderer() {
    // The deletes below act on the current context, which may be another one by now.
    if (context_)
        (void)context_->MakeCurrent();
    for (auto& [id, gpu] : meshes_) {
        glDeleteVertexArrays(1, &gpu.vao);
        glDeleteBuffers(1, &gpu.vertexBuffer);
        glDeleteBuffers(1, &gpu.indexBuffer);
    }
    for (auto& [id, texture] : textures_)
        glDeleteTextures(1, &texture);
    glDeleteTextures(1, &atlasTexture_);
    glDeleteVertexArrays(1, &colorVao_);
    glDeleteBuffers(1, &colorBuffer3d_);
    glDeleteVertexArrays(1, &uiVao_);
    glDeleteBuffers(1, &uiVertexBuffer_);
    glDeleteBuffers(1, &uiIndexBuffer_);
    FreeTarget();
}

// Makes the framebuffer with its colour and depth-stencil storage and reports whether GL accepts
// the combination. Renderbuffers are enough, since the target is read or blitted and not sampled
// as a texture.
bool GlRenderer::MakeTarget(glm::ivec2 size) {
    // A minimised window can have size 0, so each side is at least one pixel: 0 x 720 becomes 1 x
    // 720.
    size = glm::max(size, glm::ivec2(1));
    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(1, &colorBuffer_);
    glGenRenderbuffers(1, &depthStencilBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, depthStencilBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.x, size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              depthStencilBuffer_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    size_ = size;
    // The new storage holds no picture yet, so ReadPixels returns nothing until the next Render.
    drewFrame_ = false;
    return complete;
}

void GlRenderer::FreeTarget() {
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteRenderbuffers(1, &colorBuffer_);
    glDeleteRenderbuffers(1, &depthStencilBuffer_);
    framebuffer_ = colorBuffer_ = depthStencilBuffer_ = 0;
}

void GlRenderer::SetSize(glm::ivec2 size) {
    // size_ holds the clamped size, so the request is clamped before comparing; otherwise asking
    // for 0 x 720 again and again would rebuild a 1 x 720 target each time.
    if (glm::max(size, glm::ivec2(1)) == size_)
        return;
    FreeTarget();
    (void)MakeTarget(size);
}

// Returns the GPU copy of a mesh, made on first use and then found by the mesh's id. Vertices and
// indices are sent only that once, so different geometry needs a mesh with another id.
const GlRenderer::GpuMesh& GlRenderer::Upload(const std::shared_ptr<const Mesh>& mesh) {
    auto found = meshes_.find(mesh->id);
    if (found != meshes_.end())
        return found->second;
    GpuMesh gpu;
    // A weak reference: the cache does not keep the mesh alive, and DropUnusedMeshes can tell when
    // its last owner is gone.
    gpu.mesh = mesh;
    gpu.indexCount = static_cast<GLsizei>(mesh->indices.size());
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.vertexBuffer);
    glGenBuffers(1, &gpu.indexBuffer);
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->vertices.size() * sizeof(MeshVertex)),
                 mesh->vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint32_t)), mesh->indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    // Unbound so that later index buffer bindings do not change this mesh's vertex array.
    glBindVertexArray(0);
    return meshes_.emplace(mesh->id, gpu).first->second;
}

// Frees the GL objects of meshes that nobody holds any more. Render calls it after drawing, when
// the frame's draws no longer need them.
void GlRenderer::DropUnusedMeshes() {
    std::erase_if(meshes_, [](auto& entry) {
        auto& gpu = entry.second;
        if (!gpu.mesh.expired())
            return false;
        glDeleteVertexArrays(1, &gpu.vao);
        glDeleteBuffers(1, &gpu.vertexBuffer);
        glDeleteBuffers(1, &gpu.indexBuffer);
        return true;
    });
}

void GlRenderer::Render(const RenderFrame& frame) {
    if (context_)
        (void)context_->MakeCurrent();
    stats_ = {};
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, size_.x, size_.y);
    // glClear obeys the scissor and the write masks, and DrawMesh can leave the stencil mask at 0
    // from the last frame, so they are reset before clearing.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f); // what no camera covers stays black
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    // Both loops keep the order of the frame's list, so among cameras on the same side of the
    // interface a later one draws over an earlier one.
    for (const auto& camera : frame.cameras)
        if (!camera.overInterface)
            DrawCamera(frame, camera);
    DrawUi(frame);
    for (const auto& camera : frame.cameras)
        if (camera.overInterface)
            DrawCamera(frame, camera);

    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    DropUnusedMeshes();
    drewFrame_ = true;
}

void GlRenderer::DrawCamera(const RenderFrame& frame, const CameraView& camera) {
    const glm::vec2 screen(size_);
    const glm::vec4 pixels = camera.projection.PixelRect(screen);
    const auto x = static_cast<GLint>(pixels.x), y = static_cast<GLint>(pixels.y);
    const auto w = static_cast<GLsizei>(pixels.z), h = static_cast<GLsizei>(pixels.w);
    // An empty rectangle shows nothing, and a height of 0 would break the aspect ratio below.
    if (w <= 0 || h <= 0)
        return;
    glViewport(x, y, w, h);
    // The viewport does not limit glClear, but the scissor does. For a rectangle of 640, 0, 640,
    // 720 in a 1280 x 720 target, only the right half is cleared, and the aspect ratio used below
    // is 640 / 720, about 0.89.
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);

    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    // Depth and stencil are cleared unless the flag is Nothing, so a camera can draw over the
    // colours of earlier ones without being hidden by their depth or held back by their outline
    // marks.
    GLbitfield clear = GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    if (camera.clearFlags == CameraClearFlags::Skybox || camera.clearFlags == CameraClearFlags::SolidColor) {
        const glm::vec4 color =
            camera.clearFlags == CameraClearFlags::Skybox ? frame.settings.skyColor : camera.backgroundColor;
        glClearColor(color.r, color.g, color.b, color.a);
        clear |= GL_COLOR_BUFFER_BIT;
    }
    if (camera.clearFlags != CameraClearFlags::Nothing)
        glClear(clear);

    const glm::mat4 view = CameraProjection::WorldToCameraMatrix(camera.position, camera.rotation);
    const glm::mat4 viewProjection = camera.projection.ProjectionMatrix(static_cast<float>(w) / h) * view;
    const auto& settings = frame.settings;

    meshProgram_.Use();
    glUniformMatrix4fv(meshProgram_.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform2f(meshProgram_.Uniform("uViewportSize"), static_cast<float>(w), static_cast<float>(h));
    // The light's direction is the way it shines, so it is negated to point towards the light.
    const glm::vec3 toLight = -glm::normalize(settings.light.direction);
    // A light that is switched off reaches the shader as black, so the shader needs no switch for
    // it.
    const glm::vec3 lightColor =
        settings.lightEnabled ? glm::vec3(settings.light.color) * settings.light.intensity : glm::vec3(0.0f);
    glUniform3fv(meshProgram_.Uniform("uToLight"), 1, glm::value_ptr(toLight));
    glUniform3fv(meshProgram_.Uniform("uLightColor"), 1, glm::value_ptr(lightColor));
    glUniform3fv(meshProgram_.Uniform("uAmbient"), 1, glm::value_ptr(glm::vec3(settings.ambientLight)));
    glUniform1i(meshProgram_.Uniform("uFog"), settings.fog.enabled ? 1 : 0);
    glUniform3fv(meshProgram_.Uniform("uFogColor"), 1, glm::value_ptr(glm::vec3(settings.fog.color)));
    glUniform2f(meshProgram_.Uniform("uFogRange"), settings.fog.startDistance, settings.fog.endDistance);
    glUniform3fv(meshProgram_.Uniform("uCameraPosition"), 1, glm::value_ptr(camera.position));

    // Opaque meshes first, then transparent ones from the farthest to the nearest, then the
    // outline bands (seen through everything, never over their own mesh), then lines and particles.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The stencil test lets everything pass in this stage. It is on because the mark is written
    // only through it, where a fragment also passes the depth test; DrawMesh's stencil mask picks
    // the meshes that leave one.
    glEnable(GL_STENCIL_TEST);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glStencilFunc(GL_ALWAYS, kStencilOutlined, 0xFF);
    glDisable(GL_BLEND);

    // Both lists point into frame.meshes. A transparent mesh with an outline goes into both, and
    // an opaque one is drawn here at once and again in the outline pass.
    std::vector<const MeshDraw*> transparent;
    std::vector<const MeshDraw*> outlined;
    for (const auto& draw : frame.meshes) {
        if (!draw.mesh || !LayerVisible(camera.cullingMask, draw.layer))
            continue;
        if (draw.outline)
            outlined.push_back(&draw);
        if (draw.transparent) {
            transparent.push_back(&draw);
            continue;
        }
        DrawMesh(draw, false);
    }

    // Column 3 of the matrix is the mesh's origin, so whole meshes are ordered by that one point
    // and not by their triangles. The stable sort keeps the frame's order for equal depths.
    const auto depthOf = [&view](const MeshDraw* draw) {
        return (view * draw->localToWorld[3]).z;
    };
    std::stable_sort(transparent.begin(), transparent.end(),
                     [&](const MeshDraw* a, const MeshDraw* b) { return depthOf(a) > depthOf(b); });
    glEnable(GL_BLEND);
    // Alpha has its own factors so that the target's alpha does not drop: a source alpha of 0.5
    // over 1 gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent meshes are still tested against the opaque ones' depth but write none, so they
    // do not cut each other out.
    glDepthMask(GL_FALSE);
    for (const auto* draw : transparent)
        DrawMesh(*draw, false);

    // The bands wait until all meshes are drawn, because they need the finished stencil marks.
    // With the depth test off they show through nearer meshes, and NOTEQUAL keeps them off the
    // marked pixels.
    if (!outlined.empty()) {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glStencilFunc(GL_NOTEQUAL, kStencilOutlined, 0xFF);
        glStencilMask(0x00);
        for (const auto* draw : outlined)
            DrawMesh(*draw, true);
        // Lines and particles are to be hidden by opaque meshes again.
        glEnable(GL_DEPTH_TEST);
    }
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);

    // Lines and particles are turned into world-space triangles in one list, lines first, and go
    // out in a single draw call per camera.
    std::vector<ColorVertex> triangles;
    const glm::vec3 cameraRight = camera.rotation * glm::vec3(1, 0, 0);
    const glm::vec3 cameraUp = camera.rotation * glm::vec3(0, 1, 0);
    for (const auto& line : frame.lines) {
        if (line.points.size() < 2 || !LayerVisible(camera.cullingMask, line.layer))
            continue;
        // A copy, because a loop gets its first point again at the end: three points then give
        // three segments instead of two.
        std::vector<glm::vec3> points = line.points;
        if (line.loop)
            points.push_back(points.front());
        // Width and colour run along the line by length and not by point number. For points at x =
        // 0, 1 and 4 the total is 4, so the middle point is at 0.25; with widths from 0.2 to 0.6
        // it is 0.3 wide.
        float total = 0.0f;
        for (std::size_t i = 1; i < points.size(); ++i)
            total += glm::distance(points[i - 1], points[i]);
        float along = 0.0f;
        for (std::size_t i = 1; i < points.size(); ++i) {
            const glm::vec3 a = points[i - 1], b = points[i];
            const float length = glm::distance(a, b);
            // Two equal points give no direction to build a ribbon on, and skipping them leaves
            // `along` right.
            if (length <= 0.0f)
                continue;
            const float t0 = total > 0.0f ? along / total : 0.0f;
            along += length;
            const float t1 = total > 0.0f ? along / total : 1.0f;
            const glm::vec3 middle = (a + b) * 0.5f;
            // The side is at right angles both to the segment and to the way to the camera, which
            // turns the flat ribbon to face the viewer. When the camera looks straight along the
            // segment the cross product is close to zero and cannot be normalised, so the camera's
            // up vector stands in.
            glm::vec3 side = glm::cross(b - a, camera.position - middle);
            side = glm::dot(side, side) > 1e-12f ? glm::normalize(side) : cameraUp;
            // Half the width goes to each side of the line.
            const glm::vec3 sa = side * (0.5f * glm::mix(line.startWidth, line.endWidth, t0));
            const glm::vec3 sb = side * (0.5f * glm::mix(line.startWidth, line.endWidth, t1));
            const glm::vec4 ca = glm::mix(line.startColor, line.endColor, t0);
            const glm::vec4 cb = glm::mix(line.startColor, line.endColor, t1);
            // Two triangles that share the diagonal from a - sa to b + sb. Face culling is off by
            // now, so their winding does not matter.
            triangles.insert(
                triangles.end(),
                {{a - sa, ca}, {a + sa, ca}, {b + sb, cb}, {a - sa, ca}, {b + sb, cb}, {b - sb, cb}});
        }
    }
    for (const auto& particle : frame.billboards) {
        if (!LayerVisible(camera.cullingMask, particle.layer))
            continue;
        // The quad lies along the camera's own right and up, half the size each way: a size of 2
        // reaches from -1 to +1 around the particle's position.
        const glm::vec3 r = cameraRight * (particle.size * 0.5f), u = cameraUp * (particle.size * 0.5f);
        const glm::vec3 p = particle.position;
        const glm::vec4 c = particle.color;
        triangles.insert(
            triangles.end(),
            {{p - r - u, c}, {p + r - u, c}, {p + r + u, c}, {p - r - u, c}, {p + r + u, c}, {p - r + u, c}});
    }
    if (!triangles.empty()) {
        colorProgram_.Use();
        glUniformMatrix4fv(colorProgram_.Uniform("uViewProjection"), 1, GL_FALSE,
                           glm::value_ptr(viewProjection));
        DrawColorTriangles(triangles);
    }
    // The depth mask has to be on again, or the next camera's glClear would leave the old depth in
    // place.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
}

// Draws one mesh, either as itself or, for `outlinePass`, widened and in its plain outline colour.
// meshProgram_ has to be in use with the camera's uniforms set, as DrawCamera does.
void GlRenderer::DrawMesh(const MeshDraw& draw, bool outlinePass) {
    const GpuMesh& gpu = Upload(draw.mesh);
    // Normals need the inverse transpose to stay at right angles to the surface under uneven
    // scale: with scale (2, 1, 1), a normal along (1, 1, 0) becomes (0.5, 1, 0) before
    // normalising.
    const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(draw.localToWorld));
    glUniformMatrix4fv(meshProgram_.Uniform("uModel"), 1, GL_FALSE, glm::value_ptr(draw.localToWorld));
    glUniformMatrix3fv(meshProgram_.Uniform("uNormalMatrix"), 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glUniform1f(meshProgram_.Uniform("uOutlineWidth"), outlinePass ? draw.outlineWidth : 0.0f);
    glUniform4fv(meshProgram_.Uniform("uColor"), 1,
                 glm::value_ptr(outlinePass ? draw.outlineColor : draw.color));
    glUniform1i(meshProgram_.Uniform("uLit"), draw.lit && !outlinePass ? 1 : 0);
    // A mirrored transform turns the winding round.
    glFrontFace(glm::determinant(glm::mat3(draw.localToWorld)) < 0.0f ? GL_CCW : GL_CW);
    // Only the normal pass of an outlined mesh may write the stencil mark; other meshes and the
    // bands leave the stencil as it is.
    glStencilMask(draw.outline && !outlinePass ? 0xFF : 0x00);
    glBindVertexArray(gpu.vao);
    glDrawElements(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
    // The outline pass adds a draw call but not a mesh: an outlined cube of 36 indices counts as 2
    // calls, 1 mesh and 12 triangles.
    if (!outlinePass) {
        ++stats_.meshes;
        stats_.triangles += gpu.indexCount / 3;
    }
}

// Sends the list and draws it blended, tested against depth but not writing it. The caller has
// colorProgram_ in use and puts blending and the depth mask back afterwards.
void GlRenderer::DrawColorTriangles(const std::vector<ColorVertex>& vertices) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glBindVertexArray(colorVao_);
    glBindBuffer(GL_ARRAY_BUFFER, colorBuffer3d_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(ColorVertex)),
                 vertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    ++stats_.drawCalls;
    stats_.triangles += static_cast<int>(vertices.size() / 3);
}

// Gives the id that glyph commands carry in their texture field. The same face, compared by
// pointer, gets its old id back, and a null face gets 0, the default font.
std::uint32_t GlRenderer::AddFont(std::shared_ptr<const FontFace> face) {
    if (!face)
        return 0;
    // The search starts at 1, since slot 0 is the default font's.
    for (std::size_t i = 1; i < fonts_.size(); ++i)
        if (fonts_[i] == face)
            return static_cast<std::uint32_t>(i);
    fonts_.push_back(std::move(face));
    return static_cast<std::uint32_t>(fonts_.size() - 1);
}

const FontFace* GlRenderer::Font(std::uint32_t font) {
    if (font == 0 && !fonts_[0] && !triedDefaultFont_) {
        // Set before trying, so a missing font is looked for and logged once and not in every
        // frame.
        triedDefaultFont_ = true;
        std::string error = "not installed";
        if (const auto file = FindFontFile(kDefaultFontFile))
            fonts_[0] = FontFace::Load(*file, &error);
        if (!fonts_[0])
            WriteLog(LogLevel::Error, "Renderer: no default font (" + std::string(kDefaultFontFile) + ": " +
                                          error + "); interface text is not drawn");
    }
    // An id that was not handed out gives null, and AddGlyphQuads then skips that text.
    return font < fonts_.size() ? fonts_[font].get() : nullptr;
}

// Appends one textured quad for each visible glyph of the command. False means the atlas started
// over on the way, so quads placed earlier are no longer valid and the caller has to begin again;
// a missing font is not such a case and returns true.
bool GlRenderer::AddGlyphQuads(const UI::UiDrawList& list, const UI::UiDrawCommand& command,
                               std::vector<UI::UiVertex>& vertices, std::vector<std::uint32_t>& indices) {
    const FontFace* face = Font(command.texture);
    if (!face)
        return true;
    const std::uint64_t generation = atlas_.Generation();
    const auto& glyphs = list.Glyphs();
    for (std::uint32_t i = command.first; i < command.first + command.count && i < glyphs.size(); ++i) {
        const UI::UiGlyph& glyph = glyphs[i];
        const std::uint32_t index = face->GlyphIndex(glyph.codePoint);
        // Glyphs are rasterised at whole pixel sizes: 14 at scale 1.5 asks for 21, and a size that
        // rounds to 0 is skipped below.
        const int pixelSize = static_cast<int>(std::lround(glyph.pixelSize * glyph.scale));
        if (index == 0 || pixelSize <= 0)
            continue;
        const AtlasGlyph* placed = atlas_.Get(*face, command.texture, index, pixelSize);
        // Asked right after Get, the call that can restart the atlas, and before its result is
        // used.
        if (atlas_.Generation() != generation)
            return false;
        // Glyphs without a picture, such as a space, need no quad.
        if (!placed || placed->width == 0 || placed->height == 0)
            continue;
        // Corners around the pen on the baseline, turned by the glyph's rotation.
        const float angle = glm::radians(glyph.rotationDegrees);
        // Turns a corner about the pen: at 90 degrees (x, y) becomes (-y, x).
        const float c = std::cos(angle), s = std::sin(angle);
        const auto corner = [&](float x, float y, float u, float v) {
            vertices.push_back(
                {glyph.baseline + glm::vec2(x * c - y * s, x * s + y * c), {u, v}, glyph.colour});
        };
        // `left` and `top` are offsets from the pen, with y upwards. A glyph with left 1, width 8,
        // top 10 and height 12 spans x from 1 to 9 and y from -2 to 10, so its tail hangs below
        // the baseline.
        const auto x0 = static_cast<float>(placed->left),
                   x1 = static_cast<float>(placed->left + placed->width);
        const auto y1 = static_cast<float>(placed->top),
                   y0 = static_cast<float>(placed->top - placed->height);
        const auto base = static_cast<std::uint32_t>(vertices.size());
        // The bottom corners take uvMax.y, because UploadAtlas sends the rows in their stored
        // order and does not reverse them as UploadPicture does.
        corner(x0, y0, placed->uvMin.x, placed->uvMax.y);
        corner(x1, y0, placed->uvMax.x, placed->uvMax.y);
        corner(x1, y1, placed->uvMax.x, placed->uvMin.y);
        corner(x0, y1, placed->uvMin.x, placed->uvMin.y);
        // Corners 0, 1, 2 and 0, 2, 3 make the two triangles; with base 8 the indices are 8, 9,
        // 10, 8, 10, 11.
        for (const std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u})
            indices.push_back(base + k);
    }
    return true;
}

// Sends the whole atlas picture, but only when its version has changed since the last upload.
// DrawUi calls it once all glyphs are placed, so one upload serves the frame.
void GlRenderer::UploadAtlas() {
    if (atlasVersion_ == atlas_.Version())
        return;
    const Image& picture = atlas_.Picture();
    glBindTexture(GL_TEXTURE_2D, atlasTexture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture.width, picture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 picture.pixels.data());
    // Glyphs are rasterised at the size they are drawn, so nearest sampling keeps them sharp. The
    // default minifying filter wants mipmaps, which this texture does not have.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    atlasVersion_ = atlas_.Version();
}

void GlRenderer::DrawUi(const RenderFrame& frame) {
    if (!frame.ui || frame.ui->Commands().empty())
        return;
    const UI::UiDrawList& list = *frame.ui;

    // The list's own triangles come first in the buffers, the glyph quads after them; each glyph
    // command remembers where its quads start. If the atlas starts over while glyphs are placed,
    // earlier quads point at lost pictures, so they are all placed again (once is enough: one
    // frame's glyphs fit an empty atlas).
    std::vector<UI::UiVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> glyphRanges;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Each attempt starts from a fresh copy of the list's own geometry, which throws away the
        // quads of a broken one.
        vertices = list.Vertices();
        indices = list.Indices();
        glyphRanges.assign(list.Commands().size(), {0, 0});
        bool complete = true;
        for (std::size_t i = 0; i < list.Commands().size() && complete; ++i) {
            const auto& command = list.Commands()[i];
            if (command.kind != UI::UiDrawKind::Glyphs)
                continue;
            // If the list has 60 indices of its own, a first command with 3 glyphs gets the range
            // {60, 18} and the next one starts at 78.
            const auto first = static_cast<std::uint32_t>(indices.size());
            complete = AddGlyphQuads(list, command, vertices, indices);
            glyphRanges[i] = {first, static_cast<std::uint32_t>(indices.size()) - first};
        }
        if (complete)
            break;
    }
    UploadAtlas();

    // The cameras set the viewport to their own rectangles, while the interface covers the whole
    // target.
    glViewport(0, 0, size_.x, size_.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    uiProgram_.Use();
    glUniform2f(uiProgram_.Uniform("uScreenSize"), static_cast<float>(size_.x), static_cast<float>(size_.y));
    glUniform1i(uiProgram_.Uniform("uTexture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(UI::UiVertex)),
                 vertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIndexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STREAM_DRAW);

    // Commands draw in list order with no depth test, so a later one covers an earlier one.
    for (std::size_t i = 0; i < list.Commands().size(); ++i) {
        const auto& command = list.Commands()[i];
        const bool glyphs = command.kind == UI::UiDrawKind::Glyphs;
        const std::uint32_t first = glyphs ? glyphRanges[i].first : command.first;
        const std::uint32_t count = glyphs ? glyphRanges[i].second : command.count;
        if (count == 0)
            continue;
        if (command.clip) {
            const auto& clip = *command.clip;
            // The clip is widened to whole pixels: x from 10.3 to 20.2 gives a start of 10 and a
            // width of 21 - 10 = 11. An inside-out clip gives 0, since glScissor rejects negative
            // sizes.
            const auto x = static_cast<GLint>(std::floor(clip.min.x)),
                       y = static_cast<GLint>(std::floor(clip.min.y));
            glScissor(x, y, std::max(0, static_cast<GLint>(std::ceil(clip.max.x)) - x),
                      std::max(0, static_cast<GLint>(std::ceil(clip.max.y)) - y));
            glEnable(GL_SCISSOR_TEST);
        } else {
            // The command before may have left its own clip on.
            glDisable(GL_SCISSOR_TEST);
        }
        GLuint texture = atlasTexture_;
        if (!glyphs) {
            const auto found = textures_.find(command.texture);
            // An id with no texture, for instance one destroyed since, falls back to the white
            // one, so the shape shows in its plain colour.
            texture = found != textures_.end() ? found->second : textures_.at(0);
        }
        glBindTexture(GL_TEXTURE_2D, texture);
        glUniform1i(uiProgram_.Uniform("uGreyscale"), command.greyscale ? 1 : 0);
        // GL takes the start as a byte offset into the index buffer: index 60 is byte 240.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(first) * sizeof(std::uint32_t)));
        ++stats_.drawCalls;
        stats_.triangles += static_cast<int>(count / 3);
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
}

namespace {

// Pictures run top-down and GL rows bottom-up: rows go in reversed, so v = 0 is the bottom.
void UploadPicture(GLuint texture, const Image& image) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Row y goes to row height - 1 - y, so with height 3 the rows 0, 1, 2 land at 2, 1, 0. The
    // copy reads width * height * 4 bytes, which `pixels` has to hold.
    std::vector<std::uint8_t> rows(image.pixels.size());
    const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
    for (int y = 0; y < image.height; ++y)
        std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(y * stride), stride,
                    rows.begin() + static_cast<std::ptrdiff_t>((image.height - 1 - y) * stride));
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 rows.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

} // namespace

std::uint32_t GlRenderer::CreateTexture(const Image& image) {
    // An empty image gets no texture of its own; the 0 returned is the white one.
    if (image.Empty())
        return 0;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    UploadPicture(texture, image);
    const std::uint32_t id = nextTexture_++;
    textures_[id] = texture;
    return id;
}

// Replaces the picture behind an id, at a new size if need be, so commands that use the id need no
// change. An id not seen before gets a texture under that same number.
void GlRenderer::UpdateTexture(std::uint32_t id, const Image& image) {
    // UploadPicture copies by width and height, so a picture whose bytes do not match them is
    // turned away. The cast comes first so that the product is not worked out in int.
    if (id == 0 || image.Empty() || image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4)
        return;
    if (context_)
        (void)context_->MakeCurrent();
    auto found = textures_.find(id);
    if (found == textures_.end()) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        found = textures_.emplace(id, texture).first;
    }
    UploadPicture(found->second, image);
}

void GlRenderer::DestroyTexture(std::uint32_t texture) {
    if (texture == 0)
        return; // the white texture stays
    auto found = textures_.find(texture);
    if (found == textures_.end())
        return;
    glDeleteTextures(1, &found->second);
    textures_.erase(found);
}

std::optional<Image> GlRenderer::ReadPixels() {
    // A target that has not been drawn to since it was made holds no picture worth returning.
    if (!drewFrame_)
        return std::nullopt;
    if (context_)
        (void)context_->MakeCurrent();
    Image image(size_.x, size_.y);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size_.x, size_.y, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows run bottom-up; pictures run top-down.
    const std::size_t row = static_cast<std::size_t>(size_.x) * 4;
    // Rows are swapped in place from both ends: with height 5, 0 and 4 change places, then 1 and
    // 3, and row 2 stays.
    for (int y = 0; y < size_.y / 2; ++y)
        std::swap_ranges(image.pixels.begin() + static_cast<std::ptrdiff_t>(y * row),
                         image.pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         image.pixels.begin() + static_cast<std::ptrdiff_t>((size_.y - 1 - y) * row));
    return image;
}

// Copies the colours of the offscreen target to framebuffer 0 of the current context, stretched if
// the sizes differ. Swapping the window's buffers is left to the caller.
void GlRenderer::Present(glm::ivec2 windowSize) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, size_.x, size_.y, 0, 0, windowSize.x, windowSize.y, GL_COLOR_BUFFER_BIT,
                      size_ == windowSize ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// EglContext::Create leaves the new context current on this thread, which building the renderer's
// programs and buffers depends on.
std::unique_ptr<IRenderer> CreateHeadlessRenderer(glm::ivec2 size, std::string* error) {
    auto context = EglContext::Create(error);
    if (!context)
        return nullptr;
    return GlRenderer::Create(size, std::move(context), error);
}

// With no context of its own the renderer does not call MakeCurrent, so the caller keeps the
// window's context current for each use of it, destruction included.
std::unique_ptr<IRenderer> CreateRendererForCurrentContext(glm::ivec2 size, std::string* error) {
    return GlRenderer::Create(size, nullptr, error);
}

} // namespace Runtime
