#pragma once

#include <string>
#include <vector>

namespace contentgen {

constexpr int SAMPLE_RATE = 44100;

// One generated sound: its name (the game's sound name, without extension), mono samples in
// -1..1, whether it is music and whether it loops seamlessly.
struct SynthSound {
    std::string name;
    bool music = false;
    bool loop = false;  // seamless: the end runs into the start
    std::vector<float> samples;
    double seconds() const { return static_cast<double>(samples.size()) / SAMPLE_RATE; }
};

// Every effect and music loop the game names, synthesised from simple voices (tones with
// envelopes, pitch sweeps, noise bursts). Deterministic: the same samples on every build.
std::vector<SynthSound> synthesiseSounds();

// A level's own sound, made from its name: music is a seamless loop of four bars, an effect
// a short figure (a thud for "stop" names, a whoosh for "press"/"auto", a fanfare for "won").
SynthSound synthesiseNamedSound(const std::string& name, bool music);

// 16-bit PCM mono RIFF/WAVE bytes.
std::string encodeWav(const std::vector<float>& samples, int sampleRate = SAMPLE_RATE);

}  // namespace contentgen
