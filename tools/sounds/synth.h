#pragma once
// Building blocks of the game's sounds: a stereo buffer, a few soft instruments rendered as mono
// voices, placement with panning, and a small reverb. Everything is deterministic: noise comes from
// a fixed linear congruential generator, so the same code always makes the same samples.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sounds {

constexpr int kRate = 44100;

using Voice = std::vector<float>;

struct Stereo {
    std::vector<float> left;
    std::vector<float> right;

    Stereo() = default;
    explicit Stereo(double seconds);
    std::size_t Frames() const { return left.size(); }
    double Seconds() const { return static_cast<double>(Frames()) / kRate; }
    void EnsureFrames(std::size_t frames);
    void Resize(std::size_t frames);
    float Peak() const;
    void Scale(float gain);
    void NormalizePeak(float peak);
    // Linear fades over the first or last `seconds`.
    void FadeIn(double seconds);
    void FadeOut(double seconds);
    // Cuts the silence after the last sample louder than `threshold`, keeping `keep` seconds.
    void TrimTail(float threshold, double keep);
    // Folds everything past `frames` back onto the start, so that the end flows into the beginning
    // when the buffer loops.
    void WrapTo(std::size_t frames);
    std::vector<float> Interleaved() const;
};

// Deterministic white noise in -1..1 (x = x * 1664525 + 1013904223).
class Noise {
public:
    explicit Noise(std::uint32_t seed) : m_state(seed) {}
    float Next();

private:
    std::uint32_t m_state;
};

double MidiHz(double note);
std::size_t FramesOf(double seconds);

// Adds a mono voice at `at` seconds with `gain` and `pan` (-1 left .. 1 right, equal power).
void Place(Stereo& out, const Voice& voice, double at, float gain, float pan);

// Instruments; each voice peaks near 1 and starts and ends at silence.
// A struck glass chime: a sine with a decaying frequency-modulated shimmer.
Voice Bell(double hz, double decay, double brightness);
// A soft wooden bar: a few marimba partials; a short decay makes a click.
Voice Mallet(double hz, double decay);
// A mellow electric piano: gentle FM with a short tine at the attack.
Voice ElectricPiano(double hz, double seconds, double velocity);
// A plucked string (Karplus-Strong).
Voice Pluck(double hz, double seconds, std::uint32_t seed);
// A warm sustained chord voice: detuned band-limited saws with a slow attack and release.
Voice Pad(double hz, double seconds, double attack, double release, std::uint32_t seed);
// A soft brass-like tone whose brightness swells at the attack.
Voice SoftBrass(double hz, double seconds);
// A breathy flute-like lead with a light vibrato.
Voice Flute(double hz, double seconds, std::uint32_t seed);
// A round bass note.
Voice Bass(double hz, double seconds);
// A mellow tone of the first few harmonics (for the error tone).
Voice WarmTone(double hz, double seconds, double decay);
// Noise through a low-pass filter whose cutoff sweeps from `fromHz` to `toHz`, swelling then fading.
Voice Whoosh(double seconds, double fromHz, double toHz, std::uint32_t seed);

// One-pole low-pass filter in place.
void LowPass(Voice& voice, double cutoffHz);

// A small stereo room (Freeverb's combs and all-passes) mixed in at `wet`. The buffer grows by
// `tailSeconds` so that the reverb can ring out.
void Reverb(Stereo& buffer, double roomSize, double damping, float wet, double tailSeconds);

}  // namespace sounds
