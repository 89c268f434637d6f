#include "game/sound/Sound.h"

#include <algorithm>
#include <utility>

engine::RefPtr<Sound> Sound::create(const std::string& source, ISoundDelegate* delegate,
                                    engine::IAudioEngine* audio) {
    return engine::RefPtr<Sound>::adopt(new Sound(source, delegate, audio));
}

Sound::Sound(std::string source, ISoundDelegate* delegate, engine::IAudioEngine* audio)
    : m_source(std::move(source)), m_delegate(delegate), m_audio(audio) {}

Sound::~Sound() {
    // The finish action holds a reference, so a sound is only destroyed once the engine has
    // forgotten its instance; nothing to undo here.
}

engine::IAudioEngine& Sound::audio() const {
    return m_audio ? *m_audio : engine::AudioEngine::getInstance();
}

int Sound::play(float volume, bool loop) {
    engine::RefPtr<Sound> keepAlive(this);  // stopping an old instance drops its action's hold
    engine::IAudioEngine& player = audio();
    int id = player.play(m_source, m_channel, loop, volume);
    if (id == engine::INVALID_AUDIO_ID) {
        return engine::INVALID_AUDIO_ID;
    }
    // Playing again while already playing replaces the old instance, which would otherwise
    // play on unheard by anyone.
    if (m_audioId != engine::INVALID_AUDIO_ID && m_audioId != id) {
        player.stop(m_audioId);
    }
    m_audioId = id;
    m_volume = volume;
    m_loop = loop;
    // The action keeps the sound alive for as long as the engine may call it.
    engine::RefPtr<Sound> self(this);
    player.setFinishCallback(id, [self](engine::AudioId finishedId, const std::string&) {
        self->onFinished(finishedId);
    });
    _onStart();
    return id;
}

void Sound::onFinished(int audioId) {
    if (audioId != m_audioId) {
        return;  // an instance this sound has already replaced
    }
    m_audioId = engine::INVALID_AUDIO_ID;
    if (m_loop) {
        play(m_volume, m_loop);
        return;
    }
    if (m_uncacheWhenFinished) {
        audio().uncache(m_source);
    }
    _onStop();
}

bool Sound::stop(bool uncache) {
    if (m_state == STOPPED || m_audioId == engine::INVALID_AUDIO_ID) {
        return false;
    }
    engine::RefPtr<Sound> keepAlive(this);  // the engine drops the finish action's hold
    m_pauseLevel = 0;
    engine::IAudioEngine& player = audio();
    player.stop(std::exchange(m_audioId, engine::INVALID_AUDIO_ID));
    if (uncache) {
        player.uncache(m_source);
    }
    _onStop();
    return true;
}

bool Sound::pause(int level) {
    if (m_state == STOPPED || m_audioId == engine::INVALID_AUDIO_ID) {
        return false;
    }
    engine::IAudioEngine& player = audio();
    player.pause(m_audioId);
    if (player.getState(m_audioId) == engine::AudioState::Paused && m_state != PAUSED) {
        _onPause();
    }
    m_pauseLevel = std::max(level, m_pauseLevel);
    return true;
}

bool Sound::resume(int level) {
    if (m_state == STOPPED || m_audioId == engine::INVALID_AUDIO_ID || level < m_pauseLevel) {
        return false;
    }
    engine::IAudioEngine& player = audio();
    player.resume(m_audioId);
    m_pauseLevel = 0;
    if (player.getState(m_audioId) == engine::AudioState::Playing && m_state != PLAYING) {
        _onResume();
    }
    return true;
}

void Sound::setVolume(float volume) {
    m_volume = volume;
    if (m_audioId != engine::INVALID_AUDIO_ID) {
        audio().setVolume(m_audioId, volume);
    }
}

void Sound::_onStart() {
    m_state = PLAYING;
    if (m_onStartCallback) {
        m_onStartCallback(this, m_state);
    }
    if (m_delegate) {
        m_delegate->onSoundStarted(this);
    }
}

void Sound::_onStop() {
    m_state = STOPPED;
    m_pauseLevel = 0;
    // The callbacks may drop the last other reference to this sound.
    engine::RefPtr<Sound> keepAlive(this);
    if (m_onStopCallback) {
        m_onStopCallback(this, m_state);
    }
    if (m_delegate) {
        m_delegate->onSoundFinished(this);
    }
}

void Sound::_onPause() {
    m_state = PAUSED;
    if (m_onPauseCallback) {
        m_onPauseCallback(this, m_state);
    }
    if (m_delegate) {
        m_delegate->onSoundPaused(this);
    }
}

void Sound::_onResume() {
    m_state = PLAYING;
    if (m_onResumeCallback) {
        m_onResumeCallback(this, m_state);
    }
    if (m_delegate) {
        m_delegate->onSoundResumed(this);
    }
}
