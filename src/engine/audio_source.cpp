/*
 * Forwards a scene component's calls to the current app's audio backend under the source id that
 * Awake obtains, so Awake must run before the setters and Play can reach that source.
 */
#include "engine/audio_source.h"

#include <algorithm>

#include "engine/app.h"

namespace pebblix::engine {

void AudioSource::Awake() {
    id_ = App::Current().audio().CreateSource();
}

AudioSource::~AudioSource() {
    // The id is still 0 if Awake never ran, and Current() needs a running app.
    if (id_ && App::HasCurrent()) App::Current().audio().Stop(id_);
}

void AudioSource::SetClip(ClipId clip) {
    App::Current().audio().SetClip(id_, clip);
}
ClipId AudioSource::clip() const {
    return App::Current().audio().Clip(id_);
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    App::Current().audio().SetLoop(id_, loop);
}

void AudioSource::SetVolume(float v) {
    volume_ = std::clamp(v, 0.0f, 1.0f);
    App::Current().audio().SetVolume(id_, volume_);
}

void AudioSource::Play() {
    App::Current().audio().Play(id_);
}
void AudioSource::Stop() {
    App::Current().audio().Stop(id_);
}
bool AudioSource::isPlaying() const {
    return App::Current().audio().IsPlaying(id_);
}

}  // namespace pebblix::engine
