/*
 * Plays a list of music tracks while the reels spin, moving to the next track whenever one ends by
 * itself. stop() ends the music at once or after a residual time, and either pauses it for a later
 * resume or stops it for good, depending on the continuation mode. m_isStopping tells _onStop()
 * whether an ended track was meant to end; only when it is false does the playlist go on. A play()
 * during the residual time cancels the pending stop.
 */
#include "game/sound/ReelSpinMusic.h"

#include <map>

#include "engine/scheduler/Scheduler.h"

namespace {

constexpr const char* STOP_KEY = "reel_spin_music_stop";

// Only these exact spellings are found. Another one, such as "Random", leaves the current mode
// unchanged in setData().
const std::map<std::string, ReelSpinMusic::eContinuation> kContinuations = {
    {"CONTINUE", ReelSpinMusic::CONTINUE},
    {"continue", ReelSpinMusic::CONTINUE},
    {"RESTART", ReelSpinMusic::RESTART},
    {"restart", ReelSpinMusic::RESTART}};
const std::map<std::string, ReelSpinMusic::eSequence> kSequences = {
    {"IN_ORDER", ReelSpinMusic::IN_ORDER},
    {"in_order", ReelSpinMusic::IN_ORDER},
    {"RANDOM", ReelSpinMusic::RANDOM},
    {"random", ReelSpinMusic::RANDOM}};

}  // namespace

engine::RefPtr<ReelSpinMusic> ReelSpinMusic::create(ISoundDelegate* delegate,
                                                    eContinuation continuation, eSequence sequence,
                                                    int residualMs, engine::Scheduler& scheduler,
                                                    Resolver resolve, engine::IAudioEngine* audio) {
    return engine::RefPtr<ReelSpinMusic>::adopt(new ReelSpinMusic(
        delegate, continuation, sequence, residualMs, scheduler, std::move(resolve), audio));
}

ReelSpinMusic::ReelSpinMusic(ISoundDelegate* delegate, eContinuation continuation,
                             eSequence sequence, int residualMs, engine::Scheduler& scheduler,
                             Resolver resolve, engine::IAudioEngine* audio)
    : Sound("", delegate, audio),
      m_residual(residualMs),
      m_continuation(continuation),
      m_sequence(sequence),
      m_scheduler(scheduler),
      m_resolve(std::move(resolve)) {
    setChannel(engine::AudioChannel::Music);
}

ReelSpinMusic::~ReelSpinMusic() {
    // The scheduled callback holds a plain `this`, so it must not outlive the object.
    m_scheduler.unscheduleAllForTarget(this);
}

void ReelSpinMusic::setData(const SoundsBank::sSpinMusicData& data) {
    if (const auto found = kSequences.find(data.sequence); found != kSequences.end()) {
        m_sequence = found->second;
    }
    if (const auto found = kContinuations.find(data.continuation); found != kContinuations.end()) {
        m_continuation = found->second;
    }
    // -1 keeps the present residual time; 0 is a real value and makes stop() act at once.
    if (data.residual != -1) {
        m_residual = data.residual;
    }
    clear();
    addTracks(data.tracks);
}

bool ReelSpinMusic::addTrack(const std::string& name) {
    const std::string file = m_resolve ? m_resolve(name) : std::string();
    if (file.empty()) {
        return false;
    }
    // The size before the push is the new track's index, so this line must precede the next one.
    m_remaining.push_back(static_cast<int>(m_tracks.size()));
    m_tracks.push_back(file);
    return true;
}

void ReelSpinMusic::addTracks(const std::vector<std::string>& names) {
    bool any = false;
    for (const auto& name : names) {
        // addTrack() stands first so that it runs for every name; the other way round, the first
        // success would skip the rest.
        any = addTrack(name) || any;
    }
    // Also covers an empty list. The default goes through the resolver too, so the playlist can
    // still end up empty.
    if (!any) {
        addTrack(DEFAULT_TRACK);
    }
}

void ReelSpinMusic::clear() {
    // Stopping can call the delegate, which may release its reference while this method still
    // runs.
    engine::RefPtr<Sound> keepAlive(this);
    m_isStopping = true;  // the stop must not start the next track
    if (getState() != STOPPED) {
        Sound::stop(false);
    }
    cancelScheduledStop();
    m_isStopping = false;
    m_tracks.clear();
    m_remaining.clear();
    m_currentTrack = -1;
    setSource("");
}

// Draws from the indices not yet played in this round, so no track repeats until all have had a
// turn. With [0, 2] remaining, position 1 picks track 2 and leaves [0].
int ReelSpinMusic::selectNextTrack() {
    if (m_tracks.empty()) {
        return -1;
    }
    if (m_remaining.empty()) {
        for (int i = 0; i < static_cast<int>(m_tracks.size()); ++i) {
            m_remaining.push_back(i);
        }
    }
    std::size_t position = 0;
    if (m_sequence == RANDOM) {
        std::uniform_int_distribution<std::size_t> pick(0, m_remaining.size() - 1);
        position = pick(m_random);
    }
    m_currentTrack = m_remaining[position];
    m_remaining.erase(m_remaining.begin() + static_cast<long>(position));
    setSource(m_tracks[static_cast<std::size_t>(m_currentTrack)]);
    return m_currentTrack;
}

// Resumes a paused track in CONTINUE mode, where `loop` has no effect; otherwise picks a new one.
// An empty playlist gives INVALID_AUDIO_ID.
int ReelSpinMusic::playNextTrack(float volume, bool loop) {
    if (!getSource().empty() && m_continuation == CONTINUE && getState() == PAUSED) {
        setVolume(volume);
        resume(0);
        return getAudioId();
    }
    if (selectNextTrack() < 0) {
        return engine::INVALID_AUDIO_ID;
    }
    return Sound::play(volume, loop);
}

int ReelSpinMusic::play(float volume, bool loop) {
    cancelScheduledStop();
    m_isStopping = false;
    // Remembered for _onStop(), which starts the following track with the same settings.
    m_lastVolume = volume;
    m_lastLoop = loop;
    if (getState() == PLAYING) {
        return getAudioId();
    }
    return playNextTrack(volume, loop);
}

bool ReelSpinMusic::stop(bool /*flag*/) {
    if (getState() == STOPPED) {
        return false;
    }
    // Below 1 ms there is nothing to wait for. Otherwise 1500 ms becomes a delay of 1.5 seconds,
    // and further calls do not extend it.
    if (m_residual < 1) {
        m_isStopping = true;
        onPauseSelector(0.0f);
        return true;
    }
    if (!m_stopScheduled) {
        m_isStopping = true;
        m_stopScheduled = true;
        m_scheduler.scheduleOnce([this](float dt) { onPauseSelector(dt); }, this,
                                 static_cast<float>(m_residual) / 1000.0f, STOP_KEY);
    }
    return true;
}

// Carries out the stop, called directly or by the scheduler. A pause keeps the track and its place
// for playNextTrack(); since _onStop() isn't involved then, the delegate is told here.
void ReelSpinMusic::onPauseSelector(float /*dt*/) {
    engine::RefPtr<Sound> keepAlive(this);
    m_isStopping = true;
    if (m_continuation == RESTART) {
        Sound::stop(false);  // _onStop tells the delegate
    } else {
        pause(0);
    }
    cancelScheduledStop();
    m_isStopping = false;
    // The playback service drops the music from its list; the next spin plays it again.
    if (getDelegate() && getState() != STOPPED) {
        getDelegate()->onSoundFinished(this);
    }
}

void ReelSpinMusic::_onStop() {
    engine::RefPtr<Sound> keepAlive(this);
    // The base tells the delegate the sound finished; while the reels spin the playlist goes
    // on instead, so the delegate only hears of a real stop.
    ISoundDelegate* delegate = getDelegate();
    // Detached only for the base call, and restored before play() so that the next track can
    // report to it.
    setDelegate(nullptr);
    Sound::_onStop();
    setDelegate(delegate);
    setSource("");
    // When stopping, play() isn't called at all, as it would reset m_isStopping. An invalid id
    // means nothing could be started, so the delegate hears of the end.
    if (!m_isStopping && play(m_lastVolume, m_lastLoop) != engine::INVALID_AUDIO_ID) {
        return;
    }
    if (delegate) {
        delegate->onSoundFinished(this);
    }
}

void ReelSpinMusic::cancelScheduledStop() {
    if (m_stopScheduled) {
        m_scheduler.unschedule(STOP_KEY, this);
        m_stopScheduled = false;
    }
}
