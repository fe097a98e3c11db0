// The short sounds: soft clicks, a clear error tone, rising star chimes, a small fanfare for a
// win and a gentle falling phrase for a loss.
#include <algorithm>
#include <cmath>

#include "tools/sounds/designs.h"

namespace sounds {

namespace {

// Effects peak below full scale so that they sit together with the music without clipping.
constexpr float kClickPeak = 0.55f;
constexpr float kTonePeak = 0.6f;

Stereo Finish(Stereo sound, float peak) {
    // Reverb tails end where they fall some 50 dB under the peak.
    sound.TrimTail(0.002f, 0.03);
    sound.FadeOut(0.03);
    sound.NormalizePeak(peak);
    return sound;
}

Stereo Chime(double note, double decay, float peak, const double* sparkles, int sparkleCount) {
    Stereo out;
    Place(out, Bell(MidiHz(note), decay, 0.7), 0.0, 1.0f, 0.0f);
    Place(out, Bell(MidiHz(note + 12), decay * 0.6, 0.4), 0.012, 0.22f, 0.3f);
    for (int i = 0; i < sparkleCount; ++i)
        Place(out, Bell(MidiHz(sparkles[i]), decay * 0.5, 0.3), 0.05 + 0.045 * i, 0.18f,
              i % 2 ? 0.5f : -0.5f);
    Reverb(out, 0.6, 0.5, 0.22f, 0.6);
    return Finish(std::move(out), peak);
}

}  // namespace

Stereo FullTileClick() {
    Stereo out;
    Place(out, Mallet(MidiHz(76), 0.011), 0.0, 1.0f, 0.0f);  // E5
    Place(out, Mallet(MidiHz(64), 0.009), 0.0, 0.35f, 0.0f);
    out.Resize(std::min(out.Frames(), FramesOf(0.07)));
    return Finish(std::move(out), kClickPeak);
}

Stereo EmptyTileClick() {
    Stereo out;
    Place(out, Mallet(MidiHz(86), 0.007), 0.0, 1.0f, 0.0f);  // D6, lighter than a filled cell
    out.Resize(std::min(out.Frames(), FramesOf(0.05)));
    return Finish(std::move(out), kClickPeak * 0.75f);
}

Stereo ButtonClick() {
    Stereo out;
    Place(out, Mallet(MidiHz(91), 0.005), 0.0, 0.8f, 0.0f);  // G6
    Place(out, Mallet(MidiHz(67), 0.008), 0.0, 0.5f, 0.0f);  // G4 body
    out.Resize(std::min(out.Frames(), FramesOf(0.045)));
    return Finish(std::move(out), kClickPeak * 0.85f);
}

Stereo ErrorClick() {
    // Two low, round notes a fifth apart, falling: clearly "no", never a buzzer.
    Stereo out;
    Place(out, WarmTone(MidiHz(62), 0.11, 0.07), 0.0, 1.0f, -0.05f);  // D4
    Place(out, WarmTone(MidiHz(55), 0.16, 0.08), 0.1, 1.0f, 0.05f);   // G3
    Reverb(out, 0.3, 0.6, 0.08f, 0.15);
    return Finish(std::move(out), kTonePeak);
}

Stereo BuyClick() {
    Stereo out;
    Place(out, Bell(MidiHz(83), 0.05, 0.9), 0.0, 0.8f, -0.2f);  // B5
    Place(out, Bell(MidiHz(88), 0.16, 0.9), 0.07, 1.0f, 0.2f);  // E6
    Reverb(out, 0.4, 0.5, 0.12f, 0.3);
    return Finish(std::move(out), kTonePeak * 0.9f);
}

Stereo Hint() {
    Stereo out;
    const double notes[] = {88, 92, 95, 100};  // E major, rising
    for (int i = 0; i < 4; ++i)
        Place(out, Bell(MidiHz(notes[i]), 0.16, 0.5), 0.055 * i, 1.0f - 0.12f * i, -0.45f + 0.3f * i);
    Reverb(out, 0.7, 0.4, 0.3f, 0.7);
    return Finish(std::move(out), kTonePeak * 0.8f);
}

Stereo LevelShow() {
    Stereo out;
    Place(out, Whoosh(0.35, 300.0, 3000.0, 0x5748u), 0.0, 0.25f, 0.0f);
    const double notes[] = {72, 76, 79};  // C major, a soft rising spread
    for (int i = 0; i < 3; ++i)
        Place(out, Mallet(MidiHz(notes[i]), 0.22), 0.16 + 0.06 * i, 0.8f, -0.3f + 0.3f * i);
    Reverb(out, 0.6, 0.5, 0.25f, 0.6);
    return Finish(std::move(out), kTonePeak * 0.75f);
}

// The three stars rise in pitch: C6, E6, G6, the last with a sparkle above.
Stereo StarOne() {
    return Chime(84, 0.22, kTonePeak * 0.85f, nullptr, 0);
}

Stereo StarTwo() {
    const double sparkle[] = {96};
    return Chime(88, 0.24, kTonePeak * 0.9f, sparkle, 1);
}

Stereo StarThree() {
    const double sparkle[] = {96, 100, 103};
    return Chime(91, 0.26, kTonePeak, sparkle, 3);
}

Stereo LevelWin() {
    Stereo out;
    // Pick-up notes G4 C5 E5, a held G5, then the C major chord.
    const struct {
        double note, at, length;
    } lead[] = {{67, 0.0, 0.1}, {72, 0.12, 0.1}, {76, 0.24, 0.1}, {79, 0.36, 0.28}};
    for (const auto& n : lead) {
        Place(out, SoftBrass(MidiHz(n.note), n.length), n.at, 0.8f, 0.0f);
        Place(out, Bell(MidiHz(n.note + 12), 0.12, 0.3), n.at, 0.18f, 0.25f);
    }
    const double chord[] = {60, 64, 67, 72};
    for (int i = 0; i < 4; ++i) Place(out, SoftBrass(MidiHz(chord[i]), 0.9), 0.7, 0.42f, -0.3f + 0.2f * i);
    Place(out, Bass(MidiHz(48), 0.9), 0.7, 0.45f, 0.0f);
    Place(out, Bell(MidiHz(96), 0.3, 0.4), 0.7, 0.22f, 0.4f);
    Reverb(out, 0.7, 0.45, 0.22f, 1.0);
    return Finish(std::move(out), 0.65f);
}

Stereo LevelLoose() {
    // E5 D5 C5 falling to a held A4 over a soft A minor: regret, not alarm.
    Stereo out;
    const struct {
        double note, at, length;
    } phrase[] = {{76, 0.0, 0.24}, {74, 0.28, 0.24}, {72, 0.56, 0.24}, {69, 0.84, 0.9}};
    for (const auto& n : phrase) Place(out, ElectricPiano(MidiHz(n.note), n.length, 0.45), n.at, 0.9f, 0.1f);
    const double chord[] = {57, 60, 64};
    for (int i = 0; i < 3; ++i)
        Place(out, Pad(MidiHz(chord[i]), 0.7, 0.25, 0.4, 0x4c00u + i), 0.84, 0.22f, -0.4f + 0.4f * i);
    Reverb(out, 0.65, 0.5, 0.22f, 0.9);
    return Finish(std::move(out), 0.5f);
}

const std::vector<Design>& Designs() {
    static const std::vector<Design> designs = {
        {"fulltileclick", "sounds", 0.5f, &FullTileClick},
        {"emptytileclick", "sounds", 0.5f, &EmptyTileClick},
        {"errorclick", "sounds", 0.5f, &ErrorClick},
        {"btnclick", "sounds", 0.5f, &ButtonClick},
        {"buyclick", "sounds", 0.5f, &BuyClick},
        {"hint", "sounds", 0.5f, &Hint},
        {"levelshow", "sounds", 0.5f, &LevelShow},
        {"star_one", "sounds", 0.5f, &StarOne},
        {"star_two", "sounds", 0.5f, &StarTwo},
        {"star_three", "sounds", 0.5f, &StarThree},
        {"levelwin", "sounds", 0.4f, &LevelWin},
        {"levelloose", "sounds", 0.4f, &LevelLoose},
        {"music_01_morning", "music", 0.2f, &MusicMorning},
        {"music_02_garden", "music", 0.2f, &MusicGarden},
    };
    return designs;
}

}  // namespace sounds
