/*
 * Counts the meshes and triangles visible to each camera without drawing; a mesh seen by two
 * cameras counts twice.
 */
#include "runtime/render/NullRenderer.h"

#include "runtime/render/LayerMask.h"

namespace Runtime {

void NullRenderer::Render(const RenderFrame& frame) {
    stats_ = {};
    for (const auto& camera : frame.cameras)
        for (const auto& draw : frame.meshes)
            if (draw.mesh && LayerVisible(camera.cullingMask, draw.layer)) {
                ++stats_.meshes;
                stats_.triangles += static_cast<int>(draw.mesh->indices.size() / 3);
            }
}

} // namespace Runtime
