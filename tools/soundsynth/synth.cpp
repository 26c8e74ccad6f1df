/*
 * Turns a JSON recipe into finished float samples. Render gathers voices from the "voices" and
 * "seq" parts, settles the length, and mixes each voice into one shared buffer; echo, DC removal,
 * trimming, fade and peak scaling then work on that buffer in this order. Bad input ends in an
 * exception, so a caller gets a complete sound or none. Noise and jitter come from seeds in the
 * recipe, which makes the result repeatable. Measure reads a finished sound and changes nothing.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <sstream>

namespace pebblix::tools {
namespace {

using nlohmann::json;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

enum class Wave { Sine, Square, Triangle, Saw, Noise };
enum class FilterType { None, Lowpass, Highpass, Bandpass };

// Times in seconds; sustain is a level from 0 to 1, relative to the voice's gain.
struct Envelope {
    double attack = 0.002, decay = 0.05, sustain = 0.7, release = 0.05;
};

// One sound event, with times in seconds, frequencies in Hz and gain as a linear factor. A zero in
// glide_to, vibrato_rate, fm_ratio or filter_to turns that effect off.
struct Voice {
    double at = 0.0;
    double dur = 0.1;  // gate time; the release follows it
    Wave wave = Wave::Sine;
    double freq = 440.0;
    double duty = 0.5;
    Envelope env;
    double gain = 0.5;
    // Pitch glide towards glide_to, exponential in frequency.
    double glide_to = 0.0, glide_time = 0.0, glide_delay = 0.0;
    double vibrato_rate = 0.0, vibrato_depth = 0.0;         // depth in semitones
    double fm_ratio = 0.0, fm_index = 0.0, fm_decay = 0.0;  // decay: time constant of the index, 0 = steady
    FilterType filter = FilterType::None;
    double filter_freq = 1000.0, filter_q = 0.707, filter_to = 0.0, filter_time = 0.0;
    double pan = 0.0;  // -1 left .. 1 right
    std::uint32_t seed = 1;
};

// Small deterministic generator so that noise is identical from build to build.
struct Rng {
    std::uint32_t state;
    // Xorshift can never leave a zero state; the added 1 makes seed 0 start from 1. The multiplier
    // spreads neighbouring seeds far apart.
    explicit Rng(std::uint32_t seed) : state(seed * 2654435761u + 1u) {}
    std::uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Uses the upper 24 bits, so the largest result is 16777215 / 16777216, just below 1.
    double Uniform() { return (Next() >> 8) * (1.0 / 16777216.0); }  // [0, 1)
    double Signed() { return Uniform() * 2.0 - 1.0; }
};

// Being noreturn, it lets functions with a result end in a call to it without a return after it.
[[noreturn]] void Fail(const std::string& what) {
    throw RecipeError(what);
}

// Only a missing key gives the fallback; a key that is present with another type, null included,
// is an error.
double Num(const json& j, const char* key, double fallback) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_number()) Fail(std::string("\"") + key + "\" must be a number");
    return it->get<double>();
}

// The range is not checked here; ParseVoice rejects a voice frequency that is zero or negative.
double Frequency(const json& v) {
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) return NoteFrequency(v.get<std::string>());
    Fail("a frequency must be a number (Hz) or a note name");
}

Wave ParseWave(const std::string& name) {
    static const std::map<std::string, Wave> waves = {{"sine", Wave::Sine},
                                                      {"square", Wave::Square},
                                                      {"triangle", Wave::Triangle},
                                                      {"saw", Wave::Saw},
                                                      {"noise", Wave::Noise}};
    auto it = waves.find(name);
    if (it == waves.end()) Fail("unknown wave \"" + name + "\"");
    return it->second;
}

FilterType ParseFilter(const std::string& name) {
    if (name == "lowpass") return FilterType::Lowpass;
    if (name == "highpass") return FilterType::Highpass;
    if (name == "bandpass") return FilterType::Bandpass;
    Fail("unknown filter \"" + name + "\"");
}

// Reads the fields present in j on top of base, so that sequencer tracks can share a template.
Voice ParseVoice(const json& j, Voice v) {
    if (!j.is_object()) Fail("a voice must be an object");
    v.at = Num(j, "at", v.at);
    v.dur = Num(j, "dur", v.dur);
    if (j.contains("wave")) v.wave = ParseWave(j["wave"].get<std::string>());
    if (j.contains("freq")) v.freq = Frequency(j["freq"]);
    // Read after "freq", so "note" wins when both are given.
    if (j.contains("note")) v.freq = Frequency(j["note"]);
    v.duty = Num(j, "duty", v.duty);
    // A linear "gain" is read afterwards and wins over "gain_db". -20 dB becomes 0.1.
    if (j.contains("gain_db")) v.gain = std::pow(10.0, Num(j, "gain_db", 0.0) / 20.0);
    v.gain = Num(j, "gain", v.gain);
    v.seed = static_cast<std::uint32_t>(Num(j, "seed", v.seed));
    v.pan = std::clamp(Num(j, "pan", v.pan), -1.0, 1.0);
    // Fields left out of "env" keep the base voice's values, so a track can change the release
    // alone.
    if (auto it = j.find("env"); it != j.end()) {
        v.env.attack = Num(*it, "a", v.env.attack);
        v.env.decay = Num(*it, "d", v.env.decay);
        v.env.sustain = Num(*it, "s", v.env.sustain);
        v.env.release = Num(*it, "r", v.env.release);
    }
    if (auto it = j.find("glide"); it != j.end()) {
        if (!it->contains("to")) Fail("\"glide\" needs \"to\"");
        v.glide_to = Frequency((*it)["to"]);
        // The default is the voice's own length, so "dur" has to be read before this. The delay
        // starts again from 0 instead of coming from the base.
        v.glide_time = Num(*it, "time", v.dur);
        v.glide_delay = Num(*it, "delay", 0.0);
    }
    if (auto it = j.find("vibrato"); it != j.end()) {
        v.vibrato_rate = Num(*it, "rate", 5.0);
        v.vibrato_depth = Num(*it, "depth", 0.2);
    }
    if (auto it = j.find("fm"); it != j.end()) {
        v.fm_ratio = Num(*it, "ratio", 2.0);
        v.fm_index = Num(*it, "index", 1.0);
        v.fm_decay = Num(*it, "decay", 0.0);
    }
    if (auto it = j.find("filter"); it != j.end()) {
        v.filter = ParseFilter(it->value("type", std::string("lowpass")));
        v.filter_freq = Num(*it, "freq", v.filter_freq);
        v.filter_q = Num(*it, "q", v.filter_q);
        v.filter_to = Num(*it, "to", 0.0);
        v.filter_time = Num(*it, "time", v.dur);
    }
    // Checked on the merged voice, after the base and the JSON have been combined.
    if (v.dur < 0 || v.env.attack < 0 || v.env.decay < 0 || v.env.release < 0 || v.freq <= 0 || v.gain < 0)
        Fail("negative time, gain or frequency in a voice");
    if (v.env.sustain < 0 || v.env.sustain > 1) Fail("sustain must lie in [0, 1]");
    return v;
}

// Exponential-looking segments that still reach their end value exactly.
double Fall(double x, double k) {
    // Falls from 1 at x = 0 to 0 at x = 1; subtracting exp(-k) and rescaling makes both ends
    // exact. With k = 4, x = 0.5 gives (0.135 - 0.018) / 0.982, about 0.12. k must not be zero.
    return (std::exp(-k * x) - std::exp(-k)) / (1.0 - std::exp(-k));
}

// The level while the gate is open: a straight rise to 1, a curved fall to sustain, then flat. A
// zero attack or decay skips its branch, so nothing is divided by zero.
double EnvelopeAt(const Envelope& e, double t) {
    if (t < e.attack) return t / e.attack;
    double x = t - e.attack;
    if (x < e.decay) return e.sustain + (1.0 - e.sustain) * Fall(x / e.decay, 4.0);
    return e.sustain;
}

// The attack always completes, so a zero gate still gives a percussive hit.
double Gate(const Voice& v) {
    return std::max(v.dur, v.env.attack);
}

// The release starts from the level reached when the gate closes, not from sustain, so a short
// note has no jump. With the default envelope and a gate of 0.027 s, the decay is half done at
// about 0.736, and the release falls from there.
double Level(const Voice& v, double t) {
    const double gate = Gate(v);
    if (t < gate) return EnvelopeAt(v.env, t);
    if (v.env.release <= 0) return 0.0;
    double x = (t - gate) / v.env.release;
    if (x >= 1.0) return 0.0;
    return EnvelopeAt(v.env, gate) * Fall(x, 5.0);
}

// Rounds off a jump of height 2 at the phase wrap, which reduces aliasing. t is the phase in [0,
// 1) and dt the phase step per sample; only samples within one step of the wrap change. At t = 0
// it returns -1, so a wave that has just jumped from -1 to 1 becomes 0, the middle. dt must not
// exceed 0.5, or the two zones would overlap.
double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// A second-order filter with its last two inputs and outputs. Set replaces the coefficients and
// leaves that history alone, so a sweep can retune it in the middle of a sound without restarting
// it.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    void Set(FilterType type, double freq, double q, double rate) {
        // Keeps the corner below half the sample rate, at most 19845 Hz for 44100, where the
        // formulas still hold. The floor on q below prevents a division by zero.
        freq = std::clamp(freq, 10.0, rate * 0.45);
        double w0 = kTwoPi * freq / rate, c = std::cos(w0), alpha = std::sin(w0) / (2.0 * std::max(q, 0.05));
        // The coefficients are divided by a0 here so that Run needs no division per sample.
        double a0 = 1.0 + alpha;
        switch (type) {
            case FilterType::Lowpass:
                b0 = b2 = (1.0 - c) / 2.0 / a0;
                b1 = (1.0 - c) / a0;
                break;
            case FilterType::Highpass:
                b0 = b2 = (1.0 + c) / 2.0 / a0;
                b1 = -(1.0 + c) / a0;
                break;
            case FilterType::Bandpass:
                b0 = alpha / a0;
                b1 = 0.0;
                b2 = -alpha / a0;
                break;
            case FilterType::None:
                b0 = 1.0;
                b1 = b2 = 0.0;
                a1 = a2 = 0.0;
                return;
        }
        a1 = -2.0 * c / a0;
        a2 = (1.0 - alpha) / a0;
    }
    double Run(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older value has to be moved before the newer one is overwritten.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// Uses Gate instead of dur, so the attack of a voice with a zero dur is still counted.
double VoiceEnd(const Voice& v) {
    return v.at + Gate(v) + v.env.release;
}

// Adds the voice to what is already in the buffer, so voices mix simply by being rendered in turn.
// `frames` is the buffer's length per channel; the samples must be allocated and zeroed
// beforehand.
void RenderVoice(const Voice& v, Rendered& out, std::size_t frames) {
    const double rate = out.rate;
    const auto first = static_cast<std::size_t>(std::llround(v.at * rate));
    const auto count = static_cast<std::size_t>(std::ceil((Gate(v) + v.env.release) * rate)) + 1;
    Rng rng(v.seed);
    Biquad filter;
    filter.Set(v.filter, v.filter_freq, v.filter_q, rate);
    double phase = 0.0, mod_phase = 0.0;
    // Constant-power panning scaled by the root of 2: the centre gives 1 on both sides, and hard
    // right gives 0 and about 1.41. A mono sound ignores both factors.
    const double left = std::cos((v.pan + 1.0) * std::numbers::pi / 4.0) * std::numbers::sqrt2;
    const double right = std::sin((v.pan + 1.0) * std::numbers::pi / 4.0) * std::numbers::sqrt2;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = i / rate;
        double f = v.freq;
        if (v.glide_to > 0 && t > v.glide_delay) {
            // Equal times cover equal musical intervals: a glide from 220 to 880 Hz is at 440 Hz
            // halfway. A zero time jumps straight to the target.
            double x = v.glide_time > 0 ? std::min((t - v.glide_delay) / v.glide_time, 1.0) : 1.0;
            f = v.freq * std::pow(v.glide_to / v.freq, x);
        }
        // Applied on top of the glide. A depth of 0.2 semitones swings 440 Hz up to about 445 Hz.
        if (v.vibrato_rate > 0)
            f *= std::pow(2.0, v.vibrato_depth / 12.0 * std::sin(kTwoPi * v.vibrato_rate * t));
        // Retuned once in 16 samples, about every 0.36 ms at 44100 Hz, to avoid the trigonometry
        // on each sample.
        if (v.filter != FilterType::None && v.filter_to > 0 && i % 16 == 0) {
            double x = v.filter_time > 0 ? std::min(t / v.filter_time, 1.0) : 1.0;
            filter.Set(v.filter, v.filter_freq * std::pow(v.filter_to / v.filter_freq, x), v.filter_q, rate);
        }
        double p = phase;
        if (v.fm_ratio > 0 && v.fm_index != 0) {
            double index = v.fm_decay > 0 ? v.fm_index * std::exp(-t / v.fm_decay) : v.fm_index;
            // The modulator shifts the phase; the index is in radians and the phase in cycles, so
            // index 1 moves it by up to 0.159 cycles. The shift can be negative, and floor brings
            // the phase back into [0, 1).
            p += index * std::sin(kTwoPi * mod_phase) / kTwoPi;
            p -= std::floor(p);
        }
        // The cap keeps PolyBlep's two zones apart at very high frequencies.
        const double dt = std::min(f / rate, 0.5);
        double s = 0.0;
        switch (v.wave) {
            case Wave::Sine:
                s = std::sin(kTwoPi * p);
                break;
            case Wave::Square: {
                // q is the phase counted from the falling edge: at duty 0.25, p = 0.25 gives q =
                // 0. The rising edge is thus smoothed through p and the falling one through q.
                double q = p + 1.0 - v.duty;
                q -= std::floor(q);
                s = (p < v.duty ? 1.0 : -1.0) + PolyBlep(p, dt) - PolyBlep(q, dt);
                break;
            }
            case Wave::Triangle:
                // Runs from -1 at p = 0 to 1 at p = 0.5 and back. It has no jump, so it needs no
                // PolyBlep.
                s = 1.0 - 4.0 * std::abs(p - 0.5);
                break;
            case Wave::Saw:
                // The saw drops from 1 to -1 at the wrap, so the correction is subtracted: at p =
                // 0 the sum is -1 + 1 = 0.
                s = 2.0 * p - 1.0 - PolyBlep(p, dt);
                break;
            case Wave::Noise:
                // One random number per sample; pitch, glide, vibrato and FM do not affect it.
                s = rng.Signed();
                break;
        }
        // The filter runs before the envelope, so the release also fades out the filter's ringing.
        if (v.filter != FilterType::None) s = filter.Run(s);
        s *= Level(v, t) * v.gain;
        // The phase is accumulated instead of computed from t, so a changing pitch bends the wave
        // without a jump. Wrapping it keeps its precision over long voices.
        phase += f / rate;
        phase -= std::floor(phase);
        // Follows the current f, so the modulator keeps its ratio through glides and vibrato.
        mod_phase += f * v.fm_ratio / rate;
        mod_phase -= std::floor(mod_phase);

        std::size_t frame = first + i;
        // In a loop, a tail past the end lands on the start: with 1000 frames, frame 1005 is added
        // to frame 5. Otherwise the tail is cut off.
        if (out.loop) {
            frame %= frames;
        } else if (frame >= frames) {
            break;
        }
        if (out.channels == 1) {
            out.samples[frame] += static_cast<float>(s);
        } else {
            out.samples[frame * 2] += static_cast<float>(s * left);
            out.samples[frame * 2 + 1] += static_cast<float>(s * right);
        }
    }
}

// Expands "repeat": copies of a voice at a fixed interval, each optionally shifted and jittered.
void AddVoices(const json& j, const Voice& base, std::vector<Voice>& voices) {
    Voice v = ParseVoice(j, base);
    auto it = j.find("repeat");
    if (it == j.end()) {
        voices.push_back(v);
        return;
    }
    const int count = static_cast<int>(Num(*it, "count", 1));
    const double every = Num(*it, "every", v.dur + v.env.release);
    const double gain_step = Num(*it, "gain_step", 1.0), pitch_step = Num(*it, "pitch_step", 0.0);
    const double pitch_jitter = Num(*it, "pitch_jitter", 0.0), gain_jitter = Num(*it, "gain_jitter", 0.0);
    const double time_jitter = Num(*it, "time_jitter", 0.0), pan_jitter = Num(*it, "pan_jitter", 0.0);
    if (count < 1 || count > 10000 || every < 0) Fail("bad \"repeat\"");
    // A generator of its own, seeded apart from the voice's noise. Each copy draws for time, gain,
    // pitch and pan in that order, even where a jitter is 0, so turning one on leaves the others'
    // values as they were. Reordering the draws would change how existing recipes sound.
    Rng rng(v.seed + 7919u);
    for (int k = 0; k < count; ++k) {
        Voice c = v;
        // Each copy gets another seed, so repeated noise hits are not identical.
        c.seed = v.seed + static_cast<std::uint32_t>(k) * 31u;
        c.at = v.at + k * every + time_jitter * rng.Uniform();
        // The step multiplies up: 0.5 gives 1, 0.5, 0.25 times the gain. Gain jitter only lowers
        // and time jitter only delays, while pitch and pan jitter go both ways.
        c.gain = v.gain * std::pow(gain_step, k) * (1.0 - gain_jitter * rng.Uniform());
        double shift = std::pow(2.0, (k * pitch_step + pitch_jitter * rng.Signed()) / 12.0);
        c.freq *= shift;
        // The target moves with the start, which keeps the interval: an octave shift turns 440 to
        // 880 Hz into 880 to 1760 Hz.
        if (c.glide_to > 0) c.glide_to *= shift;
        c.pan = std::clamp(v.pan + pan_jitter * rng.Signed(), -1.0, 1.0);
        voices.push_back(c);
    }
}

// Tokens: "C5:1" (note, beats), "C4+E4+G4:2" (chord), "R:1" (rest), "x:0.5" (hit at the voice's own
// pitch), an optional "@0.6" velocity after the beats, and "|" bar lines that are ignored.
void AddSequence(const json& seq, std::vector<Voice>& voices, double& beat_seconds) {
    const double bpm = Num(seq, "bpm", 120.0);
    if (bpm <= 0) Fail("\"bpm\" must be positive");
    // Handed back to Render, which needs it for "length_beats". 120 bpm gives 0.5 s.
    beat_seconds = 60.0 / bpm;
    std::map<std::string, std::string> patterns;
    if (auto it = seq.find("patterns"); it != seq.end()) {
        for (auto& [name, text] : it->items()) patterns[name] = text.get<std::string>();
    }
    auto tracks = seq.find("tracks");
    if (tracks == seq.end() || !tracks->is_array()) Fail("\"seq\" needs an array \"tracks\"");
    for (const json& track : *tracks) {
        // Starts from default values, so tracks take nothing from each other. A "repeat" in the
        // template is not expanded, as only AddVoices reads it.
        const Voice tmpl = ParseVoice(track.value("voice", json::object()), Voice{});
        const double gate = Num(track, "gate", 0.9), transpose = Num(track, "transpose", 0.0);
        std::string notes;
        if (track.contains("play")) {
            std::istringstream names(track["play"].get<std::string>());
            for (std::string name; names >> name;) {
                auto p = patterns.find(name);
                if (p == patterns.end()) Fail("unknown pattern \"" + name + "\"");
                // The space keeps the last token of one pattern from joining the first of the
                // next.
                notes += p->second + " ";
            }
        } else {
            notes = track.value("notes", std::string());
        }
        // Each track counts its own beats, so tracks sound side by side and not one after another.
        double beat = Num(track, "start_beat", 0.0);
        std::istringstream tokens(notes);
        for (std::string token; tokens >> token;) {
            if (token == "|") continue;
            const auto colon = token.find(':');
            if (colon == std::string::npos) Fail("note \"" + token + "\" lacks \":beats\"");
            const std::string pitch = token.substr(0, colon);
            std::string length = token.substr(colon + 1);
            double velocity = 1.0;
            if (auto at = length.find('@'); at != std::string::npos) {
                velocity = std::stod(length.substr(at + 1));
                length = length.substr(0, at);
            }
            double beats = 0.0;
            try {
                beats = std::stod(length);
            } catch (const std::exception&) {
                Fail("bad length in \"" + token + "\"");
            }
            if (beats <= 0) Fail("bad length in \"" + token + "\"");
            // A rest adds no voice but still moves the beat on below.
            if (pitch != "R" && pitch != "-") {
                std::vector<double> freqs;
                if (pitch == "x") {
                    // "x" keeps the template's frequency, and "transpose" does not apply to it.
                    freqs.push_back(tmpl.freq);
                } else {
                    std::size_t start = 0;
                    // Using <= lets the empty part after a trailing '+' reach NoteFrequency, which
                    // rejects it, so "C4+" is an error.
                    while (start <= pitch.size()) {
                        auto plus = pitch.find('+', start);
                        if (plus == std::string::npos) plus = pitch.size();
                        freqs.push_back(NoteFrequency(pitch.substr(start, plus - start)) *
                                        std::pow(2.0, transpose / 12.0));
                        start = plus + 1;
                    }
                }
                for (std::size_t k = 0; k < freqs.size(); ++k) {
                    Voice v = tmpl;
                    v.at = beat * beat_seconds;
                    // The gate shortens the sound but not the step to the next note: one beat at
                    // 120 bpm with gate 0.9 holds for 0.45 s, and the next note starts at 0.5 s.
                    v.dur = beats * beat_seconds * gate;
                    // Must come before v.freq is replaced, as it needs the template's pitch. A
                    // template gliding from 440 to 880 Hz, played at 220, glides to 440.
                    if (v.glide_to > 0) v.glide_to *= freqs[k] / v.freq;
                    v.freq = freqs[k];
                    v.gain = tmpl.gain * velocity;
                    // The running voice count gives each note its own noise, so an extra voice
                    // earlier in the recipe changes the noise of the notes after it.
                    v.seed = tmpl.seed + static_cast<std::uint32_t>(voices.size());
                    voices.push_back(v);
                }
            }
            beat += beats;
        }
    }
}

// Feedback echo. For loops it runs round the buffer until the feedback has died away, so the tail of
// the end lands on the start.
void Echo(Rendered& out, double time, double feedback, double mix) {
    const std::size_t frames = out.Frames(), ch = static_cast<std::size_t>(out.channels);
    const auto delay = static_cast<std::size_t>(std::llround(time * out.rate));
    // The delay must be shorter than the sound, and the feedback low enough for the echoes to die
    // away.
    if (delay == 0 || delay >= frames || feedback < 0 || feedback >= 0.95) Fail("bad \"echo\"");
    std::vector<float> wet(out.samples.size(), 0.0f);
    // Enough laps for the feedback to fall below 1e-4, plus one. For 0.3 that is 7.65, rounded up
    // to 8, so 9 laps. The floor of 0.01 avoids the logarithm of zero.
    const int passes =
        out.loop
            ? std::clamp(static_cast<int>(std::ceil(std::log(1e-4) / std::log(std::max(feedback, 0.01)))) + 1,
                         2, 40)
            : 1;
    // Each lap overwrites wet instead of adding to it; what it takes over from the lap before is
    // the tail at the end of the buffer.
    for (int pass = 0; pass < passes; ++pass) {
        for (std::size_t n = 0; n < frames; ++n) {
            if (!out.loop && n < delay) continue;
            // In a loop the source wraps round: with 1000 frames and a delay of 300, frame 100
            // reads frame 800. Frames are visited in rising order, so a source before n already
            // holds this lap's echo.
            const std::size_t src = (n + frames - delay) % frames;
            for (std::size_t c = 0; c < ch; ++c)
                wet[n * ch + c] =
                    out.samples[src * ch + c] + static_cast<float>(feedback) * wet[src * ch + c];
        }
    }
    for (std::size_t i = 0; i < wet.size(); ++i) out.samples[i] += static_cast<float>(mix) * wet[i];
}

// Removes DC with a 10 Hz one-pole high-pass; loops are filtered twice round so that the state at the
// end matches the start.
void RemoveDc(Rendered& out) {
    const std::size_t frames = out.Frames(), ch = static_cast<std::size_t>(out.channels);
    // The pole sits just below 1, at about 0.9986 for 44100 Hz; closer to 1 would mean a lower
    // cut-off and a longer settling time.
    const double r = 1.0 - kTwoPi * 10.0 / out.rate;
    for (std::size_t c = 0; c < ch; ++c) {
        double x1 = 0.0, y1 = 0.0;
        // For a loop, two laps settle the filter and the third produces the output.
        const int passes = out.loop ? 3 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            for (std::size_t n = 0; n < frames; ++n) {
                double x = out.samples[n * ch + c];
                double y = x - x1 + r * y1;
                x1 = x;
                y1 = y;
                // Written in the last lap only, because the laps before it must read unfiltered
                // input.
                if (pass == passes - 1) out.samples[n * ch + c] = static_cast<float>(y);
            }
        }
        if (out.loop) {
            // The filter's residual offset over one lap is tiny but not zero: remove the mean too.
            double sum = 0.0;
            for (std::size_t n = 0; n < frames; ++n) sum += out.samples[n * ch + c];
            const float mean = static_cast<float>(sum / frames);
            for (std::size_t n = 0; n < frames; ++n) out.samples[n * ch + c] -= mean;
        }
    }
}

}  // namespace

// Accepts a letter A to G, an optional # or b, an optional minus and exactly one octave digit:
// "Bb-1" passes, "C10" and "c4" do not.
double NoteFrequency(const std::string& note) {
    static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (note.size() < 2 || note[0] < 'A' || note[0] > 'G') Fail("bad note \"" + note + "\"");
    int semitone = kSemitone[note[0] - 'A'];
    std::size_t i = 1;
    if (note[i] == '#') {
        ++semitone;
        ++i;
    } else if (note[i] == 'b') {
        --semitone;
        ++i;
    }
    if (i >= note.size()) Fail("bad note \"" + note + "\"");
    int octave = 0;
    bool negative = false;
    if (note[i] == '-') {
        negative = true;
        ++i;
    }
    if (i + 1 != note.size() || note[i] < '0' || note[i] > '9') Fail("bad note \"" + note + "\"");
    octave = (note[i] - '0') * (negative ? -1 : 1);
    // MIDI numbering, where A4 is 69. "C5" gives 6 * 12 + 0 = 72 and so 523.25 Hz; "Cb4" gives 60
    // - 1 = 59, the same as "B3".
    const int midi = (octave + 1) * 12 + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Builds the sound in a fixed order in which later steps rely on earlier ones: the length needs
// the full voice list and the tempo, and the final scale needs the peak of the mixed, filtered
// buffer.
Rendered Render(const json& recipe) {
    if (!recipe.is_object()) Fail("a recipe must be an object");
    Rendered out;
    out.rate = static_cast<int>(Num(recipe, "rate", 44100));
    out.channels = static_cast<int>(Num(recipe, "channels", 1));
    out.loop = recipe.value("loop", false);
    if (out.rate < 8000 || out.rate > 96000) Fail("\"rate\" out of range");
    if (out.channels != 1 && out.channels != 2) Fail("\"channels\" must be 1 or 2");

    std::vector<Voice> voices;
    double beat_seconds = 0.5;
    if (auto it = recipe.find("voices"); it != recipe.end()) {
        if (!it->is_array()) Fail("\"voices\" must be an array");
        for (const json& v : *it) AddVoices(v, Voice{}, voices);
    }
    if (auto it = recipe.find("seq"); it != recipe.end()) AddSequence(*it, voices, beat_seconds);
    if (voices.empty()) Fail("the recipe has no voices");

    const json echo = recipe.value("echo", json());
    double length = 0.0;
    if (recipe.contains("length_beats")) {
        length = Num(recipe, "length_beats", 0.0) * beat_seconds;
    } else if (recipe.contains("length")) {
        length = Num(recipe, "length", 0.0);
    } else if (out.loop) {
        Fail("a loop needs \"length\" or \"length_beats\"");
    } else {
        for (const Voice& v : voices) length = std::max(length, VoiceEnd(v));
        if (echo.is_object()) {
            // Time for the echo to fall to a thousandth: 0.1 s at feedback 0.3 needs 0.1 * 5.74,
            // about 0.57 s. It is capped at 3 s.
            double fb = std::clamp(Num(echo, "feedback", 0.3), 0.01, 0.9);
            length += std::min(Num(echo, "time", 0.1) * std::log(1e-3) / std::log(fb), 3.0);
        }
        length += 0.01;
    }
    // Checked before the buffer is allocated, which limits it to 120 * 96000 * 2, about 23 million
    // samples.
    if (length <= 0 || length > 120) Fail("length out of range");
    const auto frames = static_cast<std::size_t>(std::llround(length * out.rate));
    out.samples.assign(frames * static_cast<std::size_t>(out.channels), 0.0f);

    for (const Voice& v : voices) RenderVoice(v, out, frames);
    if (echo.is_object())
        Echo(out, Num(echo, "time", 0.1), Num(echo, "feedback", 0.3), Num(echo, "mix", 0.3));
    RemoveDc(out);

    // Taken after the echo and the DC filter, as both change it. Trimming and fading below can
    // only lower samples, so this peak still bounds them.
    float peak = 0.0f;
    for (float x : out.samples) peak = std::max(peak, std::abs(x));
    // Also keeps the scale further down from dividing by almost nothing.
    if (peak < 1e-6f) Fail("the recipe renders silence");
    // An explicit "length" is kept as given, while a clip with only "length_beats" is trimmed like
    // one without a length.
    if (!out.loop && !recipe.contains("length")) {
        // Echo tails are estimated generously; drop what lies below -70 dB of the peak.
        std::size_t last = 0;
        for (std::size_t i = 0; i < out.samples.size(); ++i)
            if (std::abs(out.samples[i]) > peak * 3e-4f) last = i / static_cast<std::size_t>(out.channels);
        // Keeps 10 ms after the last audible frame, 441 frames at 44100 Hz, and never more than
        // there is.
        const std::size_t keep = std::min(out.Frames(), last + 1 + static_cast<std::size_t>(out.rate * 0.01));
        out.samples.resize(keep * static_cast<std::size_t>(out.channels));
    }
    if (!out.loop) {
        // A short fade guarantees the clip ends on silence even when "length" cuts a tail.
        const std::size_t frames = out.Frames();
        const std::size_t fade = std::min<std::size_t>(frames, static_cast<std::size_t>(out.rate * 0.004));
        for (std::size_t n = 0; n < fade; ++n) {
            // n counts back from the end, so the last frame gets 0 and the gain rises towards the
            // start of the fade, 176 frames earlier at 44100 Hz.
            const float g = static_cast<float>(n) / static_cast<float>(fade);
            for (int c = 0; c < out.channels; ++c) out.samples[(frames - 1 - n) * out.channels + c] *= g;
        }
    }

    // The default of -3 dB gives a peak of about 0.708.
    const double target = std::pow(10.0, Num(recipe, "peak_db", -3.0) / 20.0);
    if (target > 1.0) Fail("\"peak_db\" must not exceed 0");
    const float scale = static_cast<float>(target / peak);
    for (float& x : out.samples) x *= scale;
    return out;
}

// Silence at both ends is left out of the RMS, so padding does not make a clip seem quieter. The
// average runs from the first to the last sample above 1e-3 (-60 dBFS), pauses in between
// included.
Levels Measure(const Rendered& sound) {
    Levels levels;
    const std::size_t n = sound.samples.size();
    std::size_t first = n, last = 0;
    double peak = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        double a = std::abs(sound.samples[i]);
        peak = std::max(peak, a);
        if (a > 1e-3) {
            first = std::min(first, i);
            last = i;
        }
    }
    // No sample passed the threshold: the default levels are returned, and the logarithm of zero
    // is avoided.
    if (first >= n) return levels;
    double sum = 0.0;
    for (std::size_t i = first; i <= last; ++i)
        sum += static_cast<double>(sound.samples[i]) * sound.samples[i];
    levels.peak_db = 20.0 * std::log10(peak);
    // The mean is of squares, so the factor is 10 where the peak has 20. A steady 0.5 gives about
    // -6 dB for both.
    levels.rms_db = 10.0 * std::log10(sum / static_cast<double>(last - first + 1));
    return levels;
}

}  // namespace pebblix::tools
