#pragma once

class Sound;

// Receiver of a sound's life: started, finished (ended by itself or stopped), paused, resumed.
class ISoundDelegate {
public:
    virtual ~ISoundDelegate() = default;
    virtual void onSoundStarted(Sound* /*sound*/) {}
    virtual void onSoundFinished(Sound* /*sound*/) {}
    virtual void onSoundPaused(Sound* /*sound*/) {}
    virtual void onSoundResumed(Sound* /*sound*/) {}
};
