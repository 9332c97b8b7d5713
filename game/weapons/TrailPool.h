#pragma once

#include "core/pools/TemplateObjectPool.h"
#include "game/weapons/Hole.h"
#include "game/weapons/Trail.h"
#include "runtime/objects/Component.h"
#include "runtime/objects/Ref.h"

#include <memory>
#include <string>

namespace Game {

// The scene's trails and holes of hit-scan shots: made from their templates below the pool's node,
// `poolSize` at a time (at least one), handed out active and taken back, deactivated, when they
// raise `destroyed`. An item destroyed with the node it sat on leaves the pool.
class TrailPool final : public Runtime::Cloneable<TrailPool> {
public:
    // Templates by reference, or else by resource path.
    Runtime::Ref<Runtime::GameObject> trailTemplate;
    Runtime::Ref<Runtime::GameObject> holeTemplate;
    std::string trailTemplatePath = "Prefabs/Effects/Trail";
    std::string holeTemplatePath = "Prefabs/Effects/Hole";
    std::int32_t poolSize = 10;

    TrailPool() = default;
    TrailPool(const TrailPool& other)
        : Cloneable(other), trailTemplate(other.trailTemplate), holeTemplate(other.holeTemplate),
          trailTemplatePath(other.trailTemplatePath), holeTemplatePath(other.holeTemplatePath),
          poolSize(other.poolSize) {}
    ~TrailPool() override;

    // The scene's pool, found on first use; null (logged once) when the scene has none.
    [[nodiscard]] static TrailPool* Instance();

    // Null when the template is missing.
    [[nodiscard]] Trail* GetTrial();
    [[nodiscard]] Hole* GetHole();

    // Made so far and free now (tests and benchmarks).
    [[nodiscard]] int TrailCount() const;
    [[nodiscard]] int FreeTrails() const;
    [[nodiscard]] int HoleCount() const;
    [[nodiscard]] int FreeHoles() const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void ReturnTrail(Trail& trail);
    void ReturnHole(Hole& hole);
    [[nodiscard]] int Step() const { return poolSize < 1 ? 1 : poolSize; }

    std::unique_ptr<Velmora::TemplateObjectPool<Trail>> trialPool_;
    std::unique_ptr<Velmora::TemplateObjectPool<Hole>> holePool_;
};

} // namespace Game
