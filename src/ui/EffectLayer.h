#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/particles.h"
#include "engine/random.h"
#include "engine/render.h"
#include "engine/scene.h"
#include "engine/types.h"

namespace pebblix {

namespace toolkit {
class GObject;
}

class EffectLayer;

// Particle effects draw after the whole UI tree (so an effect is never hidden by the window it
// decorates), in these bands: effects of the normal UI first, then those of the render layer
// `AppParam::TopLayer`, then those of `AppParam::CoinTopLayer` (the flying coins' trails).
enum class EffectDrawLayer : int { Ui = 0, Top = 1, CoinTop = 2 };

// A particle object placed under a UI object, as a scene node under the UI node's transform. Its local
// position is in the parent's units from the parent's top-left corner with y up, so UI point (x, y) of
// the parent is local (x, −y). It follows the parent as it moves and scales, is not drawn while the
// parent is hidden or off stage, and stops emitting when the parent is disposed. No parent means the
// UI root. Without an effect layer (no game running) it is inert.
class ParticleNode {
  public:
    explicit ParticleNode(std::string effect, toolkit::GObject* parent = nullptr);
    ~ParticleNode();
    ParticleNode(const ParticleNode&) = delete;
    ParticleNode& operator=(const ParticleNode&) = delete;

    const std::string& effect() const { return effect_; }
    // Null means the UI root.
    void SetParent(toolkit::GObject* parent);
    // The UI object it is under, null for the root or when that object is gone.
    toolkit::GObject* parent() const;
    // False once the UI object it was placed under has been disposed.
    bool alive() const;

    // `teleport`: a jump, not a motion, so world-space ribbons do not fill the way.
    void SetLocalPosition(engine::Vec2 local, bool teleport = true);
    engine::Vec2 localPosition() const { return local_; }
    void SetScale(engine::Vec2 scale);
    engine::Vec2 scale() const { return scale_; }
    void SetDrawLayer(EffectDrawLayer layer);
    EffectDrawLayer drawLayer() const { return drawLayer_; }

    // Starts every emitter from its first frame, also when the effect is still playing.
    void Play();
    // Ends emission; live particles finish their lives (`clear`: removed at once).
    void Stop(bool clear = false);
    // Inactive: stopped, cleared and not drawn. Activating plays it again.
    void SetActive(bool active);
    bool active() const { return active_; }

    // An effect instance is alive (emitting or with particles left).
    bool playing() const;
    bool emitting() const;
    size_t particleCount() const;
    // Where its parent puts it now in scene space (design units, y up, origin at the root's
    // bottom-left); where it was last when the parent is gone.
    engine::Vec2 scenePosition() const;
    engine::EffectHandle handle() const { return handle_; }

  private:
    friend class EffectLayer;
    EffectLayer* Layer();
    // Where the parent puts it now; false when the parent is gone.
    bool Place(engine::Vec2& scene, float& scale, bool& shown) const;
    bool Sync(bool teleport);

    std::string effect_;
    std::weak_ptr<toolkit::GObject> parent_;
    bool underRoot_ = true;
    bool parentLost_ = false;
    engine::Vec2 local_;
    engine::Vec2 scale_{1, 1};
    engine::Vec2 scene_;
    EffectDrawLayer drawLayer_ = EffectDrawLayer::Ui;
    bool active_ = true, shown_ = true, teleport_ = true;
    engine::EffectHandle handle_;
    EffectLayer* layer_ = nullptr;
};

// The game's one particle system, on the scene object "main": each frame, in the particle phase, the
// nodes follow their UI parents and the particles advance on game time; in the draw phase, after the
// UI tree, the particles are drawn in scene space. Particles draw from a generator of their own, so
// the number of sparks never changes what the game's generator deals.
class EffectLayer final : public engine::Component {
  public:
    static EffectLayer* inst();

    ~EffectLayer() override;
    void Awake() override;

    engine::ParticleSystem& particles() { return *particles_; }

    // Particle images named "ui://Package/item", from the UI packages (loaded on demand).
    static engine::ParticleImage ResolveUiImage(const std::string& name);
    // The band of a render layer (`AppParam::TopLayer`, `AppParam::CoinTopLayer`; others: the UI's).
    static EffectDrawLayer DrawLayerFor(int renderLayer);

    // Keeps `node` playing until its parent is gone or its effect has ended: an effect left on an
    // object that its pooled owner has moved on from.
    void Adopt(std::unique_ptr<ParticleNode> node);

    // One frame: nodes follow their parents, then the particles advance by `dt` seconds.
    void Update(double dt);
    void Draw(engine::Renderer& renderer);

    size_t nodeCount() const { return nodes_.size(); }
    size_t adoptedCount() const { return adopted_.size(); }

  private:
    friend class ParticleNode;
    void Register(ParticleNode* node);
    void Unregister(ParticleNode* node);
    void PlaceDrawHook();

    engine::Random random_;
    std::unique_ptr<engine::ParticleSystem> particles_;
    std::vector<ParticleNode*> nodes_;
    std::vector<std::unique_ptr<ParticleNode>> adopted_;
    int updateHook_ = 0, drawHook_ = 0, wakeSource_ = 0;
    const void* drawAfterRoot_ = nullptr;
};

}  // namespace pebblix
