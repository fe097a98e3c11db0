/*
 * Computes instrument voices from formulas and mixes them into stereo sounds. Each instrument
 * function returns a mono voice scaled to a peak of 1, so the gain given to Place alone sets how
 * loud it is. Place adds voices to a Stereo, which grows as needed; Reverb then works on the whole
 * mix and lengthens it by a tail. Folding, trimming and peak scaling come after that, since the
 * reverb changes both length and level. Noise comes from seeded generators, so the same arguments
 * give the same samples.
 */
#include "tools/sounds/synth.h"

#include <algorithm>
#include <cmath>

namespace sounds {

namespace {

constexpr double kTwoPi = 6.283185307179586;

double TimeOf(std::size_t frame) {
    return static_cast<double>(frame) / kRate;
}

// Attack from silence and a short release at the end, so that no voice clicks.
float Edges(double t, double length, double attack, double release) {
    // Where the two ramps overlap in a short voice, the smaller gain counts, not their product.
    float gain = 1.0f;
    if (t < attack) gain = static_cast<float>(t / attack);
    if (t > length - release)
        gain = std::min(gain, static_cast<float>(std::max(0.0, (length - t) / release)));
    return gain;
}

// 1 while the note holds, then a linear fall to 0 over `release` seconds.
double ReleaseGain(double t, double held, double release) {
    // With held 1.0 and release 0.2, the gain at 1.1 s is 0.5. A voice must last held plus release
    // seconds for the fall to reach 0.
    return t > held ? std::max(0.0, 1.0 - (t - held) / release) : 1.0;
}

// A silent voice stays as it is, which avoids a division by zero.
void NormalizeVoice(Voice& voice) {
    float peak = 0.0f;
    for (float v : voice) peak = std::max(peak, std::fabs(v));
    if (peak > 0.0f)
        for (float& v : voice) v /= peak;
}

}  // namespace

Stereo::Stereo(double seconds) : left(FramesOf(seconds)), right(FramesOf(seconds)) {}

// Grows only; a sound that is already longer keeps its end.
void Stereo::EnsureFrames(std::size_t frames) {
    if (frames > Frames()) Resize(frames);
}

// Both channels change together, because the loops index them with one frame count. New frames are
// silent, and shortening drops the end.
void Stereo::Resize(std::size_t frames) {
    left.resize(frames, 0.0f);
    right.resize(frames, 0.0f);
}

float Stereo::Peak() const {
    float peak = 0.0f;
    for (std::size_t i = 0; i < Frames(); ++i)
        peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
    return peak;
}

void Stereo::Scale(float gain) {
    for (float& v : left) v *= gain;
    for (float& v : right) v *= gain;
}

// Silence has no peak to scale from and is left alone.
void Stereo::NormalizePeak(float peak) {
    const float current = Peak();
    if (current > 0.0f) Scale(peak / current);
}

// A fade longer than the sound is cut to its length. The first frame becomes 0, and full level is
// reached on the frame after the fade.
void Stereo::FadeIn(double seconds) {
    const std::size_t frames = std::min(FramesOf(seconds), Frames());
    for (std::size_t i = 0; i < frames; ++i) {
        const float gain = static_cast<float>(i) / static_cast<float>(frames);
        left[i] *= gain;
        right[i] *= gain;
    }
}

void Stereo::FadeOut(double seconds) {
    const std::size_t frames = std::min(FramesOf(seconds), Frames());
    // Counts back from the end: a fade of 4 frames gives the last four the gains 0.75, 0.5, 0.25
    // and 0.
    for (std::size_t i = 0; i < frames; ++i) {
        const float gain = static_cast<float>(i) / static_cast<float>(frames);
        left[Frames() - 1 - i] *= gain;
        right[Frames() - 1 - i] *= gain;
    }
}

// Finds the last frame where either channel exceeds the threshold and keeps `keep` seconds counted
// from it. The sound never gets longer. If no frame is above the threshold, only the first `keep`
// seconds remain.
void Stereo::TrimTail(float threshold, double keep) {
    std::size_t last = 0;
    for (std::size_t i = 0; i < Frames(); ++i)
        if (std::fabs(left[i]) > threshold || std::fabs(right[i]) > threshold) last = i;
    Resize(std::min(Frames(), last + FramesOf(keep)));
}

// Adds each frame past the end to the one it meets when the sound loops. A long overhang goes
// round more than once: with 1000 frames, frame 2300 lands on 300. The sums can exceed the former
// peak, so scale the level afterwards. `frames` must not be 0 unless the sound is empty.
void Stereo::WrapTo(std::size_t frames) {
    for (std::size_t i = frames; i < Frames(); ++i) {
        left[i % frames] += left[i];
        right[i % frames] += right[i];
    }
    Resize(frames);
}

// Samples beyond -1..1 are cut off flat here, so bring the peak into range first.
std::vector<float> Stereo::Interleaved() const {
    std::vector<float> out(Frames() * 2);
    for (std::size_t i = 0; i < Frames(); ++i) {
        out[2 * i] = std::clamp(left[i], -1.0f, 1.0f);
        out[2 * i + 1] = std::clamp(right[i], -1.0f, 1.0f);
    }
    return out;
}

// The state wraps modulo 2^32. Its upper 24 bits, divided by 2^23, give 0 to just under 2, and the
// subtraction makes that -1 to just under 1. The low bits are dropped because they repeat after
// short periods in this kind of generator.
float Noise::Next() {
    m_state = m_state * 1664525u + 1013904223u;
    return static_cast<float>(m_state >> 8) / static_cast<float>(1u << 23) - 1.0f;
}

// Note 69 is 440 Hz, and 12 notes double the frequency, so 81 gives 880 Hz. Fractions of a note
// work too.
double MidiHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// Rounds to the nearest frame, so 10.6 frames become 11; negative times give 0.
std::size_t FramesOf(double seconds) {
    return static_cast<std::size_t>(std::max(0.0, seconds) * kRate + 0.5);
}

// Adds to what is already there, so voices may overlap and come in any order. A negative start is
// moved to 0.
void Place(Stereo& out, const Voice& voice, double at, float gain, float pan) {
    const std::size_t start = FramesOf(at);
    out.EnsureFrames(start + voice.size());
    // Maps pan -1..1 to an angle of 0 to 90 degrees. Cosine and sine keep the total power equal at
    // every position, and the factor of root 2 makes the centre come out at `gain` on both sides;
    // hard left gives 1.41 times `gain` on the left and nothing on the right.
    const double angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * 0.25 * 3.141592653589793;
    const auto leftGain = static_cast<float>(std::cos(angle) * 1.41421356 * gain);
    const auto rightGain = static_cast<float>(std::sin(angle) * 1.41421356 * gain);
    for (std::size_t i = 0; i < voice.size(); ++i) {
        out.left[start + i] += voice[i] * leftGain;
        out.right[start + i] += voice[i] * rightGain;
    }
}

Voice Bell(double hz, double decay, double brightness) {
    // After six decay times the tone is down to about 0.0025, so little is left to cut. A decay of
    // 0.5 gives 3 seconds.
    const double length = decay * 6.0;
    Voice voice(FramesOf(length));
    for (std::size_t i = 0; i < voice.size(); ++i) {
        const double t = TimeOf(i);
        // Strength of the phase modulation by a sine at twice the pitch, which adds odd harmonics.
        // It fades four times as fast as the body, so the tone starts bright and ends close to a
        // plain sine.
        const double index = brightness * 1.6 * std::exp(-t / (decay * 0.25));
        const double shimmer = std::sin(kTwoPi * hz * 2.0 * t) * index;
        const double body = std::sin(kTwoPi * hz * t + shimmer);
        // A high, quickly fading partial gives the strike.
        const double strike =
            0.25 * brightness * std::sin(kTwoPi * hz * 4.2 * t) * std::exp(-t / (decay * 0.08));
        voice[i] = static_cast<float>((body + strike) * std::exp(-t / decay)) * Edges(t, length, 0.002, 0.02);
    }
    NormalizeVoice(voice);
    return voice;
}

Voice Mallet(double hz, double decay) {
    const double length = decay * 6.0;
    Voice voice(FramesOf(length));
    // The seed is fixed, so the strike noise is the same on every note.
    Noise noise(0x4d41u);
    float strike = 0.0f;
    for (std::size_t i = 0; i < voice.size(); ++i) {
        const double t = TimeOf(i);
        // The upper partials at 3.93 and 9.2 times the pitch lie off the harmonic series and die
        // sooner than the base tone, which leaves a nearly pure sine after the strike.
        double v = std::sin(kTwoPi * hz * t) * std::exp(-t / decay);
        v += 0.22 * std::sin(kTwoPi * hz * 3.93 * t) * std::exp(-t / (decay * 0.3));
        v += 0.06 * std::sin(kTwoPi * hz * 9.2 * t) * std::exp(-t / (decay * 0.12));
        // A soft felt strike: low-passed noise over the first milliseconds.
        strike += 0.2f * (noise.Next() - strike);
        v += 0.3 * strike * std::exp(-t / 0.0015);
        voice[i] = static_cast<float>(v) * Edges(t, length, 0.0008, length * 0.15);
    }
    NormalizeVoice(voice);
    return voice;
}

Voice ElectricPiano(double hz, double seconds, double velocity) {
    const double length = seconds + 0.4;
    Voice voice(FramesOf(length));
    for (std::size_t i = 0; i < voice.size(); ++i) {
        const double t = TimeOf(i);
        // Velocity sets the brightness, not the level, which is normalized below. At 0.5 the index
        // falls from 0.8 towards 0.25.
        const double index = 0.25 + 1.1 * velocity * std::exp(-t / 0.35);
        double v = std::sin(kTwoPi * hz * t + index * std::sin(kTwoPi * hz * t));
        v += 0.06 * velocity * std::sin(kTwoPi * hz * 14.0 * t) * std::exp(-t / 0.02);
        // The 0.4 s added to the length holds five of these 0.08 s time constants, so the note has
        // almost died when Edges closes it.
        const double release = t > seconds ? std::exp(-(t - seconds) / 0.08) : 1.0;
        voice[i] = static_cast<float>(v * std::exp(-t / 1.6) * release) * Edges(t, length, 0.003, 0.02);
    }
    NormalizeVoice(voice);
    return voice;
}

Voice Pluck(double hz, double seconds, std::uint32_t seed) {
    Voice voice(FramesOf(seconds));
    // The line holds one period of the string. It needs at least two samples, as each is averaged
    // with its neighbour.
    const auto period = static_cast<std::size_t>(std::max(2.0, kRate / hz));
    std::vector<float> line(period);
    Noise noise(seed);
    float smooth = 0.0f;
    float mean = 0.0f;
    for (float& v : line) {
        smooth += 0.5f * (noise.Next() - smooth);  // a softer pick
        v = smooth;
        mean += v;
    }
    mean /= static_cast<float>(period);
    for (float& v : line) v -= mean;  // a string has no offset to ring on
    std::size_t at = 0;
    for (std::size_t i = 0; i < voice.size(); ++i) {
        const std::size_t next = (at + 1) % period;
        const float out = line[at];
        // Each pass averages neighbouring samples, which wears down high frequencies quickly, and
        // keeps 0.997 of the level (2 * 0.4985). A constant offset would lose only that 0.3
        // percent per period and outlast the tone, hence the mean taken off above.
        line[at] = 0.4985f * (line[at] + line[next]);
        at = next;
        voice[i] = out * Edges(TimeOf(i), seconds, 0.001, 0.05);
    }
    NormalizeVoice(voice);
    return voice;
}

Voice Pad(double hz, double seconds, double attack, double release, std::uint32_t seed) {
    const double length = seconds + release;
    Voice voice(FramesOf(length));
    Noise noise(seed);
    // Three slightly mistuned copies beat against each other: at 440 Hz they sound at about 438.2,
    // 440 and 442 Hz.
    const double detune[3] = {-0.004, 0.0, 0.0045};
    for (double d : detune) {
        const double f = hz * (1.0 + d);
        // Noise gives -1..1, so each copy starts at its own phase between 0 and two pi.
        const double phase = (noise.Next() + 1.0) * 3.14159;
        for (int n = 1; n <= 10; ++n) {
            // Partials rise with n, so the first one above the limit ends the series.
            if (f * n > 12000.0) break;
            const double amplitude = std::exp(-0.45 * n) / n;
            const double step = kTwoPi * f * n / kRate;
            double p = phase * n;
            for (float& v : voice) {
                v += static_cast<float>(amplitude * std::sin(p));
                p += step;
            }
        }
    }
    for (std::size_t i = 0; i < voice.size(); ++i) {
        const double t = TimeOf(i);
        double gain = std::min(1.0, t / attack);
        gain *= ReleaseGain(t, seconds, release);
        voice[i] *= static_cast<float>(gain);
    }
    // The filter lowers the peak, so normalizing has to come after it.
    LowPass(voice, 2200.0);
    NormalizeVoice(voice);
    return voice;
}

Voice SoftBrass(double hz, double seconds) {
    const double length = seconds + 0.15;
    Voice voice(FramesOf(length));
    double phase = 0.0;
    for (std::size_t i = 0; i < voice.size(); ++i) {
        const double t = TimeOf(i);
        const double vibrato = t > 0.15 ? 1.0 + 0.003 * std::sin(kTwoPi * 5.0 * t) : 1.0;
        // The phase is summed frame by frame because the vibrato changes the frequency.
        // Multiplying a changing frequency by t would make the wave jump.
        phase += kTwoPi * hz * vibrato / kRate;
        // Bright at the attack, mellower as the note holds.
        const double swell = (1.0 - std::exp(-t / 0.01)) * std::exp(-t / 0.12);
        // A smaller value lets more of the upper partials through. Swell peaks near 0.75 about 25
        // ms in, giving 0.6: the second partial is then 0.55 of the first, against 0.41 at 0.9.
        const double rolloff = 0.9 - 0.4 * swell;
        double v = 0.0;
        for (int n = 1; n <= 12; ++n) {
            if (hz * n > 14000.0) break;
            v += std::exp(-rolloff * n) * std::sin(phase * n);
        }
        double gain = std::min(1.0, t / 0.03);
        gain *= 0.8 + 0.2 * std::exp(-t / 0.1);
        gain *= ReleaseGain(t, seconds, 0.15);
        voice[i] = static_cast<float>(v * gain);
    }
    NormalizeVoice(voice);
    return voice;
}

Voice Flute(double hz, double seconds, std::uint32_t seed) {
    const double length = seconds + 0.2;
    Voice voice(FramesOf(length));
    Noise noise(seed);
    float breath = 0.0f;
    double phase = 0.0;
    for (std::size_t i = 0; i < voice.size(); ++i) {
        const double t = TimeOf(i);
        // The vibrato depth grows over the first 0.4 s, so short notes stay almost steady.
        const double vibrato = 1.0 + 0.004 * std::sin(kTwoPi * 4.8 * t) * std::min(1.0, t / 0.4);
        phase += kTwoPi * hz * vibrato / kRate;
        // Follows the noise by a twentieth of the difference per frame, which leaves a dull breath
        // instead of a hiss.
        breath += 0.05f * (noise.Next() - breath);
        double v =
            std::sin(phase) + 0.18 * std::sin(2.0 * phase) + 0.05 * std::sin(3.0 * phase) + 0.35 * breath;
        double gain = std::min(1.0, t / 0.07);
        gain *= ReleaseGain(t, seconds, 0.2);
        voice[i] = static_cast<float>(v * gain);
    }
    NormalizeVoice(voice);
    return voice;
}

Voice Bass(double hz, double seconds) {
    const double length = seconds + 0.1;
    Voice voice(FramesOf(length));
    for (std::size_t i = 0; i < voice.size(); ++i) {
        const double t = TimeOf(i);
        // The octave fades within a fraction of a second and marks the attack, while the base tone
        // decays five times more slowly.
        double v = std::sin(kTwoPi * hz * t) + 0.25 * std::sin(kTwoPi * hz * 2.0 * t) * std::exp(-t / 0.3);
        double gain = std::exp(-t / 1.5);
        gain *= ReleaseGain(t, seconds, 0.1);
        voice[i] = static_cast<float>(v * gain) * Edges(t, length, 0.01, 0.01);
    }
    NormalizeVoice(voice);
    return voice;
}

// `seconds` is the whole length here, with the closing 30 ms inside it; the held instruments above
// add their release on top.
Voice WarmTone(double hz, double seconds, double decay) {
    Voice voice(FramesOf(seconds));
    for (std::size_t i = 0; i < voice.size(); ++i) {
        const double t = TimeOf(i);
        const double v = std::sin(kTwoPi * hz * t) + 0.3 * std::sin(kTwoPi * hz * 2.0 * t) +
                         0.1 * std::sin(kTwoPi * hz * 3.0 * t);
        voice[i] = static_cast<float>(v * std::exp(-t / decay)) * Edges(t, seconds, 0.006, 0.03);
    }
    NormalizeVoice(voice);
    return voice;
}

Voice Whoosh(double seconds, double fromHz, double toHz, std::uint32_t seed) {
    Voice voice(FramesOf(seconds));
    Noise noise(seed);
    float low = 0.0f;
    float lower = 0.0f;
    for (std::size_t i = 0; i < voice.size(); ++i) {
        const double t = TimeOf(i);
        const double x = t / seconds;
        // Moves by equal ratios, not equal steps: from 200 to 3200 Hz it passes 800 Hz halfway.
        // Both ends must be above 0.
        const double cutoff = fromHz * std::pow(toHz / fromHz, x);
        const auto a = static_cast<float>(1.0 - std::exp(-kTwoPi * cutoff / kRate));
        low += a * (noise.Next() - low);
        // A second pass of the same filter makes the cut steeper than one alone.
        lower += a * (low - lower);
        // The squared sine is 0 at both ends and 1 in the middle, so this voice needs no Edges.
        voice[i] = lower * static_cast<float>(std::sin(3.14159 * x) * std::sin(3.14159 * x));
    }
    NormalizeVoice(voice);
    return voice;
}

void LowPass(Voice& voice, double cutoffHz) {
    // Share of the difference taken over in each frame. It lies between 0 and 1 for a positive
    // cutoff, so the filter cannot run away.
    const auto a = static_cast<float>(1.0 - std::exp(-kTwoPi * cutoffHz / kRate));
    float state = 0.0f;
    for (float& v : voice) {
        state += a * (v - state);
        v = state;
    }
}

namespace {

// An echo that repeats every m_line.size() frames. The old sample is read before its slot is
// overwritten, and what is fed back goes through a low-pass, so high frequencies fade sooner.
// Feedback must stay below 1 for the echoes to die out.
class Comb {
public:
    Comb(std::size_t length, float feedback, float damp)
        : m_line(length), m_feedback(feedback), m_damp(damp) {}
    float Process(float in) {
        const float out = m_line[m_at];
        m_store = out * (1.0f - m_damp) + m_store * m_damp;
        m_line[m_at] = in + m_store * m_feedback;
        m_at = (m_at + 1) % m_line.size();
        return out;
    }

private:
    std::vector<float> m_line;
    float m_feedback;
    float m_damp;
    float m_store = 0.0f;
    std::size_t m_at = 0;
};

// Spreads one echo into a series. A single 1 comes out as -1 at once, then as 1, 0.5, 0.25 and so
// on, one line length apart.
class AllPass {
public:
    explicit AllPass(std::size_t length) : m_line(length) {}
    float Process(float in) {
        const float delayed = m_line[m_at];
        const float out = delayed - in;
        m_line[m_at] = in + delayed * 0.5f;
        m_at = (m_at + 1) % m_line.size();
        return out;
    }

private:
    std::vector<float> m_line;
    std::size_t m_at = 0;
};

// The combs run side by side on the same input and are summed; the all-passes then follow one
// after another to thicken the echoes. The differing lengths keep the echoes from falling
// together. The filters are created anew on each call, so no sound rings on into the next.
std::vector<float> RoomChannel(const std::vector<float>& in, std::size_t spread, float feedback, float damp) {
    static constexpr std::size_t kCombs[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static constexpr std::size_t kAllPasses[] = {556, 441, 341, 225};
    std::vector<Comb> combs;
    for (std::size_t length : kCombs) combs.emplace_back(length + spread, feedback, damp);
    std::vector<AllPass> allPasses;
    for (std::size_t length : kAllPasses) allPasses.emplace_back(length + spread);
    std::vector<float> out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        // Eight combs that each build up through feedback are summed, so the input goes in at a
        // low level.
        const float x = in[i] * 0.015f;
        float sum = 0.0f;
        for (Comb& comb : combs) sum += comb.Process(x);
        for (AllPass& allPass : allPasses) sum = allPass.Process(sum);
        out[i] = sum;
    }
    return out;
}

}  // namespace

void Reverb(Stereo& buffer, double roomSize, double damping, float wet, double tailSeconds) {
    // Must come first: RoomChannel returns only as many frames as it gets, so the tail needs
    // silent input to ring out in.
    buffer.Resize(buffer.Frames() + FramesOf(tailSeconds));
    // Room size 0.7 gives 0.896. Sizes from about 1.07 up would reach 1, where the echoes no
    // longer fade.
    const auto feedback = static_cast<float>(roomSize * 0.28 + 0.7);
    const auto damp = static_cast<float>(damping * 0.4);
    const std::vector<float> left = RoomChannel(buffer.left, 0, feedback, damp);
    // Delays 23 frames longer than on the left make the two sides differ, which widens the sound.
    const std::vector<float> right = RoomChannel(buffer.right, 23, feedback, damp);
    // The dry sound keeps its full level and the room is added on top, so the peak can rise.
    for (std::size_t i = 0; i < buffer.Frames(); ++i) {
        buffer.left[i] += wet * 3.0f * left[i];
        buffer.right[i] += wet * 3.0f * right[i];
    }
}

}  // namespace sounds
