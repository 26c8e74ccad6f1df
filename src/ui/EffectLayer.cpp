/*
 * Keeps particle effects attached to UI objects and draws them over the UI. A ParticleNode turns
 * its parent's transform into a scene position, scale and visibility and passes them to the
 * particle system owned by the EffectLayer. Nodes join the current layer on their first Play(),
 * and the layer and its nodes hold raw pointers to each other, which each side clears when it is
 * destroyed. Each frame Update() moves the nodes before it advances the particles, and Draw()
 * later paints the bands and then the root's deferred overlay.
 */
#include "ui/EffectLayer.h"

#include <climits>
#include <limits>

#include "ui/AdOverlay.h"

#include <algorithm>
#include <cmath>

#include "core/AppParam.h"
#include "engine/app.h"
#include "engine/log.h"
#include "toolkit/GRoot.h"
#include "toolkit/PackageItem.h"
#include "toolkit/UIPackage.h"

namespace pebblix {

namespace {
// The current layer, which nodes look up when they first play. Awake() sets it and the destructor
// clears it, unless another layer has taken its place.
EffectLayer* g_layer = nullptr;

// Before the first root exists the design height stands in for it.
constexpr float kDesignHeight = engine::kDesignHeight;
// Hidden effects sit in a band that is never drawn.
constexpr int kHiddenBand = -1000;

// One invisible ancestor is enough to hide an effect, so the whole chain up to the root is
// checked.
bool ShownOnStage(const toolkit::GObject* o) {
    if (!o || !o->onStage()) return false;
    for (; o; o = o->parent())
        if (!o->internalVisible()) return false;
    return true;
}
}  // namespace

// ---- ParticleNode ----

ParticleNode::ParticleNode(std::string effect, toolkit::GObject* parent) : effect_(std::move(effect)) {
    SetParent(parent);
}

ParticleNode::~ParticleNode() {
    // A node that has not played, or that outlived its layer, has a null layer_ and nothing to
    // take back. Otherwise its particles are removed at once and its pointer leaves the layer's
    // list.
    if (layer_) {
        if (handle_) layer_->particles().Stop(handle_, true);
        layer_->Unregister(this);
    }
}

// Joining late lets a node be built before a layer exists; it stays inert until a Play() finds
// one.
EffectLayer* ParticleNode::Layer() {
    if (!layer_ && g_layer) g_layer->Register(this);
    return layer_;
}

// The parent is held weakly, so a node does not keep its UI object alive. underRoot_ tells "no
// parent was wanted" from "the parent has gone", since the weak pointer is empty in both cases. A
// valid new parent also clears parentLost_, and the move counts as a jump.
void ParticleNode::SetParent(toolkit::GObject* parent) {
    underRoot_ = parent == nullptr || parent == toolkit::GRoot::inst();
    parent_ = underRoot_ ? std::weak_ptr<toolkit::GObject>() : parent->weak_from_this();
    parentLost_ = !underRoot_ && parent_.expired();
    if (parentLost_) engine::Log::Warn("effect " + effect_ + ": its UI parent is not shared; it stays still");
    teleport_ = true;
    if (layer_) Sync(true);
}

toolkit::GObject* ParticleNode::parent() const {
    return underRoot_ ? nullptr : parent_.lock().get();
}

bool ParticleNode::alive() const {
    if (underRoot_) return true;
    auto p = parent_.lock();
    return p && !p->isDisposed();
}

void ParticleNode::SetLocalPosition(engine::Vec2 local, bool teleport) {
    local_ = local;
    // A jump stays pending until Sync() has handed it to a live handle, so a later plain move
    // cannot turn it into motion.
    teleport_ = teleport_ || teleport;
    if (layer_) Sync(false);
}

void ParticleNode::SetScale(engine::Vec2 scale) {
    scale_ = scale;
    if (layer_) Sync(false);
}

void ParticleNode::SetDrawLayer(EffectDrawLayer layer) {
    drawLayer_ = layer;
    if (layer_) Sync(false);
}

// UI space has y down and scene space has y up, so y is flipped twice: into the parent's units,
// then against the root's height. With an unscaled parent at (100, 200) and local (10, −30), the
// UI point is (110, 230), which under a root 1000 high is scene (110, 770). On false the outputs
// are left untouched, and scenePosition() relies on that to return the last place.
bool ParticleNode::Place(engine::Vec2& scene, float& scale, bool& shown) const {
    const toolkit::GRoot* root = toolkit::GRoot::inst();
    std::shared_ptr<toolkit::GObject> owner = underRoot_ ? nullptr : parent_.lock();
    const toolkit::GObject* p = underRoot_ ? root : owner.get();
    if (!underRoot_ && (!p || p->isDisposed())) return false;
    const toolkit::Affine m = p ? p->MatrixToRoot() : toolkit::Affine{};
    const engine::Vec2 ui = m.Apply({local_.x, -local_.y});
    scene = {ui.x, (root ? root->height() : kDesignHeight) - ui.y};
    // One factor for both axes, the root of the area change: a parent scaled 4 by 1 gives 2.
    scale = std::sqrt(std::fabs(m.det()));
    shown = active_ && (p == nullptr || ShownOnStage(p));
    return true;
}

// Passes the node's place to the particle system. Without a handle it just refreshes scene_ and
// shown_ and leaves a pending jump pending.
bool ParticleNode::Sync(bool teleport) {
    float k = 1;
    if (!Place(scene_, k, shown_)) {
        // The node went with its parent: what was emitted fades where it is.
        if (!parentLost_) {
            parentLost_ = true;
            // Done once, on the first failed Place(); parentLost_ keeps later frames from
            // repeating it.
            if (handle_) layer_->particles().Stop(handle_);
        }
        return false;
    }
    if (handle_) {
        engine::ParticleSystem& ps = layer_->particles();
        ps.SetPosition(handle_, scene_, teleport || teleport_);
        ps.SetScale(handle_, scale_ * k);
        // A hidden effect changes band instead of stopping, so it goes on running and is in step
        // when its parent is shown again.
        ps.SetLayer(handle_, shown_ ? static_cast<int>(drawLayer_) : kHiddenBand);
        teleport_ = false;
    }
    return true;
}

void ParticleNode::Play() {
    EffectLayer* layer = Layer();
    if (!layer || !alive()) return;
    active_ = true;
    engine::ParticleSystem& ps = layer->particles();
    if (handle_ && ps.IsAlive(handle_)) {
        ps.Restart(handle_);
    } else {
        // The first Sync() works out scene_ for the start position. The one at the end is needed
        // too: only then is there a handle to receive the parent's scale and the band.
        Sync(true);
        handle_ = ps.Play(effect_, scene_, scale_);
    }
    Sync(true);
}

void ParticleNode::Stop(bool clear) {
    if (layer_ && handle_) layer_->particles().Stop(handle_, clear);
}

void ParticleNode::SetActive(bool active) {
    // active_ starts out true, so SetActive(true) on a new node does nothing and Play() has to
    // start it. When Play() cannot start, active_ stays false and the next SetActive(true) tries
    // again.
    if (active == active_) return;
    if (active) {
        Play();
        return;
    }
    active_ = false;
    Stop(true);
}

bool ParticleNode::playing() const {
    return layer_ && handle_ && layer_->particles().IsAlive(handle_);
}

bool ParticleNode::emitting() const {
    return layer_ && handle_ && layer_->particles().IsEmitting(handle_);
}

size_t ParticleNode::particleCount() const {
    return layer_ && handle_ ? layer_->particles().ParticleCount(handle_) : 0;
}

engine::Vec2 ParticleNode::scenePosition() const {
    engine::Vec2 scene = scene_;
    float k = 1;
    bool shown = false;
    Place(scene, k, shown);
    return scene;
}

// ---- EffectLayer ----

EffectLayer* EffectLayer::inst() {
    return g_layer;
}

void EffectLayer::Awake() {
    auto& app = engine::App::Current();
    // The seed depends on the app's options alone, so the same option gives the particles the same
    // random sequence.
    random_.Seed(app.options().seed ? app.options().seed * 2654435761u + 17u : 0x9e3779b9u);
    particles_ = std::make_unique<engine::ParticleSystem>(&app.resources(), random_);
    if (g_layer) engine::Log::Warn("a second effect layer replaces the first");
    g_layer = this;
    updateHook_ = app.AddFrameHook(engine::FramePhase::Particles,
                                   [this, &app](double) { Update(app.time().deltaTime()); });
    PlaceDrawHook();
    // Live particles move: no idle sleep while there are any.
    wakeSource_ = app.AddWakeSource(
        [this] { return particles_->EffectCount() > 0 ? 0.0 : std::numeric_limits<double>::infinity(); });
}

EffectLayer::~EffectLayer() {
    // Adopted nodes unregister themselves and stop their effects as they die, so they go first,
    // while nodes_ and particles_ are still there to serve them.
    adopted_.clear();
    for (ParticleNode* n : nodes_) {
        // The nodes left belong to others and may live longer than the layer. Without pointer and
        // handle they are inert, and can join a later layer.
        n->layer_ = nullptr;
        n->handle_ = {};
    }
    nodes_.clear();
    if (engine::App::HasCurrent()) {
        engine::App& app = engine::App::Current();
        // The hooks and the wake source capture `this`, so they must not outlast the layer.
        app.RemoveFrameHook(updateHook_);
        app.RemoveFrameHook(drawHook_);
        app.RemoveWakeSource(wakeSource_);
    }
    // Nobody draws the overlay after the effects any more: the tree draws it again.
    if (toolkit::GRoot* root = toolkit::GRoot::inst(); root && root == drawAfterRoot_)
        root->DeferOverlay(INT_MAX);
    if (g_layer == this) g_layer = nullptr;
}

void EffectLayer::PlaceDrawHook() {
    // The UI root draws from a hook of its own, added when it is made: ours goes after it.
    engine::App& app = engine::App::Current();
    // Removed and added again, because a hook placed before a new root was made would run ahead of
    // that root's own.
    if (drawHook_) app.RemoveFrameHook(drawHook_);
    drawHook_ = app.AddFrameHook(engine::FramePhase::Draw, [this, &app](double) { Draw(app.renderer()); });
    // Kept just for comparing with the current root, not for reaching into the object, which may
    // be gone by then.
    drawAfterRoot_ = toolkit::GRoot::inst();
    if (toolkit::GRoot* root = toolkit::GRoot::inst()) root->DeferOverlay(AdOverlay::kBannerSorting);
}

// An empty image is returned for a name that does not parse, an unknown item, an item that is not
// an image, or one without a texture.
engine::ParticleImage EffectLayer::ResolveUiImage(const std::string& name) {
    std::string pkg, item;
    if (!toolkit::UIPackage::ParseURL(name, pkg, item)) return {};
    if (!toolkit::UIPackage::GetByName(pkg)) toolkit::UIPackage::AddPackage(pkg);
    auto img = toolkit::UIPackage::GetItemByURL(name);
    if (!img || img->type != toolkit::PackageItemType::Image || !img->texture) return {};
    // The particle system keeps the id it is given: the page stays while the package does.
    img->texture->Pin();
    return {img->texture->Get(), img->src};
}

EffectDrawLayer EffectLayer::DrawLayerFor(int renderLayer) {
    if (renderLayer == AppParam::CoinTopLayer) return EffectDrawLayer::CoinTop;
    if (renderLayer == AppParam::TopLayer) return EffectDrawLayer::Top;
    return EffectDrawLayer::Ui;
}

void EffectLayer::Register(ParticleNode* node) {
    node->layer_ = this;
    nodes_.push_back(node);
}

// The last pointer fills the gap, so the order of nodes_ is not kept and nothing may depend on it.
void EffectLayer::Unregister(ParticleNode* node) {
    auto it = std::find(nodes_.begin(), nodes_.end(), node);
    if (it != nodes_.end()) {
        *it = nodes_.back();
        nodes_.pop_back();
    }
    node->layer_ = nullptr;
}

void EffectLayer::Adopt(std::unique_ptr<ParticleNode> node) {
    if (node) adopted_.push_back(std::move(node));
}

void EffectLayer::Update(double dt) {
    // A changed root means that the draw hook is in the wrong place and that the new root has not
    // yet been told to defer its overlay.
    if (toolkit::GRoot::inst() != drawAfterRoot_ && engine::App::HasCurrent()) PlaceDrawHook();
    for (ParticleNode* n : nodes_)
        if (n->handle_ && particles_->IsAlive(n->handle_)) n->Sync(false);
    // After the nodes have moved, so that new particles come out where the parents are in this
    // frame.
    particles_->Update(dt);
    // Last, because destroying a node takes it out of nodes_, which must not change during the
    // loop above. A node whose parent has gone stops emitting in Sync() and is freed here once its
    // remaining particles have died.
    std::erase_if(adopted_, [](const std::unique_ptr<ParticleNode>& n) { return !n->playing(); });
}

void EffectLayer::Draw(engine::Renderer& renderer) {
    toolkit::GRoot* root = toolkit::GRoot::inst();
    if (!root) return;
    // Only the bands are skipped when there are no effects; the overlay below must still be drawn,
    // as the root has left it to this call.
    if (particles_->EffectCount() > 0) {
        const engine::SceneTransform t = root->sceneTransform();
        for (EffectDrawLayer band : {EffectDrawLayer::Ui, EffectDrawLayer::Top, EffectDrawLayer::CoinTop})
            particles_->DrawLayer(renderer, t, static_cast<int>(band));
    }
    // Banners above the effects, full-screen adverts above everything.
    root->DrawOverlay(renderer);
}

}  // namespace pebblix
