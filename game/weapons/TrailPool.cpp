/*
 * Builds and runs two template pools, one for trails and one for holes, under this component's
 * node. Awake wires every new item's `destroyed` event back to the pool, so an item returns itself
 * once its own code raises that event. GetTrial and GetHole add a batch when no free item is left.
 * Shooters reach the pool through Instance, whose cached reference OnDestroy clears.
 */
#include "game/weapons/TrailPool.h"

#include "core/logging/Log.h"
#include "game/weapons/Hole.h"
#include "game/weapons/Trail.h"
#include "runtime/objects/World.h"

namespace Game {
namespace {

Runtime::Ref<TrailPool>& CachedInstance() {
    static Runtime::Ref<TrailPool> instance;
    return instance;
}

} // namespace

TrailPool::~TrailPool() = default;

TrailPool* TrailPool::Instance() {
    static bool missingLogged = false;
    auto& cached = CachedInstance();
    // A pool already being destroyed counts as missing, so the world is searched again for a
    // replacement. With no current world the old reference stays as it was.
    if (!cached || cached->IsDestroying())
        if (auto* world = Runtime::World::TryCurrent())
            cached = world->FindObjectOfType<TrailPool>();
    if (!cached) {
        if (!missingLogged)
            Velmora::Log::Warning("TrailPool: none in the scene; shots draw no trails or holes");
        missingLogged = true;
        return nullptr;
    }
    // Finding a pool rearms the warning, so each later loss of the pool is logged once more.
    missingLogged = false;
    return cached.Get();
}

void TrailPool::Awake() {
    // The callbacks hold a Ref and test it before use, so an item that finishes after the pool is
    // gone returns nowhere instead of calling into a dead object.
    Runtime::Ref<TrailPool> self(this);
    using TrailCallbacks = Velmora::TemplatePoolCallbacks<Runtime::Ref<Trail>>;
    using HoleCallbacks = Velmora::TemplatePoolCallbacks<Runtime::Ref<Hole>>;
    TrailCallbacks trails{
        .objectCreated =
            [self](const Runtime::Ref<Trail>& trail) {
                // New items wait inactive, and only being taken switches them on.
                trail->gameObject().SetActive(false);
                (void)trail->destroyed.Add([self](Trail& done) {
                    if (auto* pool = self.Get())
                        pool->ReturnTrail(done);
                });
            },
        .objectTaken = [](const Runtime::Ref<Trail>& trail) { trail->gameObject().SetActive(true); },
        .objectReturned = [](const Runtime::Ref<Trail>& trail) { trail->gameObject().SetActive(false); },
    };
    HoleCallbacks holes{
        .objectCreated =
            [self](const Runtime::Ref<Hole>& hole) {
                hole->gameObject().SetActive(false);
                (void)hole->destroyed.Add([self](Hole& done) {
                    if (auto* pool = self.Get())
                        pool->ReturnHole(done);
                });
            },
        .objectTaken = [](const Runtime::Ref<Hole>& hole) { hole->gameObject().SetActive(true); },
        .objectReturned =
            [self](const Runtime::Ref<Hole>& hole) {
                if (auto* pool = self.Get())
                    hole->transform().SetParent(&pool->transform(), true);
                // The scale is set after the move to the pool's node, so whatever local scale the
                // hole had under its last parent does not carry over to its next use.
                hole->transform().SetLocalScale(glm::vec3(1.0f));
                hole->gameObject().SetActive(false);
            },
    };
    // Both pools are built in one try block: if the trail pool throws, the hole pool is not
    // attempted either. A pool left null makes its getter return null and its counts read 0.
    try {
        if (trailTemplate)
            trialPool_ = std::make_unique<Velmora::TemplateObjectPool<Trail>>(trailTemplate.Get(), &gameObject(),
                                                                              false, std::move(trails));
        else
            trialPool_ = std::make_unique<Velmora::TemplateObjectPool<Trail>>(trailTemplatePath, &gameObject(),
                                                                              false, std::move(trails));
        if (holeTemplate)
            holePool_ = std::make_unique<Velmora::TemplateObjectPool<Hole>>(holeTemplate.Get(), &gameObject(),
                                                                            false, std::move(holes));
        else
            holePool_ = std::make_unique<Velmora::TemplateObjectPool<Hole>>(holeTemplatePath, &gameObject(),
                                                                            false, std::move(holes));
    } catch (const std::exception& error) {
        Velmora::Log::Error(std::string("TrailPool: ") + error.what());
    }
    // Filling ahead spares the first shots the cost of making items.
    if (trialPool_ && trialPool_->Template() != nullptr)
        trialPool_->Populate(Step());
    if (holePool_ && holePool_->Template() != nullptr)
        holePool_->Populate(Step());
}

void TrailPool::OnDestroy() {
    // Another pool may already be cached, and its entry must survive this one's end.
    if (CachedInstance().Get() == this)
        CachedInstance() = nullptr;
}

Trail* TrailPool::GetTrial() {
    if (!trialPool_ || trialPool_->Template() == nullptr)
        return nullptr;
    // With a poolSize of 10, asking for an eleventh trail while ten are out makes ten more. The
    // pool grows this way without an upper limit here.
    if (trialPool_->Inactive() == 0)
        trialPool_->Populate(Step());
    return trialPool_->Get().Get();
}

Hole* TrailPool::GetHole() {
    if (!holePool_ || holePool_->Template() == nullptr)
        return nullptr;
    if (holePool_->Inactive() == 0)
        holePool_->Populate(Step());
    return holePool_->Get().Get();
}

void TrailPool::ReturnTrail(Trail& trail) {
    if (trialPool_)
        trialPool_->Release(Runtime::Ref<Trail>(trail));
}

void TrailPool::ReturnHole(Hole& hole) {
    if (holePool_)
        holePool_->Release(Runtime::Ref<Hole>(hole));
}

int TrailPool::TrailCount() const { return trialPool_ ? trialPool_->Count() : 0; }
int TrailPool::FreeTrails() const { return trialPool_ ? trialPool_->Inactive() : 0; }
int TrailPool::HoleCount() const { return holePool_ ? holePool_->Count() : 0; }
int TrailPool::FreeHoles() const { return holePool_ ? holePool_->Inactive() : 0; }

} // namespace Game
