/*
 * Owns the game objects of a run and decides when each component hook is called. Activation flows
 * down the hierarchy: UpdateActiveInHierarchy wakes and enables components, Enable queues them for
 * Start, and the frame walks then call those that are enabled, started and not marked for
 * destruction. Destruction takes two steps: Destroy marks and queues, and CollectDestroyed runs
 * the last hooks and frees the memory. Hooks are game code that can call back into the world, so a
 * flag changes before the hook it belongs to, and lists are walked by index or from a copy while
 * hooks run.
 */
#include "runtime/objects/World.h"

#include "runtime/base/Log.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <string>
#include <typeinfo>

namespace Runtime {
namespace {

World* currentWorld = nullptr;

// Hooks that throw are reported like the engine reports them, and the frame goes on.
void ReportHookFailure(const Component& component, const char* hook, const char* what) {
    WriteLog(LogLevel::Error, std::string("Exception in ") + hook + " of '" + component.name() + "' (" +
                                  typeid(component).name() + "): " + what);
}

// Catches whatever the hook throws, so the walk that called it carries on with the next component.
// State flags set before the call stand, so an Awake or Start that throws is not tried again.
template <typename Function> void Guarded(const Component& component, const char* hook, Function&& call) {
    try {
        call();
    } catch (const std::exception& error) {
        ReportHookFailure(component, hook, error.what());
    } catch (...) {
        ReportHookFailure(component, hook, "unknown exception");
    }
}

// Visits an object before its children, whose list is read only after the visit to their parent
// has returned.
template <typename Visit> void ForTree(GameObject& object, Visit&& visit) {
    visit(object);
    const auto children = object.transform().children();
    for (std::size_t i = 0; i < children.size(); ++i)
        ForTree(children[i]->gameObject(), visit);
}

} // namespace

// The last return takes every hook not matched above, so a new hook without arguments needs its
// own case here or its failures are logged as OnApplicationQuit.
const char* World::HookName(void (Component::*hook)()) {
    if (hook == &Component::Awake)
        return "Awake";
    if (hook == &Component::OnEnable)
        return "OnEnable";
    if (hook == &Component::Start)
        return "Start";
    if (hook == &Component::FixedUpdate)
        return "FixedUpdate";
    if (hook == &Component::Update)
        return "Update";
    if (hook == &Component::LateUpdate)
        return "LateUpdate";
    if (hook == &Component::OnDisable)
        return "OnDisable";
    if (hook == &Component::OnDestroy)
        return "OnDestroy";
    return "OnApplicationQuit";
}

// Live worlds form a chain through previous_: a second world made while the first lives becomes
// current, and destroying it makes the first current again.
World::World() : previous_(currentWorld) {
    currentWorld = this;
}

World::~World() {
    // Runs while this world is still registered, so OnDestroy hooks that ask for the current world
    // can still reach it.
    DestroyAll();
    if (currentWorld == this)
        currentWorld = previous_;
}

// Needs a live world; callers that may run without one use TryCurrent and test for null.
World& World::Current() {
    return *currentWorld;
}

World* World::TryCurrent() {
    return currentWorld;
}

// The vector holds pointers, so the returned reference stays valid when objects_ grows. The active
// state is left to the caller, which lets CloneTree build a whole copy before any hook runs.
GameObject& World::NewObject(std::string name, int sceneHandle) {
    objects_.push_back(std::unique_ptr<GameObject>(new GameObject(*this, std::move(name), sceneHandle)));
    return *objects_.back();
}

GameObject& World::CreateGameObject(std::string name) {
    GameObject& object = NewObject(std::move(name), activeSceneHandle_);
    UpdateActiveInHierarchy(object);
    return object;
}

void World::Register(Component& component) {
    // Transforms have no hooks; leaving them out keeps the per-frame walks short.
    if (dynamic_cast<Transform*>(&component) == nullptr) {
        components_.push_back(&component);
        // Makes the lists in typeMatches_ stale, so the next search for a type rebuilds its list.
        // Transforms, being left out of components_, are not found by those searches either.
        ++componentsVersion_;
    }
}

void World::Invoke(Component& component, void (Component::*hook)()) {
    Guarded(component, HookName(hook), [&] { (component.*hook)(); });
}

template <typename Arg> void World::Invoke(Component& component, void (Component::*hook)(Arg), Arg arg) {
    Guarded(component, hook == &Component::OnApplicationPause ? "OnApplicationPause" : "OnApplicationFocus",
            [&] { (component.*hook)(arg); });
}

void World::Enable(Component& component) {
    if (component.IsDestroying() || component.enableCalled_)
        return;
    // Set before the hook, so a nested Enable from inside OnEnable returns at once. The flag also
    // pairs the hooks: Disable calls OnDisable only after an OnEnable.
    component.enableCalled_ = true;
    Invoke(component, &Component::OnEnable);
    if (!component.started_)
        pendingStart_.emplace_back(&component);
}

// Unlike Enable, this does not turn away components marked for destruction, because Finalize
// relies on it for their last OnDisable.
void World::Disable(Component& component) {
    if (!component.enableCalled_)
        return;
    component.enableCalled_ = false;
    Invoke(component, &Component::OnDisable);
}

// Applies the object's active state and passes a change down the tree. The parent's
// activeInHierarchy_ must already be up to date: an object with activeSelf_ true under an inactive
// parent comes out inactive. When the result is unchanged the subtree is skipped, since the
// children depend only on this value and their own flag.
void World::UpdateActiveInHierarchy(GameObject& object) {
    if (object.IsDestroying())
        return;
    const GameObject* parent = object.parent();
    const bool active = object.activeSelf_ && (parent == nullptr || parent->activeInHierarchy_);
    if (active == object.activeInHierarchy_)
        return;
    object.activeInHierarchy_ = active;
    // A hook may add components or change this object's state again; the nested call then did
    // the rest, so stop as soon as the state is no longer the one this pass is applying.
    for (std::size_t i = 0; i < object.components_.size() && object.activeInHierarchy_ == active; ++i) {
        Component& component = *object.components_[i];
        if (component.IsDestroying())
            continue;
        if (active) {
            // Awake runs once, on first activation, even for a component whose enabled_ is false;
            // only OnEnable waits for that flag.
            if (!component.awakened_) {
                component.awakened_ = true;
                Invoke(component, &Component::Awake);
            }
            // The object's state is tested again because Awake may just have deactivated it.
            if (component.enabled_ && object.activeInHierarchy_)
                Enable(component);
        } else {
            Disable(component);
            EndRoutines(component);
        }
    }
    if (object.activeInHierarchy_ != active)
        return;
    // Copied because the children's hooks may add, remove or reorder children. A child moved to
    // another parent in the meantime fails the parent test and is skipped.
    const std::vector<Transform*> children(object.transform_->children_);
    for (Transform* child : children)
        if (child->parent_ == object.transform_)
            UpdateActiveInHierarchy(child->gameObject());
}

void World::RunStarts() {
    while (!pendingStart_.empty()) {
        // Taking the whole queue lets Start hooks enable further components: these land in the
        // emptied pendingStart_, and the outer loop starts them in the same call.
        const auto batch = std::move(pendingStart_);
        pendingStart_.clear();
        for (const auto& ref : batch) {
            Component* component = ref.Get();
            // A component enabled, disabled and enabled again before its first Start is queued
            // twice; the first entry starts it and started_ drops the second. One that is disabled
            // now is dropped too, and Enable queues it again later.
            if (component == nullptr || component->started_ || component->IsDestroying() ||
                !component->enableCalled_)
                continue;
            component->started_ = true;
            Invoke(*component, &Component::Start);
        }
    }
}

void World::RunFrameHook(void (Component::*hook)()) {
    // Components added during the walk get their first call next time.
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component& component = *components_[i];
        // Tested just before each call, since an earlier hook in this walk may have disabled or
        // destroyed the component. One enabled during the walk has not started yet and waits for
        // the next RunStarts.
        if (component.enableCalled_ && component.started_ && !component.IsDestroying())
            Invoke(component, hook);
    }
}

void World::FixedUpdate() {
    RunStarts();
    RunFrameHook(&Component::FixedUpdate);
}

void World::Update() {
    RunStarts();
    RunFrameHook(&Component::Update);
}

// Does not run pending Starts, so a component first enabled during Update gets its Start in the
// next FixedUpdate or Update and no LateUpdate before that.
void World::LateUpdate() {
    RunFrameHook(&Component::LateUpdate);
}

// Asks for enabled components but, unlike RunFrameHook, not for started ones, so a notification
// can arrive before Start.
template <typename Call> void World::Broadcast(Call&& call) {
    // Components added by a hook hear of the next notification, not this one.
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i)
        if (components_[i]->enableCalled_ && !components_[i]->IsDestroying())
            call(*components_[i]);
}

void World::ApplicationPause(bool paused) {
    Broadcast([&](Component& component) { Invoke(component, &Component::OnApplicationPause, paused); });
}

void World::ApplicationFocus(bool focused) {
    Broadcast([&](Component& component) { Invoke(component, &Component::OnApplicationFocus, focused); });
}

void World::ApplicationQuit() {
    Broadcast([this](Component& component) { Invoke(component, &Component::OnApplicationQuit); });
}

void World::MarkDestroying(GameObject& object) {
    ForTree(object, [this](GameObject& each) {
        each.destroying_ = true;
        for (const auto& component : each.components_) {
            component->destroying_ = true;
            EndRoutines(*component);
        }
    });
}

void World::Destroy(GameObject& object) {
    if (object.IsDestroying())
        return;
    MarkDestroying(object);
    // Only the top object is queued, because Finalize walks the tree below it. The test above
    // keeps an object that is already marked, itself or through a parent, from being queued again.
    pendingDestroy_.emplace_back(&object);
}

void World::Destroy(Component& component) {
    if (dynamic_cast<Transform*>(&component) != nullptr) {
        WriteLog(LogLevel::Error, "The transform of '" + component.name() +
                                      "' cannot be destroyed on its own; destroy the game object instead.");
        return;
    }
    if (component.IsDestroying())
        return;
    component.destroying_ = true;
    EndRoutines(component);
    pendingDestroy_.emplace_back(&component);
}

// Two passes over the tree, so every OnDisable has run before the first OnDestroy. An object
// already handled as part of its parent's tree has collected_ set and returns early.
void World::Finalize(GameObject& object) {
    if (object.collected_)
        return;
    ForTree(object, [this](GameObject& each) {
        for (std::size_t i = 0; i < each.components_.size(); ++i)
            Disable(*each.components_[i]);
    });
    ForTree(object, [this](GameObject& each) {
        each.collected_ = true;
        for (std::size_t i = 0; i < each.components_.size(); ++i) {
            Component& component = *each.components_[i];
            // OnDestroy is the counterpart of Awake: a component that was never active gets
            // neither. Clearing the flag first keeps the hook from running twice.
            if (component.awakened_) {
                component.awakened_ = false;
                Invoke(component, &Component::OnDestroy);
            }
        }
    });
    // A surviving parent would otherwise keep a pointer to a transform that is about to be freed.
    if (Transform* parent = object.transform_->parent_) {
        std::erase(parent->children_, object.transform_);
        object.transform_->parent_ = nullptr;
    }
}

void World::Finalize(Component& component) {
    if (component.gameObject_->collected_)
        return;
    Disable(component);
    if (component.awakened_) {
        component.awakened_ = false;
        Invoke(component, &Component::OnDestroy);
    }
}

void World::CollectDestroyed() {
    if (pendingDestroy_.empty())
        return;
    // OnDestroy may destroy more; those are collected in the same pass.
    while (!pendingDestroy_.empty()) {
        const auto batch = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (const auto& ref : batch) {
            Object* object = ref.Get();
            if (object == nullptr)
                continue;
            if (auto* gameObject = dynamic_cast<GameObject*>(object))
                Finalize(*gameObject);
            else
                Finalize(static_cast<Component&>(*object));
        }
    }
    // The raw pointers go first, while the components they point to still exist. Then surviving
    // objects drop their destroyed components, and last the destroyed objects are freed with
    // everything they own.
    std::erase_if(components_, [](const Component* component) { return component->IsDestroying(); });
    ++componentsVersion_;
    for (const auto& object : objects_)
        if (!object->IsDestroying())
            std::erase_if(object->components_,
                          [](const auto& component) { return component->IsDestroying(); });
    std::erase_if(objects_, [](const auto& object) { return object->IsDestroying(); });
}

// Only roots are matched; children go with their root whatever their own handle says. Destroy
// merely marks and queues, so objects_ does not change under the loop. Anything else already
// pending is collected here as well.
void World::DestroySceneObjects(int sceneHandle) {
    for (const auto& object : objects_)
        if (object->sceneHandle_ == sceneHandle && object->parent() == nullptr)
            Destroy(*object);
    CollectDestroyed();
}

void World::DestroyAll() {
    // OnDestroy may create objects; give up on hooks after a few rounds rather than loop forever.
    for (int round = 0; round < 8 && !objects_.empty(); ++round) {
        for (const auto& object : objects_)
            if (object->parent() == nullptr)
                Destroy(*object);
        CollectDestroyed();
    }
    // Whatever is left after eight rounds is freed without OnDisable or OnDestroy being called
    // from here.
    components_.clear();
    ++componentsVersion_;
    objects_.clear();
}

void World::SetSceneOfTree(GameObject& object, int sceneHandle) {
    ForTree(object, [sceneHandle](GameObject& each) { each.sceneHandle_ = sceneHandle; });
}

void World::DontDestroyOnLoad(GameObject& object) {
    // The whole tree moves from its root because DestroySceneObjects looks at roots: a child
    // marked alone would still be destroyed with its root.
    SetSceneOfTree(object.transform().root().gameObject(), kKeptSceneHandle);
}

Scene World::CreateScene(std::string name) {
    return createdScenes_.emplace_back(Scene{-1, std::move(name), NewSceneHandle()});
}

int World::NewSceneHandle() {
    // Counting from 1 keeps handles clear of 0, which IsSceneLoaded refuses, and of -1, the handle
    // of kept objects. Relaxed order is enough, since only the uniqueness of the number matters.
    static std::atomic<int> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

bool World::IsSceneLoaded(int sceneHandle) const {
    // activeSceneHandle_ starts at 0, so without this test 0 would count as a loaded scene until
    // one is set.
    return sceneHandle != 0 &&
           (sceneHandle == activeSceneHandle_ ||
            std::any_of(createdScenes_.begin(), createdScenes_.end(),
                        [sceneHandle](const Scene& scene) { return scene.handle == sceneHandle; }));
}

std::vector<GameObject*> World::GetRootGameObjects(int sceneHandle) const {
    std::vector<GameObject*> roots;
    for (const auto& object : objects_)
        if (object->sceneHandle_ == sceneHandle && object->parent() == nullptr && !object->IsDestroying())
            roots.push_back(object.get());
    return roots;
}

void World::MoveGameObjectToScene(GameObject& object, int sceneHandle) {
    SetSceneOfTree(object.transform().root().gameObject(), sceneHandle);
}

GameObject* World::Find(std::string_view nameOrPath) const {
    // For "Car/Turret" the slash is at 3, giving "Car" as the first name and "Turret" as the path
    // below it. Without a slash the whole text is the name, and an object at any depth matches.
    const auto slash = nameOrPath.find('/');
    const std::string_view first = nameOrPath.substr(0, slash);
    for (const auto& object : objects_) {
        if (object->IsDestroying() || !object->activeInHierarchy_ || object->name_ != first)
            continue;
        if (slash == std::string_view::npos)
            return object.get();
        // A path starts at a root. When it leads nowhere, or to an inactive object, under one
        // root, the search goes on to the next root of the same name.
        if (object->parent() != nullptr)
            continue;
        Transform* found = object->transform_->Find(nameOrPath.substr(slash + 1));
        if (found != nullptr && found->gameObject().activeInHierarchy_)
            return &found->gameObject();
    }
    return nullptr;
}

GameObject& World::CloneTree(const GameObject& original, Transform* parent, CopyMap& copies) {
    GameObject& copy =
        NewObject(original.name_, parent != nullptr ? parent->gameObject().sceneHandle_ : activeSceneHandle_);
    copies.emplace(&original, &copy);
    copies.emplace(original.transform_, copy.transform_);
    copy.tag_ = original.tag_;
    copy.layer_ = original.layer_;
    copy.activeSelf_ = original.activeSelf_;
    copy.transform_->localPosition_ = original.transform_->localPosition_;
    copy.transform_->localRotation_ = original.transform_->localRotation_;
    copy.transform_->localScale_ = original.transform_->localScale_;
    if (parent != nullptr) {
        copy.transform_->parent_ = parent;
        parent->children_.push_back(copy.transform_);
    }
    for (const auto& component : original.components_) {
        // The new object already has its own transform. The component overload of Instantiate
        // counts live components in the same way: with a dying one at index 1, the component at
        // index 2 has its clone at index 1.
        if (component.get() == original.transform_ || component->IsDestroying())
            continue;
        std::unique_ptr<Component> clone = component->Clone();
        copies.emplace(component.get(), clone.get());
        copy.Attach(std::move(clone), false);
    }
    for (const Transform* child : original.transform_->children_)
        if (!child->gameObject().IsDestroying())
            CloneTree(child->gameObject(), copy.transform_, copies);
    return copy;
}

GameObject& World::Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays) {
    // Handles the clones copied from the original that read an object of the copied tree are
    // pointed at that object's copy, before anything of the copy wakes.
    CopyMap copies;
    GameObject* made = nullptr;
    {
        // Must live while the clones are made and end before hooks run, so that it covers only
        // handles copied by CloneTree.
        Detail::RefCapture capture;
        made = &CloneTree(original, parent, copies);
        capture.Remap([&](const Object* object) -> const Object* {
            const auto found = copies.find(object);
            return found != copies.end() ? found->second : nullptr;
        });
    }
    GameObject& copy = *made;
    copy.name_ += "(Clone)";
    Transform& placed = *copy.transform_;
    if (parent == nullptr || worldPositionStays) {
        placed.SetPosition(original.transform_->position());
        placed.SetRotation(original.transform_->rotation());
        // The local scale is what gives the original's world scale under the new parent: 6 under a
        // parent scale of 3 becomes 2, and an axis where the parent has 0 becomes 0.
        if (parent != nullptr)
            placed.localScale_ =
                Transform::DivideByScale(original.transform_->lossyScale(), parent->lossyScale());
    }
    // The parent was marked before this copy existed, so the copy has to be marked itself.
    // UpdateActiveInHierarchy then returns at once and none of its components wake.
    if (parent != nullptr && parent->gameObject().IsDestroying())
        Destroy(copy);
    UpdateActiveInHierarchy(copy);
    return copy;
}

void World::EndRoutines(Component& component) {
    routines_.StopOwnedBy(component);
}

// Goes to the world that owns the object, which need not be the current one. Null is ignored, so
// an empty Ref can be passed through the template overload.
void Destroy(Object* object) {
    if (object == nullptr)
        return;
    if (auto* gameObject = dynamic_cast<GameObject*>(object))
        gameObject->world().Destroy(*gameObject);
    else if (auto* component = dynamic_cast<Component*>(object))
        component->gameObject().world().Destroy(*component);
}

} // namespace Runtime
