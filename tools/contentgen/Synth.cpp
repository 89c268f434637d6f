/*
 * Synthesises the program's sounds from lists of notes and encodes samples as WAV bytes. Each
 * sound begins as Note entries, written by hand or made by arpeggio and musicLoop; render then
 * mixes them into one buffer and lowers the level if it peaks too high. synthesiseSounds returns
 * the fixed set, while synthesiseNamedSound derives a sound from a hash of its name, so the same
 * name gives the same result. No clock or varying seed enters, and encodeWav takes finished
 * samples separately.
 */
#include "tools/contentgen/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace contentgen {

namespace {

constexpr double PI = 3.14159265358979323846;

enum class Wave { Sine, Square, Triangle, Saw, Noise };

// One tone or noise burst, filled by position, so the field order matters to every list below.
// length, attack, release and both frequencies must be above 0, because render divides by them or
// takes their ratio.
struct Note {
    double start;    // seconds
    double length;   // seconds
    double freq;     // Hz at the start
    double freqEnd;  // Hz at the end (a sweep when it differs)
    Wave wave = Wave::Sine;
    double gain = 0.5;
    double attack = 0.005;
    double release = 0.05;  // exponential tail within the length
};

// Reproducible white noise (a 32-bit LCG), so builds are byte-identical.
struct Noise {
    uint32_t state = 0x1234567u;
    double next() {
        // Unsigned arithmetic wraps at 2^32, the generator's modulus. The next line drops the low
        // 8 bits, the least random ones in such a generator, and maps the remaining 24 from
        // 0..16777215 to -1 up to just under 1.
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 8388608.0 - 1.0;
    }
};

double midi(int note) {
    // Equal temperament, twelve steps to the octave: 69 gives 440 Hz, 81 gives 880 and 57 gives
    // 220.
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

double oscillate(Wave wave, double phase, Noise& noise) {
    double x = phase - std::floor(phase);
    switch (wave) {
        case Wave::Sine:
            return std::sin(2 * PI * x);
        case Wave::Square:  // softened: the first three odd harmonics
            return (std::sin(2 * PI * x) + std::sin(6 * PI * x) / 3 + std::sin(10 * PI * x) / 5) *
                   0.8;
        case Wave::Triangle:
            return 4 * std::abs(x - 0.5) - 1;
        case Wave::Saw:
            return (std::sin(2 * PI * x) - std::sin(4 * PI * x) / 2 + std::sin(6 * PI * x) / 3) *
                   0.6;
        case Wave::Noise:
            // Ignores the phase, so a noise note's frequencies do not shape its sound; each call
            // moves the generator on by one step.
            return noise.next();
    }
    return 0;
}

// Mixes notes into a buffer of `seconds`; with `wrap`, sound past the end continues at the
// start, which makes a loop seamless.
std::vector<float> render(const std::vector<Note>& notes, double seconds, bool wrap = false) {
    const std::size_t total = static_cast<std::size_t>(std::lround(seconds * SAMPLE_RATE));
    std::vector<double> mixBuffer(total, 0.0);
    Noise noise;
    for (const Note& note : notes) {
        const std::size_t first = static_cast<std::size_t>(note.start * SAMPLE_RATE);
        const std::size_t count = static_cast<std::size_t>(note.length * SAMPLE_RATE);
        double phase = 0;
        for (std::size_t i = 0; i < count; ++i) {
            double t = static_cast<double>(i) / SAMPLE_RATE;
            double progress = t / note.length;
            // The sweep is geometric, so pitch moves evenly to the ear: 400 to 1200 Hz passes 693
            // at half time, not 800.
            double freq = note.freq * std::pow(note.freqEnd / note.freq, progress);
            // Summing small steps keeps the wave continuous while the frequency changes;
            // multiplying time by the current frequency would distort the sweep.
            phase += freq / SAMPLE_RATE;
            // Linear fade in. At t = 0 the gain is 0, which avoids a click when a waveform starts
            // away from 0, as the triangle does.
            double envelope = std::min(1.0, t / note.attack);
            double left = note.length - t;
            if (left < note.release) {
                // Fades linearly to 0 over the last release seconds, on top of the decay below
                // that brings a note down to about 8% by its end.
                envelope *= left / note.release;
            }
            envelope *= std::exp(-2.5 * progress);
            std::size_t at = first + i;
            // One-shot sounds are cut at the buffer's end; looping ones fold back by the
            // remainder, however many times a note is longer than the loop.
            if (at >= total) {
                if (!wrap) {
                    break;
                }
                at %= total;
            }
            mixBuffer[at] += note.gain * envelope * oscillate(note.wave, phase, noise);
        }
    }
    double peak = 0;
    for (double v : mixBuffer) {
        peak = std::max(peak, std::abs(v));
    }
    // Only ever lowers the level: a peak of 1.8 is scaled by 0.5, while a quiet mix keeps its own
    // loudness.
    const double scale = peak > 0.9 ? 0.9 / peak : 1.0;
    std::vector<float> samples(total);
    for (std::size_t i = 0; i < total; ++i) {
        samples[i] = static_cast<float>(mixBuffer[i] * scale);
    }
    return samples;
}

std::vector<Note> arpeggio(double start, double step, const std::vector<int>& notes, Wave wave,
                           double gain, double length) {
    std::vector<Note> result;
    // Notes may overlap: with a step of 0.08 and a length of 0.3, four notes start at 0, 0.08,
    // 0.16 and 0.24 and the last ends at 0.54, so the buffer must allow for that tail.
    for (std::size_t i = 0; i < notes.size(); ++i) {
        double f = midi(notes[i]);
        result.push_back({start + step * static_cast<double>(i), length, f, f, wave, gain});
    }
    return result;
}

void append(std::vector<Note>& to, const std::vector<Note>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// A cheerful loop: chords I-vi-IV-V, a bass on each beat, an arpeggio on eighths, hi-hats.
std::vector<float> musicLoop(double bpm, int bars, int root, Wave lead, double brightness) {
    // At 120 bpm a beat lasts 0.5 s and a bar 2 s, so 8 bars make 16 s. Chords are semitone
    // offsets from root and repeat every 4 bars, so bars should be a multiple of 4 for the loop to
    // end on the fourth chord.
    const double beat = 60.0 / bpm;
    const double barLength = beat * 4;
    const int progression[4][3] = {{0, 4, 7}, {9, 12, 16}, {5, 9, 12}, {7, 11, 14}};
    std::vector<Note> notes;
    for (int bar = 0; bar < bars; ++bar) {
        const auto& chord = progression[bar % 4];
        const double t0 = bar * barLength;
        for (int b = 0; b < 4; ++b) {
            // Two octaves below root, alternating the chord's first note with the fifth above it:
            // root 60 gives 36, 43, 36, 43 in the first bar.
            double f = midi(root - 24 + chord[0] + (b % 2 ? 7 : 0));
            notes.push_back({t0 + b * beat, beat * 0.9, f, f, Wave::Triangle, 0.45, 0.005, 0.08});
            notes.push_back({t0 + b * beat + beat / 2, 0.05, 8000, 8000, Wave::Noise,
                             0.08 * brightness, 0.001, 0.03});
        }
        std::vector<int> pattern;
        // Cycles through the three chord notes and lifts the second half by an octave. Root 60 in
        // the first bar gives 60, 64, 67, 60, 76, 79, 72, 76.
        for (int i = 0; i < 8; ++i) {
            pattern.push_back(root + chord[i % 3] + (i >= 4 ? 12 : 0));
        }
        append(notes, arpeggio(t0, beat / 2, pattern, lead, 0.18, beat * 0.45));
        for (int c : chord) {  // soft pad under the arpeggio
            double f = midi(root - 12 + c);
            notes.push_back({t0, barLength, f, f, Wave::Sine, 0.08, 0.08, 0.3});
        }
    }
    return render(notes, barLength * bars, true);
}

}  // namespace

std::vector<SynthSound> synthesiseSounds() {
    std::vector<SynthSound> sounds;
    auto effect = [&](const std::string& name, double seconds, const std::vector<Note>& notes) {
        // The two flags are false for one-shot effects; Counter_Start sets the second and the
        // music loops set both. Notes running past seconds are cut.
        sounds.push_back({name, false, false, render(notes, seconds)});
    };
    effect("btn-click", 0.08,
           {{0, 0.06, 1800, 900, Wave::Sine, 0.6, 0.001, 0.03},
            {0, 0.015, 6000, 6000, Wave::Noise, 0.25, 0.001, 0.01}});
    effect("fx-popup", 0.35,
           {{0, 0.3, 400, 1200, Wave::Sine, 0.5, 0.005, 0.1},
            {0.05, 0.28, 800, 2000, Wave::Triangle, 0.2, 0.005, 0.1}});
    effect("fx-spin", 0.45,
           {{0, 0.4, 300, 900, Wave::Saw, 0.35, 0.01, 0.1},
            {0, 0.4, 2000, 2000, Wave::Noise, 0.05, 0.01, 0.2}});
    effect("fx-spin-auto", 0.55,
           {{0, 0.25, 300, 900, Wave::Saw, 0.35, 0.01, 0.05},
            {0.25, 0.25, 450, 1350, Wave::Saw, 0.35, 0.01, 0.1}});
    effect("reel-stop", 0.18,
           {{0, 0.15, 180, 90, Wave::Sine, 0.8, 0.001, 0.08},
            {0, 0.03, 3000, 3000, Wave::Noise, 0.3, 0.001, 0.02}});
    {
        std::vector<Note> n = arpeggio(0, 0.08, {79, 83, 86, 91}, Wave::Triangle, 0.35, 0.3);
        effect("scatter1", 0.65, n);
    }
    {
        std::vector<Note> n = arpeggio(0, 0.09, {72, 76, 79, 84, 88}, Wave::Square, 0.25, 0.4);
        append(n, {{0.45, 0.55, midi(84), midi(84), Wave::Sine, 0.3, 0.01, 0.3}});
        effect("fx-win2", 1.0, n);
    }
    effect("fx-expanding-wild", 1.2,
           {{0, 1.1, 200, 1600, Wave::Saw, 0.3, 0.02, 0.3},
            {0.1, 1.0, 400, 3200, Wave::Sine, 0.2, 0.02, 0.3},
            {0.9, 0.3, midi(96), midi(96), Wave::Sine, 0.3, 0.005, 0.2}});
    effect("fx-expanding-single", 0.6, {{0, 0.55, 300, 1500, Wave::Triangle, 0.4, 0.01, 0.2}});
    {
        std::vector<Note> n;
        for (int i = 0; i < 16; ++i) {  // a heartbeat that speeds up and climbs
            // The power curve shortens the gaps: beats start at 0, then 0.16, and the last two are
            // only 0.08 apart, at about 1.87 and 1.95. The last ends near 2.05, inside the 2.1 s
            // buffer.
            double t = 2.0 * (1 - std::pow(1 - i / 16.0, 1.3));
            double f = midi(55 + i);
            n.push_back({t, 0.1, f, f, Wave::Square, 0.3, 0.003, 0.05});
        }
        effect("fx-tension-sequence-start", 2.1, n);
    }
    effect("fx-tension-sequence-finish", 0.8,
           {{0, 0.7, midi(79), midi(79), Wave::Triangle, 0.4, 0.005, 0.3},
            {0, 0.7, midi(86), midi(86), Wave::Sine, 0.3, 0.005, 0.3}});
    {
        std::vector<Note> n =
            arpeggio(0, 0.12, {60, 64, 67, 72, 67, 72, 76, 79}, Wave::Square, 0.25, 0.35);
        append(n, {{1.0, 1.0, midi(84), midi(84), Wave::Triangle, 0.35, 0.01, 0.5},
                   {1.0, 1.0, midi(76), midi(76), Wave::Sine, 0.25, 0.01, 0.5}});
        effect("fx-congratulation", 2.0, n);
    }
    effect("fx-increase-bet", 0.2,
           {{0, 0.18, midi(76), midi(83), Wave::Triangle, 0.45, 0.003, 0.08}});
    effect("fx-decrease-bet", 0.2,
           {{0, 0.18, midi(83), midi(76), Wave::Triangle, 0.45, 0.003, 0.08}});
    effect("fx-ruby-tile-collect", 0.5,
           {{0, 0.45, midi(88), midi(88), Wave::Sine, 0.4, 0.002, 0.3},
            {0.06, 0.4, midi(95), midi(95), Wave::Sine, 0.3, 0.002, 0.3}});
    effect("fx-bee", 0.05, {{0, 0.045, 2400, 2600, Wave::Triangle, 0.35, 0.002, 0.02}});
    effect("fx-coin-add", 0.4,
           {{0, 0.12, midi(88), midi(88), Wave::Square, 0.3, 0.002, 0.05},
            {0.08, 0.3, midi(93), midi(93), Wave::Square, 0.3, 0.002, 0.2}});
    effect("fx-star-update", 0.15, {{0, 0.13, midi(91), midi(98), Wave::Sine, 0.4, 0.002, 0.06}});
    // Celebrations and bonus games.
    auto fanfare = [](int root, double step, Wave wave) {
        // A four-note climb, then its chord an octave higher held for 1 s from step * 4. Root 67
        // at a step of 0.1 climbs 67, 71, 74, 79 and holds 79, 83, 86, 91 until 1.4.
        std::vector<Note> n =
            arpeggio(0, step, {root, root + 4, root + 7, root + 12}, wave, 0.3, 0.5);
        for (int interval : {0, 4, 7, 12}) {
            double f = midi(root + 12 + interval);
            n.push_back({step * 4, 1.0, f, f, Wave::Triangle, 0.18, 0.01, 0.5});
        }
        return n;
    };
    effect("Big_Win_Start_Sound", 1.6, fanfare(67, 0.1, Wave::Square));
    effect("Mega_Win_Start_Sound", 1.7, fanfare(69, 0.09, Wave::Saw));
    effect("Tovalune_Win_Start_Sound", 1.8, fanfare(72, 0.08, Wave::Saw));
    effect("Tovalune_Win_SingleFirework_Sound", 1.0,
           {{0, 0.5, 300, 2400, Wave::Noise, 0.15, 0.05, 0.1},
            {0.5, 0.45, 4000, 4000, Wave::Noise, 0.5, 0.001, 0.4},
            {0.5, 0.4, 120, 60, Wave::Sine, 0.6, 0.001, 0.3}});
    effect("Big_win_Mega_Win_Finish_Sound", 1.0,
           arpeggio(0, 0.07, {96, 91, 88, 84, 79, 76}, Wave::Sine, 0.3, 0.5));
    effect("5_of_a_Kind_Sound", 1.3,
           arpeggio(0, 0.13, {72, 74, 76, 79, 84}, Wave::Square, 0.3, 0.6));
    effect("All_Wins_Disapear_Sound", 0.5, {{0, 0.45, 1400, 300, Wave::Triangle, 0.4, 0.005, 0.2}});
    effect("HiddenSelection_Appearance_Sound_ Mono", 0.8,
           arpeggio(0, 0.05, {84, 88, 91, 96, 100, 103}, Wave::Sine, 0.25, 0.5));
    effect("HiddenSelection_ChestsTransformToBW_Sound_Mono", 0.7,
           {{0, 0.65, 900, 200, Wave::Saw, 0.3, 0.01, 0.3}});
    effect("HiddenSelection_OpenChest_Sound_Mono", 0.7,
           {{0, 0.2, 150, 110, Wave::Saw, 0.3, 0.01, 0.1},
            {0.2, 0.45, midi(91), midi(91), Wave::Sine, 0.3, 0.002, 0.3},
            {0.26, 0.4, midi(96), midi(96), Wave::Sine, 0.25, 0.002, 0.3}});
    effect("HiddenSelection_Disappear_Sound_Mono", 0.5,
           {{0, 0.45, 3000, 3000, Wave::Noise, 0.35, 0.002, 0.4},
            {0, 0.3, 500, 150, Wave::Sine, 0.3, 0.002, 0.2}});
    effect("HigherWin_Sound", 0.8, arpeggio(0, 0.08, {72, 79, 84, 91}, Wave::Triangle, 0.35, 0.4));
    effect("IconFlip_Sound", 0.2, {{0, 0.18, 1800, 500, Wave::Noise, 0.3, 0.01, 0.1}});
    effect("NumbersWin_Sound", 0.7,
           {{0, 0.3, midi(88), midi(88), Wave::Sine, 0.4, 0.002, 0.2},
            {0.15, 0.5, midi(93), midi(93), Wave::Sine, 0.4, 0.002, 0.3}});
    effect("PickAnObject_Win_Sound", 1.0,
           arpeggio(0, 0.1, {76, 79, 84, 88, 91}, Wave::Square, 0.25, 0.5));
    effect("Counter_Finish", 0.8,
           {{0, 0.75, midi(84), midi(84), Wave::Triangle, 0.35, 0.002, 0.4},
            {0, 0.75, midi(91), midi(91), Wave::Sine, 0.25, 0.002, 0.4}});
    effect("wheel-click", 0.04, {{0, 0.03, 2500, 1200, Wave::Square, 0.4, 0.001, 0.015}});
    {
        // Played looping while a prize counts up: ticks spaced evenly across the loop.
        std::vector<Note> ticks;
        // Eight ticks 0.0625 s apart fill exactly 0.5 s, so the gap across the loop's seam equals
        // the others.
        for (int i = 0; i < 8; ++i) {
            ticks.push_back({i * 0.0625, 0.03, 2200, 2000, Wave::Triangle, 0.35, 0.001, 0.015});
        }
        sounds.push_back({"Counter_Start", false, true, render(ticks, 0.5, true)});
    }
    sounds.push_back({"reelspin2", true, true, musicLoop(128, 4, 67, Wave::Square, 1.0)});
    sounds.push_back({"homescreen-music", true, true, musicLoop(100, 8, 60, Wave::Triangle, 0.6)});
    sounds.push_back({"magi_bg_sound", true, true, musicLoop(110, 8, 62, Wave::Sine, 0.5)});
    sounds.push_back(
        {"Bonus_Game_Pick_An_Object_Bg", true, true, musicLoop(120, 8, 65, Wave::Triangle, 0.8)});
    return sounds;
}

namespace {
// FNV-1a: a stable number from a name, so a level's sounds differ but never change per build.
uint32_t nameHash(const std::string& name) {
    uint32_t h = 2166136261u;
    // Reading bytes as unsigned keeps non-ASCII names hashing alike whether or not plain char is
    // signed.
    for (unsigned char c : name) {
        h = (h ^ c) * 16777619u;
    }
    return h;
}

bool mentions(const std::string& name, const char* word) {
    return name.find(word) != std::string::npos;
}
}  // namespace

SynthSound synthesiseNamedSound(const std::string& name, bool music) {
    // Different bits of the hash choose the wave, the root (55 to 66) and the tempo or pitch, so
    // two names can share one trait and differ in the rest. Changing any shift or modulus changes
    // the generated sounds.
    const uint32_t h = nameHash(name);
    const Wave waves[] = {Wave::Square, Wave::Triangle, Wave::Sine, Wave::Saw};
    const Wave lead = waves[h % 4];
    const int root = 55 + static_cast<int>((h >> 4) % 12);
    if (music) {
        const double bpm = 100 + static_cast<double>((h >> 8) % 40);
        return {name, true, true, musicLoop(bpm, 4, root, lead, 0.6 + ((h >> 12) % 5) * 0.1)};
    }
    // The tests run in order and are case-sensitive: a name holding both "stop" and "auto" gets
    // the thud.
    if (mentions(name, "stop")) {  // a thud with a click, pitched by the name
        const double f = 120 + static_cast<double>((h >> 8) % 80);
        return {name, false, false,
                render({{0, 0.15, f, f / 2, Wave::Sine, 0.8, 0.001, 0.08},
                        {0, 0.03, 3000, 3000, Wave::Noise, 0.3, 0.001, 0.02},
                        {0.02, 0.12, midi(root + 24), midi(root + 24), lead, 0.15, 0.002, 0.06}},
                       0.2)};
    }
    if (mentions(name, "press") || mentions(name, "auto")) {  // a rising whoosh
        const double f = 250 + static_cast<double>((h >> 8) % 150);
        return {name, false, false,
                render({{0, 0.35, f, f * 3, lead, 0.35, 0.01, 0.1},
                        {0, 0.35, 2500, 2500, Wave::Noise, 0.05, 0.01, 0.2}},
                       0.4)};
    }
    // Anything else: a short figure climbing from the name's key, longer for fanfares.
    const bool fanfare = mentions(name, "won") || mentions(name, "fanfare");
    const int steps[] = {0, 4, 7, 12, 16, 19};
    std::vector<int> figure;
    // At most 6, the size of steps, which the loop indexes without a check.
    const int count = fanfare ? 6 : 3 + static_cast<int>((h >> 16) % 3);
    for (int i = 0; i < count; ++i) {
        figure.push_back(root + 12 + steps[i]);
    }
    const double step = fanfare ? 0.12 : 0.07;
    std::vector<Note> notes = arpeggio(0, step, figure, lead, 0.3, 0.3);
    // The closing note repeats the figure's top pitch one step after it. A fanfare has 6 * 0.12 =
    // 0.72, plus 0.9 of note, within a buffer of 1.72.
    const double end = step * count;
    const double f = midi(figure.back());
    notes.push_back({end, fanfare ? 0.9 : 0.35, f, f, Wave::Sine, 0.3, 0.01, 0.25});
    return {name, false, false, render(notes, end + (fanfare ? 1.0 : 0.45))};
}

std::string encodeWav(const std::vector<float>& samples, int sampleRate) {
    auto put32 = [](std::string& out, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
        }
    };
    auto put16 = [](std::string& out, uint16_t v) {
        out.push_back(static_cast<char>(v & 0xff));
        out.push_back(static_cast<char>(v >> 8));
    };
    // Two bytes per mono sample. The total has to fit the format's 32-bit size fields; no samples
    // gives a bare 44-byte header.
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // The size field leaves out the 8 bytes up to its own end: 44 - 8 = 36.
    put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, static_cast<uint32_t>(sampleRate));
    put32(out, static_cast<uint32_t>(sampleRate * 2));
    put16(out, 2);
    put16(out, 16);
    out += "data";
    put32(out, dataBytes);
    for (float s : samples) {
        double clamped = std::clamp(static_cast<double>(s), -1.0, 1.0);
        // Scaling by 32767 keeps both ends in range: 1 gives 32767 and -1 gives -32767. Going
        // through int16_t first, then uint16_t, keeps the two's complement bits for put16.
        put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(clamped * 32767))));
    }
    return out;
}

}  // namespace contentgen
