#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace pebblix::engine {

class GameObject;
class Scene;

// Behaviour attached to a scene object. Awake runs when the component is added, Start before its first
// Update; Update runs once a frame in the order the components were created.
class Component {
  public:
    virtual ~Component() = default;
    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    // A method called by name (answers of the native part). Returns true when handled.
    virtual bool ReceiveMessage(std::string_view /*method*/, const std::string& /*arg*/) { return false; }

    GameObject& gameObject() const { return *owner_; }

  private:
    friend class GameObject;
    friend class Scene;
    GameObject* owner_ = nullptr;
    bool started_ = false;
};

class GameObject {
  public:
    GameObject(Scene& scene, std::string name) : scene_(scene), name_(std::move(name)) {}
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& name() const { return name_; }
    Scene& scene() const { return scene_; }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }
    bool dontDestroyOnLoad() const { return dontDestroy_; }
    void SetDontDestroyOnLoad(bool v) { dontDestroy_ = v; }

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    void SetParent(GameObject* parent);

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }

    template <class T>
    T& GetAddComponent() {
        if (T* t = GetComponent<T>()) return *t;
        return AddComponent<T>();
    }

    // Calls `method` on every component that knows it; false if none did.
    bool SendMessage(std::string_view method, const std::string& arg);

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  private:
    void Attach(std::unique_ptr<Component> c);

    Scene& scene_;
    std::string name_;
    int layer_ = 0;
    bool dontDestroy_ = false;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

// The objects of the running scene. Components are updated in creation order across all objects.
class Scene {
  public:
    Scene() = default;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    GameObject& CreateObject(std::string name);
    GameObject* Find(std::string_view name) const;

    void Update();
    void BroadcastFocus(bool focused);
    void BroadcastPause(bool paused);
    // Destroys every object and component, newest first.
    void Clear();

  private:
    friend class GameObject;
    void Register(Component* c) { order_.push_back(c); }

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> order_;  // creation order of all components
    bool clearing_ = false;
};

}  // namespace pebblix::engine
