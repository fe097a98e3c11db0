// The music: two calm tracks that loop without a seam. Each is rendered past its end (note and
// reverb tails) and the overhang is folded back onto its beginning.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <iterator>
#include <vector>

#include "tools/sounds/designs.h"

namespace sounds {

namespace {

// The music stays well under the effects.
constexpr float kMusicPeak = 0.25f;

struct Chord {
    int bass;                // root, low octave
    std::array<int, 4> pad;  // sustained voicing
    std::array<int, 6> arp;  // broken-chord notes in playing order
};

struct Note {
    double beat;    // from the start of the track
    double length;  // in beats
    int pitch;
};

std::uint32_t NextRandom(std::uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

bool InChord(int pitch, const Chord& chord) {
    for (int p : chord.pad)
        if ((pitch - p) % 12 == 0) return true;
    return false;
}

// A singable line over the chords: every bar starts on a chord tone near the previous note,
// moves by small steps of the pentatonic scale in between, and each four-bar phrase ends on a
// long chord tone.
std::vector<Note> Melody(const std::vector<Chord>& bars, int firstBar, int lastBar, int beatsPerBar,
                         const std::vector<std::vector<double>>& rhythms, const std::vector<int>& scale,
                         int low, int high, std::uint32_t seed) {
    std::vector<int> pitches;
    for (int octave = 0; octave < 10; ++octave)
        for (int degree : scale) {
            const int pitch = degree + 12 * octave;
            if (pitch >= low && pitch <= high) pitches.push_back(pitch);
        }
    std::sort(pitches.begin(), pitches.end());
    std::uint32_t state = seed;
    std::vector<Note> notes;
    std::size_t at = pitches.size() / 2;
    for (int bar = firstBar; bar <= lastBar; ++bar) {
        const Chord& chord = bars[bar];
        const bool phraseEnd = (bar - firstBar) % 4 == 3;
        const std::vector<double> rhythm = phraseEnd ? std::vector<double>{static_cast<double>(beatsPerBar)}
                                                     : rhythms[NextRandom(state) % rhythms.size()];
        double beat = 0.0;
        for (std::size_t i = 0; i < rhythm.size(); ++i) {
            if (i == 0) {
                // The chord tone of the scale nearest to the previous note.
                std::size_t best = at;
                int distance = 1000;
                for (std::size_t j = 0; j < pitches.size(); ++j) {
                    const int d = std::abs(static_cast<int>(j) - static_cast<int>(at));
                    if (InChord(pitches[j], chord) && d < distance) {
                        best = j;
                        distance = d;
                    }
                }
                at = best;
            } else {
                const int step = static_cast<int>(NextRandom(state) % 5) - 2;  // -2..2
                const int next = std::clamp(static_cast<int>(at) + (step == 0 ? 1 : step), 0,
                                            static_cast<int>(pitches.size()) - 1);
                at = static_cast<std::size_t>(next);
            }
            notes.push_back({bar * beatsPerBar + beat, rhythm[i], pitches[at]});
            beat += rhythm[i];
        }
    }
    return notes;
}

std::vector<Chord> Repeat(const Chord* cycle, std::size_t cycleLength, int bars) {
    std::vector<Chord> out;
    for (int bar = 0; bar < bars; ++bar) out.push_back(cycle[static_cast<std::size_t>(bar) % cycleLength]);
    return out;
}

// The chord's sustained voicing, spread across the stereo field.
void PlacePad(Stereo& out, const Chord& chord, double start, double length, double attack, double release,
              float gain, std::uint32_t seed) {
    for (std::size_t i = 0; i < chord.pad.size(); ++i)
        Place(out, Pad(MidiHz(chord.pad[i]), length, attack, release, seed + static_cast<std::uint32_t>(i)),
              start, gain, -0.45f + 0.3f * static_cast<float>(i));
}

// A track of `bars` bars over a repeated chord cycle.
class Arranger {
public:
    Arranger(double bpm, int beatsPerBar, std::vector<Chord> bars)
        : m_beat(60.0 / bpm),
          m_beatsPerBar(beatsPerBar),
          m_bars(std::move(bars)),
          m_frames(FramesOf(Seconds(static_cast<double>(m_bars.size()) * beatsPerBar))) {}

    const std::vector<Chord>& Bars() const { return m_bars; }
    // Calls `write` with each bar's chord, its start in seconds and whether it is the last bar.
    void EachBar(const std::function<void(const Chord&, double start, bool last)>& write) const {
        for (std::size_t b = 0; b < m_bars.size(); ++b)
            write(m_bars[b], static_cast<double>(b) * BarSeconds(), b + 1 == m_bars.size());
    }

    double Seconds(double beats) const { return beats * m_beat; }
    double BarSeconds() const { return Seconds(m_beatsPerBar); }
    Stereo& Out() { return m_out; }

    // Reverb, then the tails folded onto the start; the loop is exactly the bars written.
    Stereo Finish(double roomSize, float wet) {
        m_out.EnsureFrames(m_frames);
        Reverb(m_out, roomSize, 0.5, wet, 4.0);
        m_out.WrapTo(m_frames);
        m_out.NormalizePeak(kMusicPeak);
        return std::move(m_out);
    }

private:
    double m_beat;
    int m_beatsPerBar;
    std::vector<Chord> m_bars;
    std::size_t m_frames;
    Stereo m_out;
};

}  // namespace

Stereo MusicMorning() {
    // C major, 84 beats a minute, 24 bars of 4/4: Fmaj7, G6, Em7, Am7.
    const Chord cycle[] = {
        {41, {53, 57, 60, 64}, {65, 69, 72, 76, 72, 69}},
        {43, {55, 59, 62, 64}, {67, 71, 74, 76, 74, 71}},
        {40, {52, 55, 59, 62}, {64, 67, 71, 74, 71, 67}},
        {45, {55, 57, 60, 64}, {69, 72, 76, 79, 76, 72}},
    };
    Arranger track(84.0, 4, Repeat(cycle, std::size(cycle), 24));
    Stereo& out = track.Out();
    std::uint32_t seed = 100;
    track.EachBar([&](const Chord& chord, double start, bool last) {
        PlacePad(out, chord, start, track.BarSeconds() * (last ? 0.5 : 1.0), 0.6, 0.9, 0.1f, seed += 10);
        Place(out, Bass(MidiHz(chord.bass), track.Seconds(last ? 1.5 : 1.8)), start, 0.4f, 0.0f);
        if (!last)
            Place(out, Bass(MidiHz(chord.bass + 7), track.Seconds(1.8)), start + track.Seconds(2), 0.3f,
                  0.0f);
        // Eighth notes of the broken chord; the last bar thins out towards the loop.
        const int eighths = last ? 4 : 8;
        for (int e = 0; e < eighths; ++e)
            Place(out, Mallet(MidiHz(chord.arp[e % 6]), 0.28), start + track.Seconds(0.5 * e),
                  e % 2 ? 0.13f : 0.17f, e % 2 ? 0.35f : -0.35f);
    });
    const std::vector<std::vector<double>> rhythms = {{1.5, 0.5, 1, 1}, {1, 1, 2},        {0.5, 0.5, 1, 2},
                                                      {2, 1, 1},        {1, 0.5, 0.5, 2}, {3, 1}};
    const std::vector<int> pentatonic = {0, 2, 4, 7, 9};
    for (const Note& note : Melody(track.Bars(), 4, 19, 4, rhythms, pentatonic, 72, 86, 0x6d6f726eu))
        Place(out, ElectricPiano(MidiHz(note.pitch), track.Seconds(note.length) * 0.9, 0.5),
              track.Seconds(note.beat), 0.42f, 0.1f);
    return track.Finish(0.7, 0.28f);
}

Stereo MusicGarden() {
    // F major, 66 beats a minute, 24 bars of 3/4: F, Dm, Bb, C, F, Am, Bb, C.
    const Chord cycle[] = {
        {41, {53, 57, 60, 65}, {53, 60, 65, 69, 65, 60}},  // F
        {38, {50, 57, 62, 65}, {50, 57, 62, 65, 62, 57}},  // Dm
        {46, {50, 58, 62, 65}, {46, 53, 58, 62, 58, 53}},  // Bb
        {48, {52, 55, 60, 64}, {48, 55, 60, 64, 60, 55}},  // C
        {41, {53, 57, 60, 65}, {53, 60, 65, 69, 65, 60}},  // F
        {45, {52, 57, 60, 64}, {45, 52, 57, 60, 57, 52}},  // Am
        {46, {50, 58, 62, 65}, {46, 53, 58, 62, 58, 53}},  // Bb
        {48, {52, 55, 60, 64}, {48, 55, 60, 64, 60, 55}},  // C
    };
    Arranger track(66.0, 3, Repeat(cycle, std::size(cycle), 24));
    Stereo& out = track.Out();
    std::uint32_t seed = 7000;
    track.EachBar([&](const Chord& chord, double start, bool last) {
        PlacePad(out, chord, start, track.BarSeconds() * (last ? 0.5 : 1.0), 0.8, 1.0, 0.075f, seed += 10);
        const int eighths = last ? 3 : 6;
        for (int e = 0; e < eighths; ++e)
            Place(out, Pluck(MidiHz(chord.arp[e] + 12), 1.4, seed + static_cast<std::uint32_t>(e)),
                  start + track.Seconds(0.5 * e), e == 0 ? 0.32f : 0.22f,
                  e == 0 ? -0.1f : (e % 2 ? 0.3f : -0.3f));
        Place(out, Bass(MidiHz(chord.bass), track.Seconds(last ? 1.5 : 2.6)), start, 0.3f, 0.0f);
    });
    const std::vector<std::vector<double>> rhythms = {{2, 1}, {1, 1, 1}, {1.5, 0.5, 1}, {1, 2}, {3}};
    const std::vector<int> pentatonic = {5, 7, 9, 0, 2};  // F G A C D
    for (const Note& note : Melody(track.Bars(), 8, 19, 3, rhythms, pentatonic, 65, 81, 0x67617264u))
        Place(out, Flute(MidiHz(note.pitch), track.Seconds(note.length) * 0.92, 0x466cu + note.pitch),
              track.Seconds(note.beat), 0.3f, -0.1f);
    return track.Finish(0.75, 0.3f);
}

}  // namespace sounds
