#pragma once

#include "runtime/objects/GameObject.h"
#include "runtime/objects/Ref.h"
#include "runtime/render/RenderFrame.h"
#include "runtime/routines/RoutineScheduler.h"
#include "runtime/scene/Scene.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace Runtime {

// Owns every game object of a run and drives their lifecycle. The app loop calls the phase
// functions in frame order; tests do so through `TestHost`. The newest live world is the current
// one, which is where free functions such as `Instantiate` and `Destroy` of new objects go.
//
// Destruction is deferred: `Destroy` marks the object (and, for a game object, all its children
// and components) at once, so nothing is called on it any more, and `CollectDestroyed` at the end
// of the frame runs OnDisable and OnDestroy and frees it; only then do its `Ref`s read empty.
class World {
public:
    // The scene handle of objects kept across scene loads.
    static constexpr int kKeptSceneHandle = -1;

    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    [[nodiscard]] static World& Current();
    [[nodiscard]] static World* TryCurrent();

    GameObject& CreateGameObject(std::string name = "GameObject");
    // A deep copy of `original` and its children with clones of all their components, placed
    // below `parent` (local values kept, or world values with `worldPositionStays`) or, without a
    // parent, at the original's world position and rotation. The copy's root is named
    // "<name>(Clone)". Every `Ref` the clones hold that reads an object of the copied tree reads
    // that object's copy instead; handles to objects outside it are kept. Awake/OnEnable run
    // once the whole copy is built.
    GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr,
                            bool worldPositionStays = false);
    void Destroy(GameObject& object);
    // A transform cannot be destroyed on its own (error line); destroy its game object.
    void Destroy(Component& component);
    // Moves the object's whole tree (from its root) out of the scene, so scene loads keep it.
    void DontDestroyOnLoad(GameObject& object);

    // Routines of this world's components, and host routines without an owner.
    [[nodiscard]] RoutineScheduler& routines() { return routines_; }

    // Frame phases, in the order the loop calls them.
    void FixedUpdate();
    void Update();
    void LateUpdate();
    void CollectDestroyed();
    void ApplicationPause(bool paused);
    void ApplicationFocus(bool focused);
    void ApplicationQuit();

    // Destroys now (OnDisable, OnDestroy, freed) every object of the given scene; scene loads.
    void DestroySceneObjects(int sceneHandle);
    // Destroys now every object, kept ones included.
    void DestroyAll();
    // Scenes made by name at run time live beside the loaded one until the world ends; a scene
    // load leaves their objects alone. Handles come from one counter of the process.
    [[nodiscard]] Scene CreateScene(std::string name);
    [[nodiscard]] static int NewSceneHandle();
    // The active scene or one made by name.
    [[nodiscard]] bool IsSceneLoaded(int sceneHandle) const;
    // The live root objects of the scene, in creation order.
    [[nodiscard]] std::vector<GameObject*> GetRootGameObjects(int sceneHandle) const;
    // Moves the object's whole tree (from its root) into the scene.
    void MoveGameObjectToScene(GameObject& object, int sceneHandle);
    [[nodiscard]] int activeSceneHandle() const { return activeSceneHandle_; }
    // New objects go to this scene.
    void SetActiveSceneHandle(int handle) { activeSceneHandle_ = handle; }

    // What belongs to the loaded scene rather than to an object (sky colour, ambient light, fog),
    // set by game code and read by the renderer. A scene load starts from the defaults.
    [[nodiscard]] RenderSettings& renderSettings() { return renderSettings_; }
    [[nodiscard]] const RenderSettings& renderSettings() const { return renderSettings_; }

    // Every live object (including those whose destruction is pending), in creation order.
    [[nodiscard]] std::span<const std::unique_ptr<GameObject>> gameObjects() const { return objects_; }
    [[nodiscard]] std::size_t objectCount() const { return objects_.size(); }
    // The first active object with this name, or the object at a path from a root ("Car/Turret").
    [[nodiscard]] GameObject* Find(std::string_view nameOrPath) const;
    template <typename T> [[nodiscard]] T* FindObjectOfType(bool includeInactive = false) const {
        const auto found = typeMatches_.find(std::type_index(typeid(T)));
        if (found == typeMatches_.end() || found->second.version != componentsVersion_) {
            // No list of the type as things are: the walk that stops at the first is cheaper
            // than making one (objects being made ask this of their Awake, one after another).
            for (auto* component : components_)
                if (!component->IsDestroying() && (includeInactive || component->gameObject().activeInHierarchy()))
                    if (auto* match = dynamic_cast<T*>(component))
                        return match;
            return nullptr;
        }
        for (const TypeMatch& match : found->second.matches)
            if (!match.component->IsDestroying() &&
                (includeInactive || match.component->gameObject().activeInHierarchy()))
                return static_cast<T*>(match.object);
        return nullptr;
    }
    template <typename T>
    [[nodiscard]] std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> found;
        FindObjectsOfType(found, includeInactive);
        return found;
    }
    // The same into `found` (emptied first): a caller asking every frame keeps its storage.
    template <typename T> void FindObjectsOfType(std::vector<T*>& found, bool includeInactive = false) const {
        found.clear();
        for (const TypeMatch& match : MatchesOf<T>())
            if (!match.component->IsDestroying() &&
                (includeInactive || match.component->gameObject().activeInHierarchy()))
                found.push_back(static_cast<T*>(match.object));
    }

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    GameObject& NewObject(std::string name, int sceneHandle);
    void Register(Component& component);
    void Activate(GameObject& object);
    void UpdateActiveInHierarchy(GameObject& object);
    void Enable(Component& component);
    void Disable(Component& component);
    void MarkDestroying(GameObject& object);
    void Finalize(GameObject& object);
    void Finalize(Component& component);
    void RunStarts();
    void RunFrameHook(void (Component::*hook)());
    // Routines of a component end when it is destroyed or its object deactivated.
    void EndRoutines(Component& component);
    [[nodiscard]] static const char* HookName(void (Component::*hook)());
    void Invoke(Component& component, void (Component::*hook)());
    template <typename Arg> void Invoke(Component& component, void (Component::*hook)(Arg), Arg arg);
    template <typename Call> void Broadcast(Call&& call);
    void SetSceneOfTree(GameObject& object, int sceneHandle);
    // Each object of a copied tree (game objects, transforms, components) to its copy.
    using CopyMap = std::unordered_map<const Object*, Object*>;
    GameObject& CloneTree(const GameObject& original, Transform* parent, CopyMap& copies);

    // Destroyed after the objects, whose OnDestroy may still stop routines.
    RoutineScheduler routines_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    // Every component, in creation order: the order of the per-frame hooks.
    std::vector<Component*> components_;
    // Searches by type walk the components of that type only: for each type asked, its
    // components in creation order, made again after any component came or went (a frame's
    // searches mostly find the list as it was).
    struct TypeMatch {
        Component* component;
        void* object; // the component as the asked type
    };
    struct TypeMatches {
        std::uint64_t version = ~std::uint64_t{0};
        std::vector<TypeMatch> matches;
    };
    template <typename T> const std::vector<TypeMatch>& MatchesOf() const {
        TypeMatches& entry = typeMatches_[std::type_index(typeid(T))];
        if (entry.version != componentsVersion_) {
            entry.matches.clear();
            for (Component* component : components_)
                if (T* match = dynamic_cast<T*>(component))
                    entry.matches.push_back({component, const_cast<void*>(static_cast<const void*>(match))});
            entry.version = componentsVersion_;
        }
        return entry.matches;
    }
    mutable std::unordered_map<std::type_index, TypeMatches> typeMatches_;
    std::uint64_t componentsVersion_ = 0; // changes whenever `components_` does
    std::vector<Ref<Component>> pendingStart_;
    std::vector<Ref<Object>> pendingDestroy_;
    int activeSceneHandle_ = 0;
    RenderSettings renderSettings_;
    std::vector<Scene> createdScenes_;
    World* previous_; // the world that was current before this one
};

// The same operations on the object's own world (new objects: the current world).
inline GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr,
                               bool worldPositionStays = false) {
    return original.world().Instantiate(original, parent, worldPositionStays);
}
// Copies the component's game object and returns the matching component of the copy.
template <typename T>
requires std::is_base_of_v<Component, T> T& Instantiate(const T& original, Transform* parent = nullptr,
                                                        bool worldPositionStays = false) {
    const GameObject& source = original.gameObject();
    GameObject& copy = Instantiate(source, parent, worldPositionStays);
    // The copy holds clones of the source's live components, in the same order.
    std::size_t index = 0;
    for (const auto& component : source.components()) {
        if (component.get() == &original)
            break;
        if (!component->IsDestroying())
            ++index;
    }
    return static_cast<T&>(*copy.components()[index]);
}
void Destroy(Object* object);
template <typename T> void Destroy(const Ref<T>& object) {
    Destroy(static_cast<Object*>(object.Get()));
}
inline void DontDestroyOnLoad(GameObject& object) {
    object.world().DontDestroyOnLoad(object);
}

} // namespace Runtime
