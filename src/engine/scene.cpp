/*
 * Owns the scene's objects and drives their components. Each object owns its components, while the
 * scene keeps raw pointers to them in one list; Attach fills both, and Update and the broadcasts
 * walk that list in creation order.
 */
#include "engine/scene.h"

#include <algorithm>

namespace pebblix::engine {

GameObject::~GameObject() {
    // Newest component first, so that later components may still use earlier ones while going away.
    while (!components_.empty()) components_.pop_back();
}

// Null detaches. Setting the current parent again moves this object to the end of its children.
void GameObject::SetParent(GameObject* parent) {
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    c->owner_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    // Owner and registration are in place before Awake, so Awake can use gameObject(), and
    // components it adds are updated after this one.
    scene_.Register(raw);
    raw->Awake();
}

bool GameObject::SendMessage(std::string_view method, const std::string& arg) {
    bool handled = false;
    for (size_t i = 0; i < components_.size(); ++i)
        handled = components_[i]->ReceiveMessage(method, arg) || handled;
    return handled;
}

Scene::~Scene() {
    Clear();
}

GameObject& Scene::CreateObject(std::string name) {
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    return *objects_.back();
}

GameObject* Scene::Find(std::string_view name) const {
    for (auto& o : objects_)
        if (o->name() == name) return o.get();
    return nullptr;
}

void Scene::Update() {
    // Index loop: components added during the walk are updated in the same frame, as the last ones.
    for (size_t i = 0; i < order_.size() && !clearing_; ++i) {
        Component* c = order_[i];
        if (!c->started_) {
            c->started_ = true;
            c->Start();
        }
        c->Update();
    }
}

void Scene::BroadcastFocus(bool focused) {
    for (size_t i = 0; i < order_.size(); ++i) order_[i]->OnApplicationFocus(focused);
}

void Scene::BroadcastPause(bool paused) {
    for (size_t i = 0; i < order_.size(); ++i) order_[i]->OnApplicationPause(paused);
}

void Scene::Clear() {
    clearing_ = true;
    // The raw pointers go first, so the list never refers to components already destroyed.
    order_.clear();
    while (!objects_.empty()) objects_.pop_back();
    clearing_ = false;
}

}  // namespace pebblix::engine
