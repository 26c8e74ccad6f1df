#pragma once
#include "engine/audio.h"
#include "engine/scene.h"

namespace pebblix::engine {

// An audio player on a scene object (the background music player, say).
class AudioSource : public Component {
  public:
    void Awake() override;
    ~AudioSource() override;

    void SetClip(ClipId clip);
    ClipId clip() const;
    void SetLoop(bool loop);
    bool loop() const { return loop_; }
    void SetVolume(float v);
    float volume() const { return volume_; }
    void Play();
    void Stop();
    bool isPlaying() const;

  private:
    SourceId id_ = 0;
    bool loop_ = false;
    float volume_ = 1;
};

}  // namespace pebblix::engine
