// The game's own sounds, loaded the way the game loads them: the sound list through the resource
// repository, every entry made into a sound, and one of them heard through the bank.
#include <gtest/gtest.h>

#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "audio_test_support.h"
#include "engine/platform/audio.h"
#include "engine/platform/repository.h"
#include "engine/platform/sound.h"
#include "engine/platform/sound_bank.h"

namespace {

namespace fs = std::filesystem;
using audio_test::AudioOutputTest;
using audio_test::WaitUntil;
using namespace std::chrono_literals;

// A resource id: the group data/share/main/other that SetUp loads, a blank, and the file name.
constexpr const char* kSoundList = "data/share/main/other sound.xml";

// Every name the game plays through the bank's "sounds" group.
constexpr const char* kGameSounds[] = {"fulltileclick", "emptytileclick", "errorclick", "levelwin",
                                       "levelloose",    "hint",           "btnclick",   "levelshow",
                                       "star_one",      "star_two",       "star_three", "buyclick"};

// For tests that read the files directly, past the repository.
fs::path ResourcesFolder() {
    return fs::path(KES_SOURCE_DIR) / "Resources";
}

// Largest absolute sample of an Ogg Vorbis file.
double FilePeak(const fs::path& file) {
    OggVorbis_File decoder;
    if (ov_fopen(file.c_str(), &decoder) != 0) return -1.0;
    double peak = 0.0;
    float** pcm = nullptr;
    int link = 0;
    long frames = 0;
    // The result is a count of frames per channel, 0 at the end and negative on an error, so both
    // of these end the loop.
    while ((frames = ov_read_float(&decoder, &pcm, 4096, &link)) > 0) {
        // Asked for each block, because a chained stream may change its channel count from link to
        // link.
        const int channels = ov_info(&decoder, link)->channels;
        for (int c = 0; c < channels; ++c)
            for (long i = 0; i < frames; ++i)
                peak = std::max(peak, static_cast<double>(std::fabs(pcm[c][i])));
    }
    // Closes the file as well, since ov_fopen handed it to the decoder.
    ov_clear(&decoder);
    return peak;
}

// Builds the bank over a real repository and a real audio output, and takes them down from the
// users to what they use.
class GameSoundsTest : public AudioOutputTest {
protected:
    void SetUp() override {
        AudioOutputTest::SetUp();
        // The file system finds Resources below the working folder.
        ASSERT_EQ(chdir(KES_SOURCE_DIR), 0);
        KES::g_Repository = new KES::KC_REPOSITORY;
        // Both groups have to be loaded before the bank: the first holds the sound list, the
        // second the files its entries name.
        ASSERT_EQ(KES::LoadResources("data/share/main/other"), 1);
        ASSERT_EQ(KES::LoadResources("data/share/sound"), 1);
        pugi::xml_document* list = KES::AcquireXmlResource(kSoundList);
        ASSERT_NE(list, nullptr);
        m_bank.Load(list->child("sound"));
        // An absent group is passed over here; the tests assert on the groups they need.
        for (const char* group : {"music", "sounds"})
            if (KES::cSoundGroup* g = m_bank.GetGroup(group)) g->Load();
        // The list can go once the bank has read it, as the entries keep their own names and
        // paths.
        KES::ReleaseXmlResource(list);
    }
    void TearDown() override {
        // The order matters: the groups give up their sounds, the repository can then free the
        // records, and the audio output closes last because the sounds are in its list.
        for (auto& [name, group] : m_bank.groups) group->Release();
        m_bank.Clear();
        // Null when SetUp stopped before creating it.
        if (KES::g_Repository) {
            KES::g_Repository->FreeUnreferenced();
            delete KES::g_Repository;
            KES::g_Repository = nullptr;
        }
        AudioOutputTest::TearDown();
    }

    KES::cSoundBank m_bank;
};

// Takes each name through entry, sound and format. The assertions on null come before the first
// use of each pointer, and the trace puts the sound's name into a failure message.
TEST_F(GameSoundsTest, EverySoundTheGamePlaysLoads) {
    KES::cSoundGroup* sounds = m_bank.GetGroup("sounds");
    ASSERT_NE(sounds, nullptr);
    for (const char* name : kGameSounds) {
        SCOPED_TRACE(name);
        const KES::cSoundGroup::SND_INFO* entry = sounds->Find(name);
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(entry->sound, nullptr);
        EXPECT_EQ(entry->path.find(' '), entry->path.rfind(' ')) << "one blank between group and file";
        EXPECT_TRUE(entry->sound->IsWholeFile()) << "short sounds are decoded when the list loads";
        EXPECT_EQ(entry->sound->OutputChannels(), 2);
        EXPECT_EQ(entry->sound->SampleRate(), 44100);
        EXPECT_GT(entry->sound->TotalTime(), 0.02);
        EXPECT_LT(entry->sound->TotalTime(), 4.0);
    }
    // 0.08 s is 3528 frames at 44100, short enough for quick clicks in a row.
    for (const char* click : {"fulltileclick", "emptytileclick", "btnclick"})
        EXPECT_LT(sounds->Find(click)->sound->TotalTime(), 0.08) << click;
    // The win's music pause lasts as long as "levelwin".
    EXPECT_GT(sounds->Find("levelwin")->sound->TotalTime(), 1.0);
}

// Asks for at least two tracks, each a minute or longer and not decoded whole. Loudness is
// compared on the files themselves, so no volume setting plays a part.
TEST_F(GameSoundsTest, MusicIsTwoLongLoopingTracksQuieterThanTheEffects) {
    KES::cSoundGroup* music = m_bank.GetGroup("music");
    ASSERT_NE(music, nullptr);
    ASSERT_GE(music->entries.size(), 2u);
    double loudestTrack = 0.0;
    for (const auto& [name, entry] : music->entries) {
        SCOPED_TRACE(name);
        ASSERT_NE(entry->sound, nullptr);
        EXPECT_FALSE(entry->sound->IsWholeFile());
        EXPECT_EQ(entry->sound->OutputChannels(), 2);
        EXPECT_EQ(entry->sound->SampleRate(), 44100);
        EXPECT_GE(entry->sound->TotalTime(), 60.0);
        loudestTrack =
            std::max(loudestTrack, FilePeak(ResourcesFolder() / "data/share/sound" / (name + ".ogg")));
    }
    // Starts at full scale and sinks to the smallest peak, while loudestTrack starts at 0 and
    // rises.
    double quietestEffect = 1.0;
    for (const char* name : kGameSounds)
        quietestEffect = std::min(
            quietestEffect, FilePeak(ResourcesFolder() / "data/share/sound" / (std::string(name) + ".ogg")));
    // Tracks that are silent or cannot be read would leave the value at 0 and pass the next
    // comparison for nothing.
    EXPECT_GT(loudestTrack, 0.05);
    // The loudest track against the quietest effect covers each pair of track and effect.
    EXPECT_LT(loudestTrack, quietestEffect);
}

TEST_F(GameSoundsTest, SoundFilesAreSmallAndNamedWithoutBlanks) {
    std::uintmax_t total = 0;
    for (const auto& file : fs::directory_iterator(ResourcesFolder() / "data/share/sound")) {
        // In a resource id the blank separates group from file, so a file name must not bring one
        // of its own.
        EXPECT_EQ(file.path().filename().string().find(' '), std::string::npos) << file.path();
        total += file.file_size();
    }
    // The limit for the whole folder is 4 MiB, 4194304 bytes.
    EXPECT_LT(total, 4u << 20);
}

TEST_F(GameSoundsTest, AClickIsHeardThroughTheBankAndFreedWithItsRecord) {
    // The audio thread has to run for the wait below, as it is what notices that a sound has
    // ended.
    StartAudioThread();
    ASSERT_EQ(m_bank.Play("btnclick"), 1);
    KES::KC_SOUND* click = m_bank.GetGroup("sounds")->Find("btnclick")->sound;
    EXPECT_TRUE(WaitUntil([&] { return !click->IsPlaying(); }, 2s));
    std::this_thread::sleep_for(50ms);

    const std::size_t listed = m_audio->sounds.size();
    // One sound per entry: the 12 effects plus the music, so 14 with two tracks.
    EXPECT_EQ(listed, std::size(kGameSounds) + m_bank.GetGroup("music")->entries.size());
    // Release gives up the groups' references, and freeing the records must then empty the
    // output's list too. The click pointer is not to be used from here on.
    for (auto& [name, group] : m_bank.groups) group->Release();
    EXPECT_GT(KES::g_Repository->FreeUnreferenced(), 0);
    EXPECT_TRUE(m_audio->sounds.empty());

    // Called here to get the recording; the later call from TearDown then has nothing left to
    // close.
    const audio_test::Recording played = Finish();
    EXPECT_GT(played.LoudSpan(), 0.01);
    EXPECT_LT(played.LoudSpan(), 0.08);
}

}  // namespace
