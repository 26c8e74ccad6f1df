#pragma once
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "data/TableBaseManager.h"
#include "engine/audio.h"
#include "engine/audio_source.h"

namespace pebblix {

// A row of the "Sound" table: the name code asks for and the clip's path below "Sound/".
class Sound : public TableBase {
  public:
    int ID = 0;
    std::string Name;
    std::string URL;
    engine::ClipId Clip_ = 0;  // loaded on first use; not a column
    // The file is there but is not audio: decoding it again would only repeat the error.
    bool ClipUnreadable_ = false;

    int Key() const override { return ID; }
    static const TableColumns<Sound>& Columns();
};

// The player on a scene object made by the sound player (a looping sound, the star-collect sound). The
// type tells it apart from other objects' players, so nothing is kept that could outlive the scene.
class SoundPlayer final : public engine::AudioSource {};

// The "Sound" table and the game's sound player. One-shots play at the effect volume (the player's
// sound volume, bound from MyData); named looping players play at full volume; the sound switch
// ("isSound", 100 = on) silences both. An unknown name or a missing clip is logged once per name and
// is otherwise silent.
class SoundManager : public TableManager<Sound> {
  public:
    static constexpr const char* SoundStatusKey = "isSound";
    static constexpr int SoundStatusOn = 100;
    static constexpr int SoundStatusOff = 0;

    static SoundManager& instance();

    bool Open() const override { return true; }
    std::string GetTableName() const override { return "Sound"; }

    static std::vector<Sound>* GetDatas() { return instance().GetData_(); }
    static Sound* GetSingleData(int key) { return instance().GetSingleData_(key); }

    // The clip of the first row named `name` (exact match), loaded from "Sound/" + URL on first use;
    // 0 when there is no such row or the clip does not load. A missing file is looked for again at
    // the next request.
    static engine::ClipId GetClipData(std::string_view name);

    // Plays `name` Num times back to back, each copy starting when the previous one ends (on game
    // time); Num < 2 plays once. `volume` scales the effect volume (a button's or transition's own).
    static void PlayClip(std::string_view name, int Num = 1, float volume = 1);
    // A one-shot of `clip` after `time` seconds of game time (at once when `time` <= 0).
    static void Play(float time, engine::ClipId clip, float volume = 1);

    // Start or stop the looping player named after the sound, creating it (stopped) on first use.
    // A player already sounding is left running rather than restarted.
    static void PlayClipLoop(std::string_view name);
    static void StopClipLoop(std::string_view name);
    // The looping player of `name`, or null when none was made.
    static SoundPlayer* FindClipLoop(std::string_view name);

    // The shared star-collect player, made on first use with the clip of `name`; the caller plays
    // it. Its volume follows the effect volume.
    static SoundPlayer* PlayStarCollent(std::string_view name);

    // 0..1; MyData sets it whenever the sound volume is stored.
    static float EffectVolume() { return instance().effectVolume_; }
    static void SetEffectVolume(float v);

    // The stored sound switch, on unless switched off.
    static bool SoundStatus();
    static void SetSoundStatus(bool on);

    // A new table may answer differently, so names are reported afresh.
    void Unload() override;

  private:
    static void PlayNow(engine::ClipId clip, float volume);
    // The player of the scene object `name` if this class made it; `made` tells whether it was made
    // now. Null when the name is empty or belongs to someone else's object.
    static SoundPlayer* Player(std::string_view name, bool* made = nullptr);
    static SoundPlayer* LoopPlayer(std::string_view name);
    static void ApplyPlayerVolumes();
    // True the first time `name` is reported.
    bool FirstReport(std::string_view name);

    float effectVolume_ = 0.5f;
    std::set<std::string, std::less<>> reported_;
    std::set<std::string, std::less<>> loops_;  // names of the looping players
    std::string StarCollent_;                   // the star-collect player's object, "" until made
};

}  // namespace pebblix
