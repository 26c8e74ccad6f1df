#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/random.h"
#include "engine/render.h"
#include "engine/resources.h"
#include "engine/types.h"

namespace pebblix::engine {

// Particle effects. Definitions are data (`assets/effects/*.json`, format in docs/content.md); the
// system plays them in scene space: design units with y up, angles in degrees counter-clockwise from
// +x. Sizes, speeds and gravity are authored in design pixels at the effect's `referenceScale`.

struct FloatRange {
    float min = 0, max = 0;
};

struct CurveKey {
    float t = 0;  // 0 = birth, 1 = death
    float value = 1;
};

struct GradientKey {
    float t = 0;
    Color color;
};

enum class EmitterShape : uint8_t { Point, Circle, Box, Cone };
enum class SimulationSpace : uint8_t { Local, World };

struct Burst {
    float time = 0;          // seconds into the emitter's cycle
    FloatRange count{1, 1};  // whole particles, drawn inclusively
    int cycles = 1;          // how many times it fires; 0 = every `interval` until the cycle ends
    float interval = 0;      // seconds between repeats
};

// A chain of fading copies behind every particle: the positions it had, sampled every `interval`.
// Copies shrink and fade from the particle's own size and alpha towards the factors at the trail's end.
struct TrailDef {
    int points = 0;  // 0 = no trail
    float interval = 0.02f;
    float widthEnd = 0.3f;
    float alphaEnd = 0;
};

struct EmitterDef {
    std::string name;
    float duration = 1;  // seconds of one cycle
    bool loop = false;
    float delay = 0;
    float rate = 0;          // particles per second while the cycle runs
    float distanceRate = 0;  // particles per design px the emitter moves (ribbons behind flights)
    std::vector<Burst> bursts;
    int maxParticles = 100;

    EmitterShape shape = EmitterShape::Point;
    float radius = 0;      // circle radius; half the width of a cone's base
    Vec2 box{0, 0};        // box width and height
    float coneAngle = 30;  // half angle around coneDirection
    float coneDirection = 90;
    bool shapeEdge = false;  // circle: born on the rim; box: on the outline
    bool radial = false;     // circle and box: moving away from the centre
    Vec2 offset{0, 0};       // emitter position inside the effect

    FloatRange lifetime{1, 1};
    FloatRange speed{100, 100};
    FloatRange angle{0, 360};  // direction of motion (point, circle, box without `radial`)
    FloatRange size{20, 20};
    FloatRange rotation{0, 0};
    FloatRange angularVelocity{0, 0};  // degrees per second
    bool alignToVelocity = false;      // rotation follows the motion, `rotation` adds to it
    float stretch = 0;                 // seconds: length = size + speed × stretch along the motion
    Vec2 gravity{0, 0};                // design px/s², y up
    float drag = 0;                    // 1/s: speed falls by e^(−drag·t)

    std::vector<CurveKey> sizeOverLife;      // factor on the start size; empty = 1
    Color colorMin, colorMax;                // start colour, a random blend of the two
    std::vector<GradientKey> colorOverLife;  // multiplies the start colour; empty = white
    std::string texture;                     // image name for the resolver; "" = a soft round dot
    BlendMode blend = BlendMode::Alpha;
    TrailDef trail;
    SimulationSpace space = SimulationSpace::Local;
    bool inheritScale = true;  // false: the play scale moves where particles are born, not their size

    // Seconds after the start when a one-shot emitter has made its last particle.
    float EmissionEnd() const;
    float SizeAt(float t) const;
    Color ColorAt(float t, float blend) const;  // blend picks between colorMin and colorMax
};

struct EffectDef {
    std::string name;          // for log lines
    float referenceScale = 1;  // the play scale at which the authored sizes are design pixels
    std::vector<EmitterDef> emitters;

    // Seconds until a one-shot effect has surely ended (its last particle died); infinite when an
    // emitter loops.
    float Lifespan() const;

    // Reads a definition. A field of the wrong type or out of range is one warning naming the file and
    // field, and its default; text that is not a JSON object is one error and a small white puff.
    static EffectDef FromJson(std::string_view text, std::string_view fileForLog);
    // What a broken file plays, so that it is visible on screen.
    static EffectDef Fallback();
};

// "Effect/Bom" → "effects/Bom.json", "effect/fire_work" → "effects/fire_work.json", "Box/star_tx" →
// "effects/Box/star_tx.json": a leading "Effect/" (any case) is dropped, the rest is a path below
// "effects/".
std::string EffectPath(std::string_view name);

// An image for particles: a texture and, for atlases, the rectangle on it (w == 0: all of it).
// A resolver returning a plain TextureId converts to it.
struct ParticleImage {
    TextureId texture = 0;
    Rect src;
    ParticleImage() = default;
    ParticleImage(TextureId t, Rect r = {}) : texture(t), src(r) {}  // NOLINT: implicit on purpose
};

// Scene space → screen pixels: uniform scale, the screen pixel of the scene origin, y flipped.
struct SceneTransform {
    float scale = 1;
    Vec2 origin;
    constexpr Vec2 ToScreen(Vec2 p) const { return {origin.x + p.x * scale, origin.y - p.y * scale}; }
};

// A playing effect. Stays safe after the effect ended: every operation on it is then a no-op.
struct EffectHandle {
    uint32_t slot = 0;  // 1-based; 0 = no effect
    uint32_t generation = 0;
    explicit operator bool() const { return slot != 0; }
    bool operator==(const EffectHandle&) const = default;
};

// Plays effects. Owned by whoever draws them (the game hooks `Update` into the particle phase of the
// frame and `Draw` into the draw phase). Single-threaded, like the rest of the game.
class ParticleSystem {
  public:
    using TextureResolver = std::function<ParticleImage(const std::string& name)>;

    // `resources` (may be null) serves definitions by name; `random` is used for every particle, so a
    // seeded generator gives the same effects frame by frame. Both must outlive the system.
    ParticleSystem(const Resources* resources, Random& random, TextureResolver resolver = {});
    ~ParticleSystem();
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // Textures are resolved on first use per name and kept; a new resolver forgets them.
    void SetTextureResolver(TextureResolver resolver);

    // Definitions by name, loaded once through the resources (see EffectPath) and cached, misses too.
    std::shared_ptr<const EffectDef> Definition(std::string_view name);
    // Registers (or replaces) a definition under a name, for effects built in code.
    void AddDefinition(std::string_view name, EffectDef def);
    // Drops cached definitions (after content changed on disk); playing effects keep theirs.
    void ForgetDefinitions();

    // Starts an effect at `position` (scene space) with `scale` (divided by the effect's
    // referenceScale) and `rotationDeg` (counter-clockwise). A missing definition gives a dead handle.
    EffectHandle Play(std::string_view name, Vec2 position, Vec2 scale = {1, 1}, float rotationDeg = 0);
    EffectHandle Play(std::string_view name, Vec2 position, float scale, float rotationDeg = 0);
    EffectHandle Play(std::shared_ptr<const EffectDef> def, Vec2 position, Vec2 scale = {1, 1},
                      float rotationDeg = 0);
    EffectHandle Play(std::shared_ptr<const EffectDef> def, Vec2 position, float scale,
                      float rotationDeg = 0);

    // Ends emission; live particles finish their lives, then the effect ends. `clearNow` removes them
    // and ends the effect at once.
    void Stop(EffectHandle h, bool clearNow = false);
    // Starts the effect over from its first frame with no particles left (a stopped one too, while
    // it is alive).
    void Restart(EffectHandle h);
    // `teleport` moves without filling the way with particles of world-space emitters.
    void SetPosition(EffectHandle h, Vec2 position, bool teleport = false);
    // Applies to particles born from now on.
    void SetScale(EffectHandle h, Vec2 scale);
    void SetRotation(EffectHandle h, float rotationDeg);
    // Effects draw by layer, lower first, then in the order they were started.
    void SetLayer(EffectHandle h, int layer);
    // Runs once when the effect ends: by itself, after Stop, or inside Stop with clearNow. Not on
    // Clear() or destruction. It may start and stop effects.
    void SetOnFinished(EffectHandle h, std::function<void()> fn);
    bool IsAlive(EffectHandle h) const;
    bool IsEmitting(EffectHandle h) const;
    size_t ParticleCount(EffectHandle h) const;

    // Removes every effect without callbacks.
    void Clear();

    // Advances every effect by `dt` seconds of game time and ends finished ones.
    void Update(double dt);
    // Every effect, by layer.
    void Draw(Renderer& renderer, const SceneTransform& toScreen);
    // The effects of one layer only (for drawing effects between UI layers).
    void DrawLayer(Renderer& renderer, const SceneTransform& toScreen, int layer);
    void DrawEffect(EffectHandle h, Renderer& renderer, const SceneTransform& toScreen);

    size_t EffectCount() const { return order_.size(); }
    size_t ParticleCount() const;

  private:
    struct Particle {
        float x, y, vx, vy;
        float age, life, size, rot, spin, tint;
        float trailTimer;
        uint8_t trailHead, trailCount;
    };
    struct EmitterState {
        const EmitterDef* def = nullptr;
        std::vector<Particle> particles;  // live ones first, in birth order
        std::vector<Vec2> trail;          // points × maxParticles
        size_t count = 0;
        size_t capacity = 0;
        int trailPoints = 0;
        double distanceCarry = 0;
        bool done = false;  // emits no more
        ParticleImage image;
        bool imageResolved = false;
    };
    struct Instance;
    struct Frame;

    std::shared_ptr<const EffectDef> LoadDefinition(std::string_view name);
    Instance* Get(EffectHandle h);
    const Instance* Get(EffectHandle h) const;
    void StartInstance(Instance& in);
    void Finish(uint32_t slot, std::vector<std::function<void()>>* deferred);
    void UpdateInstance(Instance& in, double dt);
    void UpdateEmitter(Instance& in, EmitterState& em, const Frame& f, double a, double b);
    void Emit(Instance& in, EmitterState& em, const Frame& f, double a, double b);
    void Spawn(Instance& in, EmitterState& em, const Frame& f, float frac, float preAge);
    void DrawInstance(Instance& in, Renderer& r, const SceneTransform& t);
    ParticleImage ImageFor(EmitterState& em, Renderer& r);
    TextureId DotTexture(Renderer& r);

    const Resources* resources_;
    Random& random_;
    TextureResolver resolver_;
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using DefMap =
        std::unordered_map<std::string, std::shared_ptr<const EffectDef>, NameHash, std::equal_to<>>;
    DefMap defs_;    // by path; null = missing
    DefMap byName_;  // by the name asked for, so that playing by name allocates nothing
    std::unordered_map<std::string, ParticleImage> images_;  // by texture name
    std::vector<std::unique_ptr<Instance>> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<uint32_t> order_;  // live slots in start order
    std::vector<uint32_t> endedScratch_;
    Renderer* dotRenderer_ = nullptr;
    TextureId dotTexture_ = 0;
    int drawW_ = 0, drawH_ = 0;
};

}  // namespace pebblix::engine
