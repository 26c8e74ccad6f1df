/*
 * Reads JSON effects into definitions, simulates their particles and draws them as sprites.
 * FromJson runs a Reader over the text, and Definition caches the result by name and by path. Play
 * puts a definition into a reused or new slot, whose handle stays valid until Finish raises the
 * slot's generation. Update ages and moves the living particles first, then emits new ones and
 * finishes the effects that have run out. Draw goes through the layers from low to high and,
 * within a layer, in order of play.
 */
#include "engine/particles.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>

#include "engine/content_keys.h"
#include "engine/log.h"

namespace pebblix::engine {

using nlohmann::json;

namespace {

constexpr float kPi = 3.14159265358979f;
// Definitions hold angles in degrees; this factor turns them into radians for cos and sin, and
// dividing by it turns atan2 results back.
constexpr float kDeg = kPi / 180.0f;
// Emission times are compared with this slack, so that a frame that ends a hair before a burst or a
// particle's due time does not drop or double it.
constexpr double kEps = 1e-6;
// StartInstance clamps to these two limits again, because a definition passed to AddDefinition or
// Play has not gone through Reader. A trail pool holds capacity times points entries, at most 5000
// * 16 = 80000 for one emitter.
constexpr int kMaxTrailPoints = 16;
constexpr int kMaxParticlesPerEmitter = 5000;

float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// Rounds to the nearest value, so 0 to 255 at t = 0.5 gives 127.5 and then 128. t has to stay
// within 0 and 1, or the result can leave the byte's range and wrap in the cast.
uint8_t LerpByte(uint8_t a, uint8_t b, float t) {
    return static_cast<uint8_t>(std::lround(Lerp(a, b, t)));
}

Color LerpColor(Color a, Color b, float t) {
    return {LerpByte(a.r, b.r, t), LerpByte(a.g, b.g, t), LerpByte(a.b, b.b, t), LerpByte(a.a, b.a, t)};
}

// Treats 255 as 1.0 and divides with rounding: 128 * 128 = 16384 becomes 16511 / 255 = 64, and x
// times 255 stays x.
uint8_t MulByte(uint8_t a, uint8_t b) {
    return static_cast<uint8_t>((a * b + 127) / 255);
}

// Equal ends take no number from rnd. The system shares one generator, so a draw in that case
// would shift the values that later particles get.
float Pick(Random& rnd, FloatRange r) {
    return r.min == r.max ? r.min : rnd.Range(r.min, r.max);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Accepts # and six or eight hex digits, with alpha 255 for the short form: "#ff8000" becomes 255,
// 128, 0, 255. out is written after the last digit has been checked, so a failed parse leaves it
// as it was.
bool ParseHexColor(std::string_view s, Color& out) {
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    uint8_t v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
        const int hi = HexDigit(s[1 + i * 2]), lo = HexDigit(s[2 + i * 2]);
        if (hi < 0 || lo < 0) return false;
        v[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

// Shortens the six decimals of std::to_string for the warnings: 0.500000 becomes 0.5, and
// 100.000000 becomes 100, because the loop stops at the point and the zeros before it stay.
std::string Num(float v) {
    std::string s = std::to_string(v);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// Reads one file's fields: every problem is one warning naming the file and the field.
class Reader {
  public:
    // unknown_ is handed to the JsonRecord of each nested object, so one collector serves the
    // whole file.
    explicit Reader(std::string_view file) : file_(file), unknown_("particles: " + std::string(file)) {}

    void Warn(const std::string& field, const std::string& what) const {
        Log::Warn("particles: " + file_ + ": " + field + ": " + what);
    }

    static std::string Join(const std::string& path, std::string_view key) {
        return path.empty() ? std::string(key) : path + "." + std::string(key);
    }

    // Sets the pattern for the other field readers: a missing key gives def silently, a wrong type
    // or a value outside [lo, hi] gives def with a warning. The limits are inclusive and tested
    // after the conversion to float, so they hold for the value that is stored.
    float Number(JsonRecord& o, const char* key, float def, float lo, float hi) const {
        const json* it = o.Find(key);
        if (!it) return def;
        if (!it->is_number()) {
            Warn(Join(o.path(), key), "expected a number; using " + Num(def));
            return def;
        }
        const float v = it->get<float>();
        if (!std::isfinite(v) || v < lo || v > hi) {
            Warn(Join(o.path(), key), "out of range [" + Num(lo) + ", " + Num(hi) + "]; using " + Num(def));
            return def;
        }
        return v;
    }

    // A number written with a decimal point, such as 3.0, is a float to nlohmann json and is
    // refused. The range is tested on 64 bits before narrowing, so 4294967297 is turned away and
    // does not become 1.
    int Int(JsonRecord& o, const char* key, int def, int lo, int hi) const {
        const json* it = o.Find(key);
        if (!it) return def;
        if (!it->is_number_integer() && !it->is_number_unsigned()) {
            Warn(Join(o.path(), key), "expected a whole number; using " + std::to_string(def));
            return def;
        }
        const int64_t v = it->get<int64_t>();
        if (v < lo || v > hi) {
            Warn(Join(o.path(), key), "out of range [" + std::to_string(lo) + ", " + std::to_string(hi) +
                                          "]; using " + std::to_string(def));
            return def;
        }
        return static_cast<int>(v);
    }

    bool Bool(JsonRecord& o, const char* key, bool def) const {
        const json* it = o.Find(key);
        if (!it) return def;
        if (!it->is_boolean()) {
            Warn(Join(o.path(), key),
                 std::string("expected true or false; using ") + (def ? "true" : "false"));
            return def;
        }
        return it->get<bool>();
    }

    // A number (both ends) or [min, max].
    FloatRange Range(JsonRecord& o, const char* key, FloatRange def, float lo, float hi) const {
        const json* it = o.Find(key);
        if (!it) return def;
        const auto ok = [&](const json& v) {
            return v.is_number() && std::isfinite(v.get<float>()) && v.get<float>() >= lo &&
                   v.get<float>() <= hi;
        };
        const std::string fallback = "; using [" + Num(def.min) + ", " + Num(def.max) + "]";
        if (it->is_number()) {
            if (!ok(*it)) {
                Warn(Join(o.path(), key), "out of range [" + Num(lo) + ", " + Num(hi) + "]" + fallback);
                return def;
            }
            const float v = it->get<float>();
            return {v, v};
        }
        if (it->is_array() && it->size() == 2 && (*it)[0].is_number() && (*it)[1].is_number()) {
            if (!ok((*it)[0]) || !ok((*it)[1])) {
                Warn(Join(o.path(), key), "out of range [" + Num(lo) + ", " + Num(hi) + "]" + fallback);
                return def;
            }
            // The ends stay in the order written, [5, 2] included; Emit swaps such burst counts
            // and Lifespan looks for the larger lifetime.
            return {(*it)[0].get<float>(), (*it)[1].get<float>()};
        }
        Warn(Join(o.path(), key), "expected a number or [min, max]" + fallback);
        return def;
    }

    Vec2 Vector(JsonRecord& o, const char* key, Vec2 def, float limit) const {
        const json* it = o.Find(key);
        if (!it) return def;
        if (it->is_array() && it->size() == 2 && (*it)[0].is_number() && (*it)[1].is_number()) {
            const float x = (*it)[0].get<float>(), y = (*it)[1].get<float>();
            if (std::isfinite(x) && std::isfinite(y) && std::fabs(x) <= limit && std::fabs(y) <= limit)
                return {x, y};
        }
        Warn(Join(o.path(), key),
             "expected [x, y] within ±" + Num(limit) + "; using [" + Num(def.x) + ", " + Num(def.y) + "]");
        return def;
    }

    std::string String(JsonRecord& o, const char* key, std::string def) const {
        const json* it = o.Find(key);
        if (!it) return def;
        if (!it->is_string()) {
            Warn(Join(o.path(), key), "expected text; using \"" + def + "\"");
            return def;
        }
        return it->get<std::string>();
    }

    // One of `names`; returns its index.
    int Choice(JsonRecord& o, const char* key, int def, std::initializer_list<std::string_view> names) const {
        const json* it = o.Find(key);
        if (!it) return def;
        if (it->is_string()) {
            const std::string v = it->get<std::string>();
            int i = 0;
            for (auto n : names) {
                if (v == n) return i;
                ++i;
            }
        }
        std::string list;
        for (auto n : names) list += (list.empty() ? "" : ", ") + std::string(n);
        // def has to be a valid index into names, because the message reads the name at that
        // place.
        Warn(Join(o.path(), key),
             "expected one of " + list + "; using " + std::string(*(names.begin() + def)));
        return def;
    }

    // "#rrggbb[aa]" or two of them (a random blend of the two per particle).
    void Colors(JsonRecord& o, Color& a, Color& b) const {
        const json* it = o.Find("color");
        if (!it) return;
        // Parsing goes into x and y first, so a bad second colour does not leave a changed and b
        // untouched. With a missing or malformed key both arguments keep what they came in with.
        Color x, y;
        if (it->is_string() && ParseHexColor(it->get<std::string>(), x)) {
            a = b = x;
            return;
        }
        if (it->is_array() && it->size() == 2 && (*it)[0].is_string() && (*it)[1].is_string() &&
            ParseHexColor((*it)[0].get<std::string>(), x) && ParseHexColor((*it)[1].get<std::string>(), y)) {
            a = x, b = y;
            return;
        }
        Warn(Join(o.path(), "color"), "expected \"#rrggbb[aa]\" or two of them; using white");
    }

    // [[t, value], …] with t in [0, 1].
    std::vector<CurveKey> Curve(JsonRecord& o, const char* key) const {
        std::vector<CurveKey> keys;
        const json* it = o.Find(key);
        if (!it) return keys;
        // An empty list counts as malformed, and one bad key discards the whole curve. The empty
        // result makes SizeAt return 1, as the warning says.
        bool good = it->is_array() && !it->empty();
        if (good) {
            for (const auto& k : *it) {
                if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number()) {
                    good = false;
                    break;
                }
                const float t = k[0].get<float>(), v = k[1].get<float>();
                if (!(t >= 0 && t <= 1) || !std::isfinite(v) || v < 0 || v > 1000) {
                    good = false;
                    break;
                }
                keys.push_back({t, v});
            }
        }
        if (!good) {
            Warn(Join(o.path(), key), "expected [[t, value], …] with t in [0, 1] and value ≥ 0; using 1");
            return {};
        }
        // SizeAt searches the keys in rising t. The stable sort keeps keys with equal t in file
        // order, so [0.5, 1], [0.5, 0] makes a step down at 0.5 and not a step up.
        std::stable_sort(keys.begin(), keys.end(),
                         [](const CurveKey& x, const CurveKey& y) { return x.t < y.t; });
        return keys;
    }

    // [[t, "#rrggbb[aa]"], …].
    std::vector<GradientKey> Gradient(JsonRecord& o, const char* key) const {
        std::vector<GradientKey> keys;
        const json* it = o.Find(key);
        if (!it) return keys;
        bool good = it->is_array() && !it->empty();
        if (good) {
            for (const auto& k : *it) {
                Color c;
                if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_string() ||
                    !ParseHexColor(k[1].get<std::string>(), c) ||
                    !(k[0].get<float>() >= 0 && k[0].get<float>() <= 1)) {
                    good = false;
                    break;
                }
                keys.push_back({k[0].get<float>(), c});
            }
        }
        // Without keys ColorAt returns the start colour unchanged, which equals multiplying by
        // white.
        if (!good) {
            Warn(Join(o.path(), key), "expected [[t, \"#rrggbb[aa]\"], …] with t in [0, 1]; using white");
            return {};
        }
        std::stable_sort(keys.begin(), keys.end(),
                         [](const GradientKey& x, const GradientKey& y) { return x.t < y.t; });
        return keys;
    }

    std::vector<Burst> Bursts(JsonRecord& o) {
        std::vector<Burst> out;
        const json* it = o.Find("bursts");
        if (!it) return out;
        const std::string field = Join(o.path(), "bursts");
        if (!it->is_array()) {
            Warn(field, "expected a list of bursts; using none");
            return out;
        }
        for (size_t i = 0; i < it->size(); ++i) {
            const json& b = (*it)[i];
            const std::string p = field + "[" + std::to_string(i) + "]";
            if (!b.is_object()) {
                Warn(p, "expected {\"time\", \"count\", …}; skipped");
                continue;
            }
            // The record carries the indexed path, so a warning can name
            // emitters[0].bursts[2].time.
            JsonRecord r(b, unknown_, p);
            Burst burst;
            burst.time = Number(r, "time", 0, 0, 600);
            burst.count = Range(r, "count", {1, 1}, 0, kMaxParticlesPerEmitter);
            burst.cycles = Int(r, "cycles", 1, 0, 10000);
            burst.interval = Number(r, "interval", 0, 0, 600);
            // cycles 0 means repeating until the emitter's duration ends. Without a positive
            // interval the repeats would fall on one instant, so the burst is reduced to a single
            // firing.
            if (burst.cycles != 1 && burst.interval <= 0) {
                Warn(Join(p, "interval"), "a repeating burst needs an interval above 0; firing once");
                burst.cycles = 1;
            }
            out.push_back(burst);
        }
        return out;
    }

    void Shape(JsonRecord& o, EmitterDef& e) {
        const json* it = o.Find("shape");
        if (!it) return;
        const std::string field = Join(o.path(), "shape");
        // The index that Choice returns is cast to EmitterShape, so this list has to follow the
        // order of the enum's values.
        static const std::initializer_list<std::string_view> kTypes = {"point", "circle", "box", "cone"};
        if (it->is_string()) {
            // The short form is wrapped in an object with one key so that Choice can read it; o's
            // own path makes a warning name the same field. The radius, size and angles of e are
            // not touched on this way.
            const json wrapped = {{"shape", *it}};
            JsonRecord w(wrapped, unknown_, o.path());
            e.shape = static_cast<EmitterShape>(Choice(w, "shape", 0, kTypes));
            return;
        }
        if (!it->is_object()) {
            Warn(field, "expected a shape name or {\"type\", …}; using point");
            return;
        }
        JsonRecord s(*it, unknown_, field);
        e.shape = static_cast<EmitterShape>(Choice(s, "type", 0, kTypes));
        e.radius = Number(s, "radius", 0, 0, 10000);
        e.box = Vector(s, "size", {0, 0}, 10000);
        // Vector limits the absolute value and lets negative sizes through, while Spawn needs a
        // width and height of at least 0 to walk the outline.
        if (e.box.x < 0 || e.box.y < 0) {
            Warn(Join(field, "size"), "a box cannot be negative; using [0, 0]");
            e.box = {0, 0};
        }
        // angle is the largest deviation to either side of direction: 30 around 90 gives headings
        // from 60 to 120 degrees.
        e.coneAngle = Number(s, "angle", 30, 0, 180);
        e.coneDirection = Number(s, "direction", 90, -3600, 3600);
        e.shapeEdge = Bool(s, "edge", false);
        e.radial = Bool(s, "radial", false);
    }

    void Trail(JsonRecord& o, TrailDef& t) {
        const json* it = o.Find("trail");
        if (!it) return;
        const std::string field = Join(o.path(), "trail");
        if (!it->is_object()) {
            Warn(field, "expected {\"points\", \"interval\", …}; no trail");
            return;
        }
        JsonRecord r(*it, unknown_, field);
        // These defaults apply once a trail object is present; without the key, t stays as it came
        // in. 0 points switch the trail off.
        t.points = Int(r, "points", 6, 0, kMaxTrailPoints);
        t.interval = Number(r, "interval", 0.02f, 0.001f, 10);
        t.widthEnd = Number(r, "widthEnd", 0.3f, 0, 10);
        t.alphaEnd = Number(r, "alphaEnd", 0, 0, 1);
    }

    // Builds one emitter within the limits that the simulation counts on. The duration is at least
    // 0.01 because Emit divides by it, and the lifetime at least 0.001 because DrawInstance
    // divides the age by it; Emit and Spawn apply the same floors again for definitions built in
    // code.
    EmitterDef Emitter(const json& obj, const std::string& p) {
        JsonRecord o(obj, unknown_, p);
        EmitterDef e;
        e.name = String(o, "name", "");
        e.duration = Number(o, "duration", 1, 0.01f, 600);
        e.loop = Bool(o, "loop", false);
        e.delay = Number(o, "delay", 0, 0, 600);
        e.rate = Number(o, "rate", 0, 0, 10000);
        e.distanceRate = Number(o, "distanceRate", 0, 0, 100);
        e.bursts = Bursts(o);
        e.maxParticles = Int(o, "maxParticles", 100, 1, kMaxParticlesPerEmitter);
        Shape(o, e);
        e.offset = Vector(o, "offset", {0, 0}, 100000);
        e.lifetime = Range(o, "lifetime", {1, 1}, 0.001f, 60);
        e.speed = Range(o, "speed", {100, 100}, -100000, 100000);
        e.angle = Range(o, "angle", {0, 360}, -3600, 3600);
        e.size = Range(o, "size", {20, 20}, 0, 10000);
        e.rotation = Range(o, "rotation", {0, 0}, -3600, 3600);
        e.angularVelocity = Range(o, "angularVelocity", {0, 0}, -36000, 36000);
        e.alignToVelocity = Bool(o, "alignToVelocity", false);
        e.stretch = Number(o, "stretch", 0, 0, 10);
        e.gravity = Vector(o, "gravity", {0, 0}, 1e6f);
        e.drag = Number(o, "drag", 0, 0, 100);
        e.sizeOverLife = Curve(o, "sizeOverLife");
        Colors(o, e.colorMin, e.colorMax);
        e.colorOverLife = Gradient(o, "colorOverLife");
        e.texture = String(o, "texture", "");
        e.blend = Choice(o, "blend", 0, {"alpha", "additive"}) == 1 ? BlendMode::Additive : BlendMode::Alpha;
        Trail(o, e.trail);
        e.space =
            Choice(o, "space", 0, {"local", "world"}) == 1 ? SimulationSpace::World : SimulationSpace::Local;
        e.inheritScale = Bool(o, "inheritScale", true);
        // Such an emitter is kept all the same: it runs for its duration without particles, and a
        // looping one holds its effect alive until that is stopped.
        if (e.rate == 0 && e.distanceRate == 0 && e.bursts.empty())
            Warn(o.path(), "neither rate, distanceRate nor bursts: the emitter makes no particles");
        return e;
    }

    UnknownKeys& unknown() { return unknown_; }

  private:
    std::string file_;
    UnknownKeys unknown_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Definitions

float EmitterDef::EmissionEnd() const {
    // Counted bursts may run past the duration, so the latest repeat decides: duration 1 with a
    // burst at 0.5, four cycles and interval 0.4 gives 0.5 + 3 * 0.4 = 1.7. Bursts with cycles 0
    // add nothing, as Emit cuts them off at the duration.
    float end = duration;
    for (const Burst& b : bursts)
        if (b.cycles > 1)
            end = std::max(end, b.time + static_cast<float>(b.cycles - 1) * b.interval);
        else if (b.cycles == 1)
            end = std::max(end, b.time);
    return end;
}

// Multiplier for the birth size, where t is the age as a fraction of life. The end values are held
// outside the keys and neighbours are blended linearly: keys {0, 1} and {1, 0} give 0.75 at t =
// 0.25.
float EmitterDef::SizeAt(float t) const {
    const auto& k = sizeOverLife;
    if (k.empty()) return 1;
    if (t <= k.front().t) return k.front().value;
    if (t >= k.back().t) return k.back().value;
    // t lies strictly between the first and the last key here, so the search stops at a key that
    // has another before it and k[i - 1] is valid.
    size_t i = 1;
    while (i < k.size() && k[i].t < t) ++i;
    const float span = k[i].t - k[i - 1].t;
    return span <= 0 ? k[i].value : Lerp(k[i - 1].value, k[i].value, (t - k[i - 1].t) / span);
}

// pick is the particle's tint, drawn once at birth, so a particle keeps its place between colorMin
// and colorMax while the gradient moves on. The gradient multiplies the start colour channel by
// channel, alpha included.
Color EmitterDef::ColorAt(float t, float pick) const {
    const Color start = colorMin == colorMax ? colorMin : LerpColor(colorMin, colorMax, pick);
    const auto& k = colorOverLife;
    if (k.empty()) return start;
    Color g;
    if (t <= k.front().t) {
        g = k.front().color;
    } else if (t >= k.back().t) {
        g = k.back().color;
    } else {
        size_t i = 1;
        while (i < k.size() && k[i].t < t) ++i;
        const float span = k[i].t - k[i - 1].t;
        g = span <= 0 ? k[i].color : LerpColor(k[i - 1].color, k[i].color, (t - k[i - 1].t) / span);
    }
    return {MulByte(start.r, g.r), MulByte(start.g, g.g), MulByte(start.b, g.b), MulByte(start.a, g.a)};
}

// Seconds from the start until the last emitter can be through, assuming the longest life, or
// infinity if an emitter loops. The Fallback effect has its burst at 0, a longest life of 0.6 and
// a duration of 0.5, which gives max(0.5, 0 + 0.6) = 0.6.
float EffectDef::Lifespan() const {
    float end = 0;
    for (const EmitterDef& e : emitters) {
        if (e.loop) return std::numeric_limits<float>::infinity();
        // The last particle is born when the rate stops or at the last burst, and the emitter ends
        // with its cycle at the earliest.
        float lastBirth = e.rate > 0 || e.distanceRate > 0 ? e.duration : 0;
        for (const Burst& b : e.bursts)
            lastBirth =
                std::max(lastBirth, b.time + static_cast<float>(std::max(b.cycles, 1) - 1) * b.interval);
        // An endless burst can fire up to the end of the duration, but the loop above has counted
        // it as a single firing.
        if (std::any_of(e.bursts.begin(), e.bursts.end(), [](const Burst& b) { return b.cycles == 0; }))
            lastBirth = std::max(lastBirth, e.duration);
        const float life = std::max(e.lifetime.min, e.lifetime.max);
        end = std::max(end, e.delay + std::max(e.EmissionEnd(), lastBirth + life));
    }
    return end;
}

// Twelve particles that slow down and shrink to nothing within 0.6 seconds; FromJson plays them in
// place of an effect it cannot read.
EffectDef EffectDef::Fallback() {
    EffectDef d;
    d.name = "fallback";
    EmitterDef e;
    e.name = "puff";
    e.duration = 0.5f;
    e.bursts.push_back(Burst{0, {12, 12}, 1, 0});
    e.maxParticles = 12;
    e.lifetime = {0.4f, 0.6f};
    e.speed = {60, 140};
    e.size = {10, 16};
    e.drag = 3;
    e.sizeOverLife = {{0, 1}, {1, 0}};
    d.emitters.push_back(std::move(e));
    return d;
}

// Returns a definition for broken input too, and a parse_error does not leave it. Bad text or a
// top level that is no object gives the whole Fallback, while a missing or empty emitters list
// takes the Fallback's emitters and keeps the file's referenceScale.
EffectDef EffectDef::FromJson(std::string_view text, std::string_view fileForLog) {
    json doc;
    std::string problem;
    try {
        doc = json::parse(text.begin(), text.end(), nullptr, true, /*ignore_comments=*/true);
    } catch (const json::parse_error& e) {
        problem = e.what();
    }
    if (problem.empty() && !doc.is_object()) problem = "expected an object with \"emitters\"";
    if (!problem.empty()) {
        Log::Error("particles: " + std::string(fileForLog) + ": not a valid effect (" + problem +
                   "); playing a plain puff");
        EffectDef d = Fallback();
        d.name = std::string(fileForLog);
        return d;
    }
    Reader rd(fileForLog);
    EffectDef def;
    def.name = std::string(fileForLog);
    JsonRecord top(doc, rd.unknown(), "");
    def.referenceScale = rd.Number(top, "referenceScale", 1, 1e-4f, 1e6f);
    const json* it = top.Find("emitters");
    if (!it || !it->is_array() || it->empty()) {
        rd.Warn("emitters", "expected a list of emitters; playing a plain puff");
        def.emitters = Fallback().emitters;
        return def;
    }
    for (size_t i = 0; i < it->size(); ++i) {
        const std::string p = "emitters[" + std::to_string(i) + "]";
        if (!(*it)[i].is_object()) {
            rd.Warn(p, "expected an object; skipped");
            // If no entry is an object, emitters stays empty, and the first Update finishes such
            // an effect.
            continue;
        }
        def.emitters.push_back(rd.Emitter((*it)[i], p));
    }
    return def;
}

// Maps the spellings of an effect to one path: "Effect/boom", "boom" and "boom.json" give
// effects/boom.json. Letter case is ignored in the prefix and kept in the rest. An empty name or
// the bare prefix gives an empty path, which the callers report as an error.
std::string EffectPath(std::string_view name) {
    constexpr std::string_view kPrefix = "effect/";
    if (name.size() >= kPrefix.size()) {
        bool match = true;
        for (size_t i = 0; i < kPrefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(name[i])) != kPrefix[i]) match = false;
        if (match) name.remove_prefix(kPrefix.size());
    }
    if (name.empty()) return {};
    std::string path = "effects/" + std::string(name);
    if (path.size() < 5 || path.compare(path.size() - 5, 5, ".json") != 0) path += ".json";
    return path;
}

// ---------------------------------------------------------------------------------------------------
// The system

struct ParticleSystem::Instance {
    // Finish raises this when the slot is given back. A handle carries the value it was issued
    // with, so an old one fails in Get even while the slot plays something new.
    uint32_t generation = 1;
    bool alive = false;
    // Keeps the definition alive while the effect runs, as EmitterState::def points into its
    // emitters.
    std::shared_ptr<const EffectDef> def;
    // prevPos is where the last update ended; the way from there to pos is what distanceRate
    // measures and where world-space births are spread.
    Vec2 pos, prevPos, scale{1, 1};
    float rotation = 0;
    int layer = 0;
    double time = 0;
    bool stopped = false;
    std::function<void()> onFinished;
    const EffectDef* lastDef = nullptr;  // only compared, to reuse pools of the same sizes
    // Grows only, so that a reused slot keeps its pools; the first `used` belong to this effect.
    std::vector<EmitterState> emitters;
    size_t used = 0;
    // Simulation and drawing go over this span and not over emitters, because the entries past
    // used are left from an earlier effect and have a null def.
    std::span<EmitterState> active() { return {emitters.data(), used}; }
    std::span<const EmitterState> active() const { return {emitters.data(), used}; }
};

// What one update of one instance needs again and again.
struct ParticleSystem::Frame {
    double dt = 0;
    Vec2 s{1, 1};        // play scale over the reference scale
    float sf = 1;        // the same as one factor for sizes and speeds
    float c = 1, n = 0;  // cos and sin of the rotation
    Vec2 from, to;       // emitter positions at the start and end of the frame
};

namespace {
// Turns v counter-clockwise, with y pointing up, by the angle whose cosine and sine are given.
// Passing the negated sine turns it back, as the gravity code does.
Vec2 Rotate(Vec2 v, float c, float s) {
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}
}  // namespace

ParticleSystem::ParticleSystem(const Resources* resources, Random& random, TextureResolver resolver)
    : resources_(resources), random_(random), resolver_(std::move(resolver)) {}

ParticleSystem::~ParticleSystem() = default;

// Images found by the old resolver are dropped, and running effects look theirs up again at their
// next draw.
void ParticleSystem::SetTextureResolver(TextureResolver resolver) {
    resolver_ = std::move(resolver);
    images_.clear();
    for (auto& in : slots_)
        for (auto& em : in->emitters) em.imageResolved = false;
}

// byName_ answers a repeated spelling without building a path, and defs_ lets different spellings
// share one definition. Null results are cached as well, so a missing file is searched for and
// logged once, until its entry is replaced or forgotten.
std::shared_ptr<const EffectDef> ParticleSystem::Definition(std::string_view name) {
    if (auto it = byName_.find(name); it != byName_.end()) return it->second;
    auto def = LoadDefinition(name);
    byName_.emplace(std::string(name), def);
    return def;
}

std::shared_ptr<const EffectDef> ParticleSystem::LoadDefinition(std::string_view name) {
    const std::string path = EffectPath(name);
    if (path.empty()) {
        Log::Error("particles: an effect without a name was asked for");
        return nullptr;
    }
    if (auto it = defs_.find(path); it != defs_.end()) return it->second;
    std::shared_ptr<const EffectDef> def;
    std::optional<std::string> text = resources_ ? resources_->TryLoadText(path) : std::nullopt;
    if (!text) {
        Log::Error("particles: effect \"" + std::string(name) + "\" not found (" + path + ")");
    } else {
        def = std::make_shared<const EffectDef>(EffectDef::FromJson(*text, path));
    }
    defs_[path] = def;
    return def;
}

void ParticleSystem::AddDefinition(std::string_view name, EffectDef def) {
    const std::string path = EffectPath(name);
    if (path.empty()) {
        Log::Error("particles: a definition without a name was ignored");
        return;
    }
    if (def.name.empty()) def.name = std::string(name);
    // A running effect keeps the old definition through its own shared_ptr; the new one counts
    // from the next Play by name.
    defs_[path] = std::make_shared<const EffectDef>(std::move(def));
    // byName_ may hold the replaced definition, or a null, under several spellings; clearing it
    // sends the next lookup to defs_.
    byName_.clear();
}

void ParticleSystem::ForgetDefinitions() {
    defs_.clear();
    byName_.clear();
}

// A handle's slot is the index plus one, so 0 means no effect. The pointer stays good while slots_
// grows, because the vector holds unique_ptrs and not the instances themselves.
ParticleSystem::Instance* ParticleSystem::Get(EffectHandle h) {
    if (h.slot == 0 || h.slot > slots_.size()) return nullptr;
    Instance* in = slots_[h.slot - 1].get();
    return in->alive && in->generation == h.generation ? in : nullptr;
}

const ParticleSystem::Instance* ParticleSystem::Get(EffectHandle h) const {
    return const_cast<ParticleSystem*>(this)->Get(h);
}

EffectHandle ParticleSystem::Play(std::string_view name, Vec2 position, Vec2 scale, float rotationDeg) {
    return Play(Definition(name), position, scale, rotationDeg);
}

EffectHandle ParticleSystem::Play(std::string_view name, Vec2 position, float scale, float rotationDeg) {
    return Play(Definition(name), position, Vec2{scale, scale}, rotationDeg);
}

EffectHandle ParticleSystem::Play(std::shared_ptr<const EffectDef> def, Vec2 position, float scale,
                                  float rotationDeg) {
    return Play(std::move(def), position, Vec2{scale, scale}, rotationDeg);
}

// The other overloads end here. A null definition, as Definition returns for a missing effect,
// gives an empty handle and takes no slot.
EffectHandle ParticleSystem::Play(std::shared_ptr<const EffectDef> def, Vec2 position, Vec2 scale,
                                  float rotationDeg) {
    if (!def) return {};
    uint32_t index;
    if (!freeSlots_.empty()) {
        // A slot that played this effect before already has pools of the right sizes.
        size_t pick = freeSlots_.size() - 1;
        // Searches from the back of the list. Without a match the last slot is taken, and
        // StartInstance enlarges its pools where needed; it checks the sizes in either case, so
        // lastDef decides nothing but speed.
        for (size_t i = freeSlots_.size(); i-- > 0;)
            if (slots_[freeSlots_[i]]->lastDef == def.get()) {
                pick = i;
                break;
            }
        index = freeSlots_[pick];
        // Filling the gap with the last entry removes the pick without shifting the rest, as the
        // order of free slots carries no meaning.
        freeSlots_[pick] = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slots_.push_back(std::make_unique<Instance>());
        index = static_cast<uint32_t>(slots_.size() - 1);
    }
    Instance& in = *slots_[index];
    in.alive = true;
    in.lastDef = def.get();
    in.def = std::move(def);
    in.pos = in.prevPos = position;
    in.scale = scale;
    in.rotation = rotationDeg;
    in.layer = 0;
    in.onFinished = nullptr;
    StartInstance(in);
    // order_ lists the living effects in order of play, and DrawLayer follows it, so a later
    // effect lies on top within its layer.
    order_.push_back(index);
    return {index + 1, in.generation};
}

// Sets an instance to time zero and empties its pools without freeing them. Restart comes through
// here too: living particles vanish at once, while the position, the layer, the finish callback
// and the place in order_ stay.
void ParticleSystem::StartInstance(Instance& in) {
    in.time = 0;
    in.stopped = false;
    in.prevPos = in.pos;
    const auto& defs = in.def->emitters;
    if (in.emitters.size() < defs.size()) in.emitters.resize(defs.size());
    in.used = defs.size();
    for (size_t i = 0; i < defs.size(); ++i) {
        EmitterState& em = in.emitters[i];
        // A raw pointer into in.def's vector, good until Finish releases in.def and sets this back
        // to null.
        em.def = &defs[i];
        em.capacity = static_cast<size_t>(std::clamp(defs[i].maxParticles, 0, kMaxParticlesPerEmitter));
        em.trailPoints = std::clamp(defs[i].trail.points, 0, kMaxTrailPoints);
        if (em.particles.size() < em.capacity) em.particles.resize(em.capacity);
        // Particle i owns the entries from i * trailPoints on and uses them as a ring. Old
        // contents need no clearing, since a new particle starts with trailCount 0.
        const size_t trailSize = em.capacity * static_cast<size_t>(em.trailPoints);
        if (em.trail.size() < trailSize) em.trail.resize(trailSize);
        em.count = 0;
        em.distanceCarry = 0;
        em.done = false;
        em.imageResolved = false;
    }
}

// Gives the slot back and takes it out of order_, so it must not be called from inside a loop over
// order_. Update passes a list for the callback to run later; Stop and Clear pass null and have it
// run here.
void ParticleSystem::Finish(uint32_t index, std::vector<std::function<void()>>* deferred) {
    Instance& in = *slots_[index];
    in.alive = false;
    ++in.generation;
    in.def.reset();
    for (auto& em : in.active()) em.def = nullptr, em.count = 0;
    in.used = 0;
    order_.erase(std::remove(order_.begin(), order_.end(), index), order_.end());
    freeSlots_.push_back(index);
    // The callback is taken out first and run last, when the slot is already free, because it may
    // Play a new effect into this same slot. Nothing may use in after it has run.
    std::function<void()> fn = std::move(in.onFinished);
    in.onFinished = nullptr;
    if (!fn) return;
    if (deferred)
        deferred->push_back(std::move(fn));
    else
        fn();
}

// Without clearNow the living particles play out and a later Update finishes the effect. With
// clearNow they vanish and the finish callback runs inside this call.
void ParticleSystem::Stop(EffectHandle h, bool clearNow) {
    Instance* in = Get(h);
    if (!in) return;
    in->stopped = true;
    for (auto& em : in->active()) em.done = true;
    if (clearNow) Finish(h.slot - 1, nullptr);
}

void ParticleSystem::Restart(EffectHandle h) {
    if (Instance* in = Get(h)) StartInstance(*in);
}

// An ordinary move leaves prevPos alone, so the next update spreads births along the way from the
// old place to the new one. With teleport that way has no length, and no particles appear across
// the jump.
void ParticleSystem::SetPosition(EffectHandle h, Vec2 position, bool teleport) {
    if (Instance* in = Get(h)) {
        in->pos = position;
        if (teleport) in->prevPos = position;
    }
}

void ParticleSystem::SetScale(EffectHandle h, Vec2 scale) {
    if (Instance* in = Get(h)) in->scale = scale;
}

void ParticleSystem::SetRotation(EffectHandle h, float rotationDeg) {
    if (Instance* in = Get(h)) in->rotation = rotationDeg;
}

void ParticleSystem::SetLayer(EffectHandle h, int layer) {
    if (Instance* in = Get(h)) in->layer = layer;
}

void ParticleSystem::SetOnFinished(EffectHandle h, std::function<void()> fn) {
    if (Instance* in = Get(h)) in->onFinished = std::move(fn);
}

bool ParticleSystem::IsAlive(EffectHandle h) const {
    return Get(h) != nullptr;
}

// An emitter still in its delay counts as emitting, and so does a looping one until it is stopped.
// Particles that live on after the last birth do not count.
bool ParticleSystem::IsEmitting(EffectHandle h) const {
    const Instance* in = Get(h);
    if (!in || in->stopped) return false;
    const auto act = in->active();
    return std::any_of(act.begin(), act.end(), [](const EmitterState& e) { return !e.done; });
}

size_t ParticleSystem::ParticleCount(EffectHandle h) const {
    const Instance* in = Get(h);
    if (!in) return 0;
    size_t n = 0;
    for (const auto& em : in->active()) n += em.count;
    return n;
}

size_t ParticleSystem::ParticleCount() const {
    size_t n = 0;
    for (uint32_t i : order_)
        for (const auto& em : slots_[i]->active()) n += em.count;
    return n;
}

// Drops the callbacks before finishing, so clearing runs none of them. The loop ends because
// Finish removes the index from order_.
void ParticleSystem::Clear() {
    while (!order_.empty()) {
        slots_[order_.back()]->onFinished = nullptr;
        Finish(order_.back(), nullptr);
    }
}

// ---------------------------------------------------------------------------------------------------
// Simulation

void ParticleSystem::Update(double dt) {
    // The negated test also turns away a NaN. A step of 0 would leave Emit dividing by a frame
    // length of 0.
    if (!(dt > 0) || !std::isfinite(dt)) return;
    std::vector<uint32_t>& ended = endedScratch_;
    ended.clear();
    for (uint32_t index : order_) {
        Instance& in = *slots_[index];
        UpdateInstance(in, dt);
        // An effect is over when its emitters are done and their particles gone, whether it ran
        // out or was stopped.
        bool over = true;
        for (const auto& em : in.active())
            if (!em.done || em.count > 0) over = false;
        if (over) ended.push_back(index);
    }
    if (ended.empty()) return;
    // Callbacks run once the last ended effect has left order_, so they may play, stop or clear
    // effects. The list is local because a callback that calls Update would reuse endedScratch_.
    std::vector<std::function<void()>> callbacks;
    for (uint32_t index : ended) Finish(index, &callbacks);
    ended.clear();
    for (auto& fn : callbacks) fn();
}

void ParticleSystem::UpdateInstance(Instance& in, double dt) {
    Frame f;
    f.dt = dt;
    // The play scale is relative to the scale the effect was written for: 100 with a
    // referenceScale of 50 gives 2.
    const float ref = in.def->referenceScale > 0 ? in.def->referenceScale : 1;
    f.s = {in.scale.x / ref, in.scale.y / ref};
    // One factor for values without an axis, the square root of the area scale: 4 by 1 gives 2.
    // fabs keeps a mirrored effect, with one negative scale, from taking the root of a negative
    // number.
    f.sf = std::sqrt(std::fabs(f.s.x * f.s.y));
    f.c = std::cos(in.rotation * kDeg);
    f.n = std::sin(in.rotation * kDeg);
    f.from = in.prevPos;
    f.to = in.pos;
    const double a = in.time, b = in.time + dt;
    // The emitter gets the frame in its own time, which is negative until its delay is over.
    for (auto& em : in.active()) UpdateEmitter(in, em, f, a - em.def->delay, b - em.def->delay);
    in.time = b;
    in.prevPos = in.pos;
}

// Moves the survivors first and emits last. Spawn already brings a newborn to the end of the
// frame, so emitting first would move it twice; places freed by dead particles are also open to
// this frame's births.
void ParticleSystem::UpdateEmitter(Instance& in, EmitterState& em, const Frame& f, double a, double b) {
    const EmitterDef& d = *em.def;
    const float dt = static_cast<float>(f.dt);
    Vec2 g = d.gravity * (d.inheritScale ? f.sf : 1.0f);
    // Gravity keeps to the scene's axes while a local emitter's particles turn with the effect.
    if (d.space == SimulationSpace::Local) g = Rotate(g, f.c, -f.n);
    // Exponential decay makes drag by itself independent of the frame rate: drag 3 over 0.1 s
    // keeps exp(-0.3) = 0.74 of the speed, and two steps of 0.05 s keep the same.
    const float keep = d.drag > 0 ? std::exp(-d.drag * dt) : 1.0f;
    const int tp = em.trailPoints;
    const float trailEvery = std::max(d.trail.interval, 0.001f);

    // w is the next place to write and does not pass i, so the living slide down over the dead
    // without a second buffer and keep their drawing order.
    size_t w = 0;
    for (size_t i = 0; i < em.count; ++i) {
        Particle p = em.particles[i];
        p.age += dt;
        if (p.age >= p.life) continue;
        if (tp > 0) {
            p.trailTimer += dt;
            // A frame longer than several intervals records a single point, and fmod drops the
            // surplus. The stored position is the one before this step's move.
            if (p.trailTimer >= trailEvery) {
                p.trailTimer = std::fmod(p.trailTimer, trailEvery);
                p.trailHead = static_cast<uint8_t>((p.trailHead + 1) % tp);
                em.trail[i * tp + p.trailHead] = {p.x, p.y};
                if (p.trailCount < tp) ++p.trailCount;
            }
        }
        p.vx = (p.vx + g.x * dt) * keep;
        p.vy = (p.vy + g.y * dt) * keep;
        p.x += p.vx * dt;
        p.y += p.vy * dt;
        p.rot += p.spin * dt;
        // Rings are found by the particle's index, so the trail has to move along with its
        // particle. w is below i here, and the two blocks do not overlap.
        if (w != i && tp > 0)
            std::copy_n(em.trail.begin() + static_cast<ptrdiff_t>(i * tp), tp,
                        em.trail.begin() + static_cast<ptrdiff_t>(w * tp));
        em.particles[w++] = p;
    }
    em.count = w;

    if (!em.done && !in.stopped) Emit(in, em, f, a, b);
}

// Works out from a and b which births fall into this frame, so rate and bursts need no counter
// between frames. distanceRate depends on the movement instead and carries its remainder in
// distanceCarry.
void ParticleSystem::Emit(Instance& in, EmitterState& em, const Frame& f, double a, double b) {
    const EmitterDef& d = *em.def;
    if (b <= 0) return;  // still in its delay
    // The start is kept unclamped, because frac is a share of the whole frame even when the delay
    // ended in the middle of it.
    const double frameA = a, frameLen = b - a;
    const auto spawnAt = [&](double t) {  // t: emitter time of birth
        const float frac = static_cast<float>(std::clamp((t - frameA) / frameLen, 0.0, 1.0));
        Spawn(in, em, f, frac, static_cast<float>(b - t));
    };
    a = std::max(a, 0.0);
    const double dur = std::max(d.duration, 0.01f);

    // One cycle's rate and bursts over [ca, cb) of cycle time, the cycle starting at `base`.
    const auto cycle = [&](double base, double ca, double cb, bool limitToCycle) {
        if (d.rate > 0 && ca < dur) {
            const double hi = std::min(cb, dur);
            // Birth j is due at j / rate. With rate 10 and a window from 0.25 to 0.45, j0 is 3 and
            // j1 is 5, giving births at 0.3 and 0.4; the next window starts at 5, so frames join
            // without a gap or a repeat.
            const double j0 = std::ceil(ca * d.rate - kEps), j1 = std::ceil(hi * d.rate - kEps);
            // After a stall the window can hold more births than the pool has places; just the
            // latest ones are tried then.
            const double first = std::max(j0, j1 - static_cast<double>(em.capacity));
            for (double j = first; j < j1; ++j) spawnAt(base + j / d.rate);
        }
        for (const Burst& burst : d.bursts) {
            const int64_t n = burst.cycles == 0 ? std::numeric_limits<int64_t>::max() : burst.cycles;
            // The first repeat not yet due at the window's start.
            int64_t k = 0;
            // Jumps to the first repeat in the window: time 0.5, interval 0.2 and ca 0.95 give
            // 2.25, so k is 3, due at 1.1. A k that comes out one too early is passed over by the
            // test against ca below.
            if (burst.interval > 0 && ca - kEps > burst.time)
                k = static_cast<int64_t>(std::ceil((ca - kEps - burst.time) / burst.interval - 1e-9));
            for (; k < n; ++k) {
                const double t = burst.time + static_cast<double>(k) * burst.interval;
                // Endless bursts stop at the duration, and so do those of a looping emitter, whose
                // next cycle fires them afresh. Counted bursts of a one-shot emitter may go on,
                // which EmissionEnd allows for.
                if ((burst.cycles == 0 || limitToCycle) && t >= dur) break;
                if (t >= cb - kEps) break;
                if (t < ca - kEps) {
                    // Without an interval t is the same for each k, so a burst that lies before
                    // the window cannot come due in it.
                    if (burst.interval <= 0) break;
                    continue;
                }
                // Fractional ends are rounded, 3.4 and 5.6 to 3 and 6, and the swap accepts a pair
                // written the wrong way round.
                int lo = static_cast<int>(std::lround(burst.count.min));
                int hi = static_cast<int>(std::lround(burst.count.max));
                if (lo > hi) std::swap(lo, hi);
                const int count = lo == hi ? lo : random_.Range(lo, hi + 1);
                for (int c = 0; c < count && em.count < em.capacity; ++c) spawnAt(base + t);
                if (burst.interval <= 0) break;
            }
        }
    };

    if (!d.loop) {
        cycle(0, a, b, false);
        // Uses the same slack as the burst test, so a burst due exactly at EmissionEnd has had its
        // turn before the emitter is marked done.
        if (b - kEps > d.EmissionEnd()) em.done = true;
    } else {
        int64_t k0 = static_cast<int64_t>(std::floor(a / dur));
        // A frame that ends exactly on a cycle boundary must not open the next cycle, which
        // belongs to the following frame.
        const int64_t k1 = static_cast<int64_t>(std::floor((b - kEps * 1e-3) / dur));
        k0 = std::max(k0, k1 - 8);  // a stall does not replay many cycles
        for (int64_t k = k0; k <= k1; ++k) {
            const double base = static_cast<double>(k) * dur;
            // A frame may cross cycles: with duration 1, a frame from 0.9 to 1.2 gives cycle 0 the
            // window 0.9 to 1 and cycle 1 the window 0 to 0.2.
            cycle(base, std::max(a, base) - base, std::min(b, base + dur) - base, true);
        }
    }

    // Particles along the way the emitter moved, spread evenly over it.
    if (d.distanceRate > 0 && !em.done) {
        const Vec2 move = f.to - f.from;
        // Dividing by the size factor measures the way in the effect's own units, so at twice the
        // scale the same move gives half as many particles. The floor avoids a division by 0.
        const double dist = std::hypot(move.x, move.y) / std::max(f.sf, 1e-3f);
        em.distanceCarry += dist * d.distanceRate;
        // With distanceRate 0.1 and a move of 25 at scale 1, the carry is 2.5: two particles are
        // born, at frac 0.5 and 1, and 0.5 waits for the next frame.
        const int n = static_cast<int>(std::floor(em.distanceCarry + kEps));
        if (n > 0) {
            em.distanceCarry -= n;
            const int first = std::max(0, n - static_cast<int>(em.capacity));
            for (int k = first; k < n; ++k) {
                const float frac = static_cast<float>(k + 1) / static_cast<float>(n);
                Spawn(in, em, f, frac, static_cast<float>(frameLen * (1.0 - frac)));
            }
        }
    } else if (em.done) {
        em.distanceCarry = 0;
    }
}

// Fills the first free place of the pool and counts it last. frac places a world-space birth along
// the frame's move, and preAge brings the newborn to the end of the frame. Position and size are
// scaled here once, so a later SetScale does not resize living particles.
void ParticleSystem::Spawn(Instance& in, EmitterState& em, const Frame& f, float frac, float preAge) {
    if (em.count >= em.capacity) return;
    const EmitterDef& d = *em.def;
    Random& r = random_;
    Vec2 p;
    float dir;
    switch (d.shape) {
        case EmitterShape::Circle: {
            const float phi = r.Range(0.0f, 360.0f) * kDeg;
            // The square root spreads points evenly over the disc: a draw of 0.25 gives half the
            // radius, and the circle inside that holds a quarter of the area.
            const float rad = d.shapeEdge ? d.radius : d.radius * std::sqrt(r.Value());
            p = {std::cos(phi) * rad, std::sin(phi) * rad};
            dir = d.radial ? phi / kDeg : Pick(r, d.angle);
            break;
        }
        case EmitterShape::Box: {
            const float hw = d.box.x * 0.5f, hh = d.box.y * 0.5f;
            if (d.shapeEdge && hw + hh > 0) {
                // u walks the outline from the lower left corner: bottom, right, top, then left.
                // For a 40 by 20 box, u = 50 is past the bottom, leaves 10 on the right side and
                // gives (20, 0).
                float u = r.Range(0.0f, 2 * (d.box.x + d.box.y));
                if (u < d.box.x)
                    p = {u - hw, -hh};
                else if ((u -= d.box.x) < d.box.y)
                    p = {hw, u - hh};
                else if ((u -= d.box.y) < d.box.x)
                    p = {hw - u, hh};
                else
                    p = {-hw, hh - (u - d.box.x)};
            } else {
                p = {r.Range(-hw, hw), r.Range(-hh, hh)};
            }
            // The exact centre has no outward direction, so it takes its heading from angle.
            dir = d.radial && (p.x != 0 || p.y != 0) ? std::atan2(p.y, p.x) / kDeg : Pick(r, d.angle);
            break;
        }
        case EmitterShape::Cone: {
            const float base = d.coneDirection * kDeg;
            // radius is half the length of the base line, which stands at right angles to the
            // direction: direction 90 gives a horizontal line.
            const float along = d.radius > 0 ? r.Range(-d.radius, d.radius) : 0.0f;
            p = {-std::sin(base) * along, std::cos(base) * along};
            dir = d.coneDirection + r.Range(-d.coneAngle, d.coneAngle);
            break;
        }
        case EmitterShape::Point:
        default:
            dir = Pick(r, d.angle);
            break;
    }
    const float speed = Pick(r, d.speed);
    Vec2 v{std::cos(dir * kDeg) * speed, std::sin(dir * kDeg) * speed};
    Vec2 q = d.offset + p;
    // The offset and the shape follow the play scale regardless of inheritScale; speed, size and
    // gravity follow it when the flag is set.
    q = {q.x * f.s.x, q.y * f.s.y};
    if (d.inheritScale) v = {v.x * f.s.x, v.y * f.s.y};

    Particle& pt = em.particles[em.count];
    pt.life = std::max(Pick(r, d.lifetime), 0.001f);
    pt.size = Pick(r, d.size) * (d.inheritScale ? f.sf : 1.0f);
    pt.rot = Pick(r, d.rotation);
    pt.spin = Pick(r, d.angularVelocity);
    pt.tint = d.colorMin == d.colorMax ? 0.0f : r.Value();
    // World particles are placed and turned once, here, and then ignore the effect's moves. Local
    // ones stay in the effect's coordinates, and DrawInstance adds its current position and
    // rotation.
    if (d.space == SimulationSpace::World) {
        const Vec2 at = f.from + (f.to - f.from) * frac;
        q = at + Rotate(q, f.c, f.n);
        v = Rotate(v, f.c, f.n);
        pt.rot += in.rotation;
    }
    pt.x = q.x, pt.y = q.y, pt.vx = v.x, pt.vy = v.y;
    pt.age = 0;
    pt.trailTimer = 0;
    pt.trailHead = 0;
    pt.trailCount = 0;
    if (preAge > 0) {
        // count has not been raised, so the place stays free for the next birth.
        if (preAge >= pt.life) return;  // born and gone within this frame
        // The same step as in UpdateEmitter, with preAge in place of dt. The two have to change
        // together, or newborn particles would follow other rules than the rest.
        Vec2 g = d.gravity * (d.inheritScale ? f.sf : 1.0f);
        if (d.space == SimulationSpace::Local) g = Rotate(g, f.c, -f.n);
        const float keep = d.drag > 0 ? std::exp(-d.drag * preAge) : 1.0f;
        pt.vx = (pt.vx + g.x * preAge) * keep;
        pt.vy = (pt.vy + g.y * preAge) * keep;
        pt.x += pt.vx * preAge;
        pt.y += pt.vy * preAge;
        pt.rot += pt.spin * preAge;
        pt.age = preAge;
    }
    ++em.count;
}

// ---------------------------------------------------------------------------------------------------
// Drawing

TextureId ParticleSystem::DotTexture(Renderer& r) {
    // The dot belongs to the renderer that made it, so a different renderer gets a new one.
    if (dotRenderer_ == &r && dotTexture_ != 0) return dotTexture_;
    constexpr int kSize = 32;
    std::vector<uint8_t> px(kSize * kSize * 4);
    const float c = (kSize - 1) * 0.5f;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // c + 0.5 is 16, half the side, so d is 1 from the rim outwards and the corners are
            // clear. At d = 0.5 the formula below gives 0.25 * 2 = 0.5, an alpha of 128.
            const float d = std::min(1.0f, std::hypot(x - c, y - c) / (c + 0.5f));
            const float a = (1 - d) * (1 - d) * (1 + 2 * d);  // smooth fall-off to the rim
            uint8_t* p = &px[static_cast<size_t>(y * kSize + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(std::lround(a * 255));
        }
    dotRenderer_ = &r;
    dotTexture_ = r.CreateTexture(kSize, kSize, px);
    return dotTexture_;
}

// Caches the answer in the emitter and, by name, in images_. Misses are kept too, so a missing
// texture is warned about once until the resolver changes. The dot is chosen on return and not
// stored in em.image, because it depends on the renderer.
ParticleImage ParticleSystem::ImageFor(EmitterState& em, Renderer& r) {
    if (!em.imageResolved) {
        const std::string& name = em.def->texture;
        auto it = images_.find(name);
        if (it == images_.end()) {
            ParticleImage img;
            if (!name.empty()) {
                if (resolver_) img = resolver_(name);
                if (img.texture == 0)
                    Log::Warn("particles: texture \"" + name + "\" not found; drawing soft dots instead");
            }
            it = images_.emplace(name, img).first;
        }
        em.image = it->second;
        em.imageResolved = true;
    }
    return em.image.texture != 0 ? em.image : ParticleImage(DotTexture(r));
}

void ParticleSystem::Draw(Renderer& renderer, const SceneTransform& toScreen) {
    if (order_.empty()) return;
    int lo = std::numeric_limits<int>::max(), hi = std::numeric_limits<int>::min();
    for (uint32_t i : order_) lo = std::min(lo, slots_[i]->layer), hi = std::max(hi, slots_[i]->layer);
    if (lo == hi) {
        DrawLayer(renderer, toScreen, lo);
        return;
    }
    // Few layers are in use at a time: walk them in order.
    int layer = lo;
    // Draws one layer, then looks for the lowest one above it, so unused numbers between two
    // layers cost nothing.
    while (true) {
        DrawLayer(renderer, toScreen, layer);
        int next = std::numeric_limits<int>::max();
        for (uint32_t i : order_)
            if (slots_[i]->layer > layer) next = std::min(next, slots_[i]->layer);
        if (next == std::numeric_limits<int>::max()) break;
        layer = next;
    }
}

void ParticleSystem::DrawLayer(Renderer& renderer, const SceneTransform& toScreen, int layer) {
    drawW_ = renderer.width();
    drawH_ = renderer.height();
    for (uint32_t i : order_)
        if (slots_[i]->layer == layer) DrawInstance(*slots_[i], renderer, toScreen);
}

// Draws one effect whatever its layer. The target size is stored first, because DrawInstance culls
// against drawW_ and drawH_.
void ParticleSystem::DrawEffect(EffectHandle h, Renderer& renderer, const SceneTransform& toScreen) {
    Instance* in = Get(h);
    if (!in) return;
    drawW_ = renderer.width();
    drawH_ = renderer.height();
    DrawInstance(*in, renderer, toScreen);
}

void ParticleSystem::DrawInstance(Instance& in, Renderer& r, const SceneTransform& t) {
    const float c = std::cos(in.rotation * kDeg), s = std::sin(in.rotation * kDeg);
    const float px = t.scale;
    const float W = static_cast<float>(drawW_), H = static_cast<float>(drawH_);
    const bool cull = W > 0 && H > 0;
    for (EmitterState& em : in.active()) {
        if (em.count == 0) continue;
        const EmitterDef& d = *em.def;
        const ParticleImage img = ImageFor(em, r);
        const bool local = d.space == SimulationSpace::Local;
        // World particles took on the rotation at birth, so adding it here would turn them twice.
        const float extraRot = local ? in.rotation : 0.0f;
        const int tp = em.trailPoints;
        Sprite sp;
        sp.texture = img.texture;
        sp.src = img.src;
        sp.blend = d.blend;
        const auto toScene = [&](float x, float y) {
            return local ? in.pos + Rotate({x, y}, c, s) : Vec2{x, y};
        };
        // One quad centred on a scene point; false when it is off screen.
        const auto put = [&](Vec2 scene, float len, float size, float angleDeg, Color tint) {
            const Vec2 at = t.ToScreen(scene);
            const float w = len * px, h = size * px;
            // Half the diagonal of a square is 0.707 of its side, so 0.75 of the longer side
            // covers the quad at any angle: 100 by 100 pixels reach 70.7 and are tested with 75.
            const float reach = (w > h ? w : h) * 0.75f;
            if (cull && (at.x + reach < 0 || at.y + reach < 0 || at.x - reach > W || at.y - reach > H))
                return;
            sp.dst = {at.x - w * 0.5f, at.y - h * 0.5f, w, h};
            sp.pivot = {w * 0.5f, h * 0.5f};
            sp.angleDeg = -angleDeg;  // scene angles turn counter-clockwise, the renderer's clockwise
            sp.tint = tint;
            r.Draw(sp);
        };
        for (size_t i = 0; i < em.count; ++i) {
            const Particle& p = em.particles[i];
            const float life01 = p.age / p.life;
            const float size = p.size * d.SizeAt(life01);
            // A particle without size or alpha is left out together with its trail.
            if (size <= 0) continue;
            const Color col = d.ColorAt(life01, p.tint);
            if (col.a == 0) continue;
            float angle = p.rot + extraRot;
            float len = size;
            if (d.alignToVelocity || d.stretch > 0) {
                const float speed = std::hypot(p.vx, p.vy);
                // A particle almost at rest has no clear heading and keeps its own rotation.
                if (d.alignToVelocity && speed > 1e-4f) angle += std::atan2(p.vy, p.vx) / kDeg;
                // Stretch lengthens the sprite along its own x axis: size 10, speed 200 and
                // stretch 0.05 give a length of 20 and a height of 10.
                len = size + speed * d.stretch;
            }
            if (tp > 0 && p.trailCount > 0) {
                const Vec2* ring = &em.trail[i * tp];
                for (int k = p.trailCount - 1; k >= 0; --k) {  // oldest first, so newer copies lie on top
                    // k counts back from the newest point, and adding tp keeps the index from
                    // going negative: tp 4, trailHead 1 and k 3 give 2.
                    const Vec2 q = ring[(p.trailHead + tp - k) % tp];
                    // f stays below 1, so the end values are approached and not reached: with tp 4
                    // the oldest copy has f = 0.8 and, for widthEnd 0.3, a width of 0.44.
                    const float f = static_cast<float>(k + 1) / static_cast<float>(tp + 1);
                    const float ws = Lerp(1.0f, d.trail.widthEnd, f);
                    Color tc = col;
                    tc.a = static_cast<uint8_t>(std::lround(col.a * Lerp(1.0f, d.trail.alphaEnd, f)));
                    if (tc.a == 0 || ws <= 0) continue;
                    // Copies take the particle's present angle and colour and stay unstretched,
                    // even when the particle itself is drawn longer.
                    put(toScene(q.x, q.y), size * ws, size * ws, angle, tc);
                }
            }
            put(toScene(p.x, p.y), len, size, angle, col);
        }
    }
}

}  // namespace pebblix::engine
