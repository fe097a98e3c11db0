// The main thread plays, stops, changes gains and removes sounds while the audio thread updates
// them. Meant to be run under ThreadSanitizer as well (a build with -DKES_TSAN=ON).
#include <gtest/gtest.h>

#include <mutex>

#include "audio_test_support.h"
#include "engine/platform/audio.h"
#include "engine/platform/sound.h"

namespace {

using audio_test::AudioOutputTest;
using audio_test::ToneOgg;

TEST_F(AudioOutputTest, PlayAndStopWhileTheAudioThreadUpdates) {
    const std::vector<std::uint8_t> shortTone = ToneOgg(0.05, 2);
    const std::vector<std::uint8_t> longTone = ToneOgg(1.5, 2);
    std::vector<KES::KC_SOUND*> sounds;
    for (int i = 0; i < 20; ++i) {
        sounds.push_back(Create(i % 3 == 0 ? shortTone : longTone, i % 2 == 0));
        ASSERT_NE(sounds.back(), nullptr);
    }
    StartAudioThread();
    unsigned state = 12345;
    auto next = [&state] { return (state = state * 1664525u + 1013904223u) >> 8; };
    for (int round = 0; round < 3000; ++round) {
        KES::KC_SOUND* sound = sounds[next() % sounds.size()];
        switch (next() % 5) {
            case 0:
            case 1:
                sound->Play();
                break;
            case 2:
                sound->Stop();
                break;
            case 3:
                sound->SetGain(static_cast<float>(next() % 100) / 50.0f);
                break;
            default:
                (void)sound->IsPlaying();
                break;
        }
        if (round % 500 == 499) {
            // A sound leaves the list while the thread walks it, and a new one joins.
            ASSERT_EQ(KES::KC_AUDIO::RemoveSound(sounds.back()), 1);
            sounds.back() = Create(longTone, round % 1000 == 999);
            ASSERT_NE(sounds.back(), nullptr);
            sounds.back()->Play();
        }
        if (round % 100 == 0) {
            // Only reads for a while, as the playlist does, while the audio thread ends sounds.
            for (KES::KC_SOUND* s : sounds) s->Play();
            audio_test::WaitUntil(
                [&] {
                    int playing = 0;
                    for (const KES::KC_SOUND* s : sounds)
                        playing += s->IsPlaying() && s->Source() != 0 ? 1 : 0;
                    return playing < KES::MAX_SOURCES;
                },
                std::chrono::milliseconds(100));
        }
    }
    std::lock_guard lock(KES::g_AudioLock);
    int playing = 0;
    for (const KES::KC_SOUND* sound : sounds) playing += sound->IsPlaying() ? 1 : 0;
    EXPECT_EQ(KES::g_SourceCount, playing);
    EXPECT_LE(KES::g_SourceCount, KES::MAX_SOURCES);
}

}  // namespace
