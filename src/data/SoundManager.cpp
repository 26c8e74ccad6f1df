/*
 * Resolves sound names to clips and plays them either as one-shots or through named player objects
 * in the scene. GetClipData keeps each clip id in its table row, so unloading the table forgets
 * the ids as well. One-shots end in PlayNow, which reads the switch and volume at the moment of
 * playing. Scene players hold their own volume, so a change of either setting is pushed to them by
 * ApplyPlayerVolumes. Players are remembered by object name and looked up again, never by pointer.
 */
#include "data/SoundManager.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/TimeMgr.h"
#include "data/PrefsCacheMgr.h"
#include "engine/app.h"
#include "engine/audio_source.h"
#include "engine/log.h"

namespace pebblix {

namespace {

float Clamp01(float v) {
    return v > 0 ? std::min(v, 1.0f) : 0.0f;  // NaN → 0
}

// Whole milliseconds of game time, kept inside the timer's range.
int DelayMs(double seconds) {
    // Rounded to the nearest millisecond: 1.2344 s gives 1234, and 0.0004 s gives 0.
    const double ms = std::round(seconds * 1000.0);
    if (!(ms > 0)) return 0;  // also NaN
    // Compared while still a double, because casting a value outside int's range is undefined.
    return ms >= INT_MAX ? INT_MAX : static_cast<int>(ms);
}

}  // namespace

engine::ClipId SoundManager::GetClipData(std::string_view name) {
    if (!engine::App::HasCurrent()) return 0;
    SoundManager& self = instance();
    std::vector<Sound>* rows = GetDatas();
    Sound* row = nullptr;
    if (rows) {
        auto it = std::find_if(rows->begin(), rows->end(), [&](const Sound& r) { return r.Name == name; });
        if (it != rows->end()) row = &*it;
    }
    if (!row) {
        if (self.FirstReport(name)) engine::Log::Error("sound: no sound named \"" + std::string(name) + "\"");
        return 0;
    }
    // A clip that failed to decode also returns here, with 0, until the rows are loaded anew.
    if (row->Clip_ || row->ClipUnreadable_) return row->Clip_;

    engine::App& app = engine::App::Current();
    const std::string path = "Sound/" + row->URL;
    // Looked for quietly: the file may still arrive, and one line per name is enough.
    std::optional<std::vector<uint8_t>> bytes;
    if (!row->URL.empty() && app.resources().Exists(path)) bytes = app.resources().LoadBytes(path);
    if (!bytes) {
        if (self.FirstReport(name))
            engine::Log::Error(row->URL.empty()
                                   ? "sound: \"" + std::string(name) + "\" names no clip file"
                                   : "sound: clip " + path + " of \"" + std::string(name) + "\" is missing");
        return 0;
    }
    row->Clip_ = app.audio().LoadClip(*bytes, row->Name);  // says itself when it cannot decode
    row->ClipUnreadable_ = row->Clip_ == 0;
    return row->Clip_;
}

void SoundManager::PlayClip(std::string_view name, int Num, float volume) {
    const engine::ClipId clip = GetClipData(name);
    if (!clip) return;
    PlayNow(clip, volume);
    if (Num < 2) return;
    // One timer for all the copies, so a large count costs nothing up front; each copy takes the
    // volume and switch in force when it starts.
    const int period = DelayMs(engine::App::Current().audio().ClipLength(clip));
    if (period <= 0) return;  // copies of an empty clip would all start at once
    // The first copy has already started, so the timer owes Num - 1: three copies of a 0.5 s clip
    // are one now and two more at 500 ms steps. The callback captures the id rather than `name`, a
    // view whose text may be gone by then.
    Vex::Time::TimeMgr::AddInterEvent([clip, volume](int, float) { PlayNow(clip, volume); }, period, Num - 1);
}

void SoundManager::Play(float time, engine::ClipId clip, float volume) {
    if (!clip) return;
    // Written as a negation so that NaN also plays at once.
    if (!(time > 0)) {
        PlayNow(clip, volume);
        return;
    }
    Vex::Time::TimeMgr::AddInterEvent([clip, volume](int, float) { PlayNow(clip, volume); }, DelayMs(time),
                                      1);
}

void SoundManager::PlayNow(engine::ClipId clip, float volume) {
    // Timers call this long after the request, so the app and the switch are checked here and not
    // only by the callers.
    if (!clip || !engine::App::HasCurrent() || !SoundStatus()) return;
    // With an effect volume of 0.5, a volume of 0.5 plays at 0.25, while a volume of 3 counts as 1
    // and plays at 0.5.
    const float v = EffectVolume() * Clamp01(volume);
    // A silent one-shot would still take a mixer channel from a sound that can be heard.
    if (v <= 0) return;
    engine::App::Current().audio().PlayOneShot(clip, v);
}

SoundPlayer* SoundManager::Player(std::string_view name, bool* made) {
    if (made) *made = false;
    if (name.empty() || !engine::App::HasCurrent()) return nullptr;
    engine::Scene& scene = engine::App::Current().scene();
    if (engine::GameObject* obj = scene.Find(name)) {
        if (SoundPlayer* p = obj->GetComponent<SoundPlayer>()) {
            if (!p->clip()) p->SetClip(GetClipData(name));  // a clip that was missing may be there now
            return p;
        }
        // Someone else's object ("main" with the music, a table holder): not ours to play.
        if (instance().FirstReport(name))
            engine::Log::Error("sound: \"" + std::string(name) + "\" names another scene object");
        return nullptr;
    }
    engine::GameObject& obj = scene.CreateObject(std::string(name));
    obj.SetDontDestroyOnLoad(true);
    SoundPlayer& p = obj.AddComponent<SoundPlayer>();
    // The player is kept even if the clip id is 0; a later call finds the object and asks for the
    // clip again.
    p.SetClip(GetClipData(name));
    if (made) *made = true;
    return &p;
}

SoundPlayer* SoundManager::FindClipLoop(std::string_view name) {
    // The set is asked first because the star-collect player has the same component type and would
    // otherwise pass for a loop.
    if (!instance().loops_.contains(name) || !engine::App::HasCurrent()) return nullptr;
    engine::GameObject* obj = engine::App::Current().scene().Find(name);
    return obj ? obj->GetComponent<SoundPlayer>() : nullptr;
}

SoundPlayer* SoundManager::LoopPlayer(std::string_view name) {
    bool made = false;
    SoundPlayer* p = Player(name, &made);
    // `made` covers a name still in the set whose object had vanished; the set test covers a
    // player that exists but was never set up as a loop. A known loop keeps its settings.
    if (p && (made || !instance().loops_.contains(name))) {
        p->SetLoop(true);
        p->SetVolume(SoundStatus() ? 1.0f : 0.0f);
        instance().loops_.emplace(name);
    }
    return p;
}

void SoundManager::PlayClipLoop(std::string_view name) {
    SoundPlayer* p = LoopPlayer(name);
    if (p && !p->isPlaying()) p->Play();
}

void SoundManager::StopClipLoop(std::string_view name) {
    if (SoundPlayer* p = LoopPlayer(name)) p->Stop();
}

// Once the player exists, `name` is ignored and the same player is returned, whatever clip is
// asked for.
SoundPlayer* SoundManager::PlayStarCollent(std::string_view name) {
    if (!engine::App::HasCurrent()) return nullptr;
    SoundManager& self = instance();
    if (!self.StarCollent_.empty()) {
        if (engine::GameObject* obj = engine::App::Current().scene().Find(self.StarCollent_))
            if (SoundPlayer* p = obj->GetComponent<SoundPlayer>()) return p;
        self.StarCollent_.clear();  // the scene it lived in is gone
    }
    SoundPlayer* p = Player(name);
    if (!p) return nullptr;
    self.StarCollent_ = std::string(name);
    p->SetVolume(SoundStatus() ? self.effectVolume_ : 0.0f);
    return p;
}

// Only the scene players need the push; one-shots read the new value when they start.
void SoundManager::SetEffectVolume(float v) {
    instance().effectVolume_ = Clamp01(v);
    ApplyPlayerVolumes();
}

bool SoundManager::SoundStatus() {
    // Any stored value other than SoundStatusOff counts as on.
    return PrefsCacheMgr::GetInt(SoundStatusKey, SoundStatusOn) != SoundStatusOff;
}

void SoundManager::SetSoundStatus(bool on) {
    // Stored first, because ApplyPlayerVolumes reads the switch back through SoundStatus.
    PrefsCacheMgr::SetInt(SoundStatusKey, on ? SoundStatusOn : SoundStatusOff);
    ApplyPlayerVolumes();
}

void SoundManager::ApplyPlayerVolumes() {
    if (!engine::App::HasCurrent()) return;
    SoundManager& self = instance();
    const bool on = SoundStatus();
    for (auto it = self.loops_.begin(); it != self.loops_.end();) {
        if (SoundPlayer* p = FindClipLoop(*it)) {
            // Muted by volume rather than stopped, so switching the sound back on needs no new
            // Play.
            p->SetVolume(on ? 1.0f : 0.0f);
            ++it;
        } else {
            it = self.loops_.erase(it);  // left behind by an earlier run
        }
    }
    if (self.StarCollent_.empty()) return;
    if (engine::GameObject* obj = engine::App::Current().scene().Find(self.StarCollent_))
        if (SoundPlayer* p = obj->GetComponent<SoundPlayer>()) p->SetVolume(on ? self.effectVolume_ : 0.0f);
}

bool SoundManager::FirstReport(std::string_view name) {
    // All kinds of report share this set: a name logged for a missing clip is not logged again for
    // a clash with a scene object.
    return reported_.emplace(name).second;
}

void SoundManager::Unload() {
    reported_.clear();
    // Drops the rows and the clip ids in them. The player names and the effect volume stay, so
    // names whose objects are gone are weeded out where they are used.
    TableManager<Sound>::Unload();
}

}  // namespace pebblix
