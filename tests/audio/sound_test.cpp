// Sounds on a real OpenAL Soft device whose output is written to a wave file and measured.
#include <gtest/gtest.h>

#include <AL/al.h>

#include <mutex>
#include <random>
#include <string>

#include "audio_test_support.h"
#include "engine/core/message_box.h"
#include "engine/platform/audio.h"
#include "engine/platform/engine.h"
#include "engine/platform/sound.h"
#include "tools/sounds/ogg_encoder.h"

namespace {

using audio_test::AudioOutputTest;
using audio_test::Recording;
using audio_test::ToneOgg;
using audio_test::WaitUntil;
using namespace std::chrono_literals;

int SourceCount() {
    std::lock_guard lock(KES::g_AudioLock);
    return KES::g_SourceCount;
}

struct HeardCase {
    const char* name;
    int channels;
    bool wholeFile;
};

void PrintTo(const HeardCase& c, std::ostream* out) {
    *out << c.name;
}

class HeardForFullLength : public AudioOutputTest, public ::testing::WithParamInterface<HeardCase> {};

// A streamed sound used to lose up to a chunk at its end (0.27 s of stereo, 0.54 s of mono) and,
// on OpenAL Soft, not to start at all.
TEST_P(HeardForFullLength, OneSecondToneIsHeardWhole) {
    const HeardCase& c = GetParam();
    KES::KC_SOUND* sound = Create(ToneOgg(1.0, c.channels), c.wholeFile);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->OutputChannels(), c.channels);
    EXPECT_NEAR(sound->TotalTime(), 1.0, 0.001);
    StartAudioThread();
    ASSERT_TRUE(sound->Play());
    EXPECT_TRUE(sound->IsPlaying());
    ASSERT_TRUE(WaitUntil([&] { return !sound->IsPlaying(); }, 4s)) << "never ended";
    EXPECT_EQ(sound->Source(), 0u);
    EXPECT_EQ(SourceCount(), 0);
    std::this_thread::sleep_for(100ms);
    const Recording played = Finish();
    ASSERT_EQ(played.rate, 44100);
    EXPECT_GE(played.LoudSpan(), 0.98);
    EXPECT_LE(played.LoudSpan(), 1.05);
}

INSTANTIATE_TEST_SUITE_P(Sounds, HeardForFullLength,
                         ::testing::Values(HeardCase{"WholeStereo", 2, true}, HeardCase{"WholeMono", 1, true},
                                           HeardCase{"StreamedStereo", 2, false},
                                           HeardCase{"StreamedMono", 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioOutputTest, StreamedSoundPlaysAgainAfterItEnded) {
    KES::KC_SOUND* sound = Create(ToneOgg(0.4, 2), false);
    ASSERT_NE(sound, nullptr);
    StartAudioThread();
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(sound->Play());
        ASSERT_TRUE(WaitUntil([&] { return !sound->IsPlaying(); }, 3s));
        std::this_thread::sleep_for(300ms);
    }
    const Recording played = Finish();
    // Two tones with a pause between them: the second starts again at the beginning of the file.
    EXPECT_GE(played.LoudSpan(), 0.4 + 0.3 + 0.38);
}

TEST_F(AudioOutputTest, MoreThanTwoChannelsAreMixedToStereo) {
    for (bool wholeFile : {true, false}) {
        SCOPED_TRACE(wholeFile ? "whole file" : "streamed");
        KES::KC_SOUND* sound = Create(ToneOgg(0.3, 6), wholeFile);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->OutputChannels(), 2);
        StartAudioThread();
        ASSERT_TRUE(sound->Play());
        EXPECT_TRUE(WaitUntil([&] { return !sound->IsPlaying(); }, 3s));
    }
    EXPECT_GT(Finish().LoudSpan(), 0.25);
}

TEST_F(AudioOutputTest, DataThatIsNotOggVorbisIsRefused) {
    const std::vector<std::uint8_t> ogg = ToneOgg(0.2, 2);
    std::mt19937 random(7);
    std::vector<std::uint8_t> noise(4096);
    for (auto& byte : noise) byte = static_cast<std::uint8_t>(random());
    std::vector<std::uint8_t> wrongMagic = ogg;
    wrongMagic[0] = 'X';
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"noise", noise},
        {"first page only", std::vector<std::uint8_t>(ogg.begin(), ogg.begin() + 60)},
        {"wrong capture pattern", wrongMagic},
        {"text", {'O', 'g', 'g', 'S'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool wholeFile : {true, false}) {
            KES::KC_SOUND sound;
            EXPECT_EQ(sound.Open(c.bytes.data(), c.bytes.size(), 2, wholeFile), -112);
            EXPECT_FALSE(sound.Play());
            EXPECT_EQ(Create(c.bytes, wholeFile), nullptr);
            EXPECT_TRUE(m_audio->sounds.empty());
        }
    }
    KES::KC_SOUND sound;
    EXPECT_EQ(sound.Open(nullptr, 100, 2, true), -112);
}

// A 34 KB file claiming 60,000,000 frames used to take a zero-filled 240 MB buffer before a single
// frame was decoded; the buffer now follows what the pages really hold.
TEST_F(AudioOutputTest, AStreamClaimingAHugeLengthTakesOnlyWhatItHolds) {
    // Long enough for pages of its own after the first page of sound: the decoder takes the length
    // of a stream with a single page of sound from the sound, not from the page.
    const std::vector<std::uint8_t> lying = sounds::WithClaimedLength(ToneOgg(3.0, 2), 60'000'000);
    ASSERT_FALSE(lying.empty());
    const std::size_t realBytes = 3 * 44100 * 4;  // three seconds of 16-bit stereo
    for (bool wholeFile : {true, false}) {
        SCOPED_TRACE(wholeFile ? "whole file" : "streamed");
        KES::KC_SOUND* sound = Create(lying, wholeFile);
        if (sound == nullptr) continue;  // refusing it is as good
        EXPECT_LE(sound->ChunkSize(), 2 * realBytes);
        if (!wholeFile) continue;
        EXPECT_GE(sound->ChunkSize(), realBytes);
        // What was uploaded is the real three seconds (with the last block, which the lie no longer
        // trims), not the claimed 22 minutes.
        ASSERT_TRUE(sound->Play());
        std::lock_guard lock(KES::g_AudioLock);
        ALint buffer = 0;
        ALint size = 0;
        alGetSourcei(sound->Source(), AL_BUFFER, &buffer);
        alGetBufferi(static_cast<ALuint>(buffer), AL_SIZE, &size);
        EXPECT_GE(static_cast<std::size_t>(size), realBytes);
        EXPECT_LE(static_cast<std::size_t>(size), realBytes + 8192 * 4);
    }
}

TEST_F(AudioOutputTest, SeventeenthSoundIsRefusedUntilASourceIsFree) {
    const std::vector<std::uint8_t> tone = ToneOgg(0.5, 2);
    std::vector<KES::KC_SOUND*> sounds;
    for (int i = 0; i < 17; ++i) {
        sounds.push_back(Create(tone, i % 2 == 0));
        ASSERT_NE(sounds.back(), nullptr);
    }
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(sounds[i]->Play()) << i;
    EXPECT_EQ(SourceCount(), 16);
    EXPECT_FALSE(sounds[16]->Play());
    EXPECT_FALSE(sounds[16]->IsPlaying());
    EXPECT_EQ(sounds[16]->Source(), 0u);
    EXPECT_EQ(SourceCount(), 16);

    sounds[3]->Stop();
    EXPECT_FALSE(sounds[3]->IsPlaying());
    EXPECT_EQ(SourceCount(), 15);
    EXPECT_TRUE(sounds[16]->Play());
    EXPECT_EQ(SourceCount(), 16);
}

TEST_F(AudioOutputTest, PlayWhilePlayingAndStopWithoutSourceChangeNothing) {
    KES::KC_SOUND* sound = Create(ToneOgg(0.5, 2), true);
    ASSERT_NE(sound, nullptr);
    sound->Stop();
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_EQ(SourceCount(), 0);

    ASSERT_TRUE(sound->Play());
    const ALuint source = sound->Source();
    EXPECT_NE(source, 0u);
    EXPECT_TRUE(sound->Play());
    EXPECT_EQ(sound->Source(), source);
    EXPECT_EQ(SourceCount(), 1);
}

TEST_F(AudioOutputTest, GainIsClampedToWhatOpenALTakes) {
    KES::KC_SOUND* sound = Create(ToneOgg(1.0, 2), true);
    KES::KC_SOUND* other = Create(ToneOgg(1.0, 2), false);
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(sound->Play());
    ASSERT_TRUE(other->Play());
    StartAudioThread();
    const struct {
        float volume;
        float gain;
    } cases[] = {{0.5f, 0.5f}, {50.0f, 1.0f}, {10.0f, 1.0f}, {-1.0f, 0.0f}, {0.0f, 0.0f}, {NAN, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        sound->SetGain(c.volume);
        EXPECT_EQ(sound->Gain(), c.gain);
        std::lock_guard lock(KES::g_AudioLock);
        ALfloat gain = -2.0f;
        alGetSourcef(sound->Source(), AL_GAIN, &gain);
        EXPECT_EQ(gain, c.gain);
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
    }
    // No error was left behind for the audio thread to pin on another sound.
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_TRUE(other->IsPlaying());
}

// The delay counts from when the sound was made: a quiet spell before it (the output open, the
// thread stepping no sounds, as while the game loads) used to be spent on it, so it played at once.
TEST_F(AudioOutputTest, StartDelayPlaysTheSoundLater) {
    StartAudioThread();
    std::this_thread::sleep_for(600ms);
    const auto made = std::chrono::steady_clock::now();
    KES::KC_SOUND* sound = Create(ToneOgg(0.2, 2), true);
    ASSERT_NE(sound, nullptr);
    {
        std::lock_guard lock(KES::g_AudioLock);
        sound->startDelay = 0.5f;
    }
    // However late the thread runs, it never plays before its delay has passed since it was made.
    ASSERT_TRUE(WaitUntil([&] { return sound->IsPlaying(); }, 30s));
    EXPECT_GE(std::chrono::steady_clock::now() - made, 490ms);
}

TEST_F(AudioOutputTest, SoundsOutliveTheAudioOutputHarmlessly) {
    std::vector<std::uint8_t> tone = ToneOgg(0.5, 2);
    KES::KC_SOUND* whole = KES::KC_AUDIO::CreateSound(tone.data(), tone.size(), 1, true);
    KES::KC_SOUND* streamed = KES::KC_AUDIO::CreateSound(tone.data(), tone.size(), 2, false);
    ASSERT_TRUE(whole->Play());
    ASSERT_TRUE(streamed->Play());
    // Teardown of the output leaves the sounds to their owners.
    delete m_audio;
    m_audio = nullptr;
    KES::g_Audio = nullptr;
    EXPECT_FALSE(whole->IsPlaying());
    EXPECT_FALSE(whole->Play());
    EXPECT_FALSE(streamed->Play());
    streamed->Update(0.01f);
    EXPECT_EQ(KES::KC_AUDIO::RemoveSound(whole), -1);
    EXPECT_EQ(SourceCount(), 0);
    delete whole;
    delete streamed;
}

TEST_F(AudioOutputTest, RemoveSoundTakesOnlyListedSounds) {
    KES::KC_SOUND* sound = Create(ToneOgg(0.2, 2), true);
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(m_audio->sounds.size(), 1u);
    ASSERT_TRUE(sound->Play());
    EXPECT_EQ(KES::KC_AUDIO::RemoveSound(sound), 1);
    EXPECT_TRUE(m_audio->sounds.empty());
    EXPECT_EQ(SourceCount(), 0);
    KES::KC_SOUND stranger;
    EXPECT_EQ(KES::KC_AUDIO::RemoveSound(&stranger), -1);
    EXPECT_EQ(KES::KC_AUDIO::RemoveSound(nullptr), -1);
}

// No device: the wave writer cannot create its file, so alcOpenDevice(NULL) fails.
class NoDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { audio_test::WaveOutput::Get().Block(); }
    void TearDown() override { audio_test::WaveOutput::Get().Unblock(); }
};

TEST_F(NoDeviceTest, EverySoundCallIsHarmless) {
    KES::KC_AUDIO audio;
    EXPECT_EQ(audio.Init(), -1);
    EXPECT_FALSE(audio.HasDevice());
    const std::vector<std::uint8_t> tone = ToneOgg(0.2, 2);
    for (bool wholeFile : {true, false}) {
        KES::KC_SOUND* sound = KES::KC_AUDIO::CreateSound(tone.data(), tone.size(), 2, wholeFile);
        ASSERT_NE(sound, nullptr);
        EXPECT_FALSE(sound->Play());
        EXPECT_FALSE(sound->IsPlaying());
        sound->SetGain(0.5f);
        sound->Stop();
        audio.UpdateSounds();
        EXPECT_NEAR(sound->TotalTime(), 0.2, 0.001);
        EXPECT_EQ(KES::KC_AUDIO::RemoveSound(sound), 1);
    }
    EXPECT_EQ(KES::KC_AUDIO::CreateSound(nullptr, 0, 2, true), nullptr);
}

std::vector<std::string> g_Boxes;

TEST_F(NoDeviceTest, EngineWarnsOnceAndCarriesOn) {
    g_Boxes.clear();
    KES::SetMessageBoxObserver(
        [](const std::string& caption, const std::string& text) { g_Boxes.push_back(caption + "|" + text); });
    const KES::KS_ENGINE_FACTORY saved = KES::g_EngineFactory;
    KES::g_EngineFactory = KES::KS_ENGINE_FACTORY{};
    KES::g_EngineFactory.createAudio = KES::DefaultEngineFactory().createAudio;
    KES::EngineCreate("");
    ASSERT_NE(KES::g_Audio, nullptr);
    EXPECT_FALSE(KES::g_Audio->HasDevice());
    KES::EngineDestroy();
    KES::g_EngineFactory = saved;
    KES::SetMessageBoxObserver(nullptr);
    EXPECT_EQ(KES::g_Audio, nullptr);
    ASSERT_EQ(g_Boxes.size(), 1u);
    EXPECT_EQ(g_Boxes[0], "Warning|No sound device has been detected. The game will continue without audio.");
}

}  // namespace
