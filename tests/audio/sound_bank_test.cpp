// The sound bank: the sound list, play by name, group volumes and the music playlist.
#include <gtest/gtest.h>

#include <AL/al.h>

#include <map>
#include <mutex>

#include "audio_test_support.h"
#include "engine/core/app.h"
#include "engine/platform/audio.h"
#include "engine/platform/sound.h"
#include "engine/platform/sound_bank.h"

namespace {

using audio_test::AudioOutputTest;
using audio_test::ToneOgg;
using audio_test::WaitUntil;
using namespace std::chrono_literals;
using SND_INFO = KES::cSoundGroup::SND_INFO;

// A parse failure is reported but does not stop the test; the document comes back anyway, and the
// caller's own assertions catch what it lacks.
pugi::xml_document Parse(const char* text) {
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(text));
    return document;
}

// Pins down how attributes are read. For streamed, the values 1, yes, T and true count as true,
// while 0, false, an empty value and no attribute count as false. A cnt_buffers that is no number
// gives 0, and an absent path gives an empty string.
TEST(SoundListTest, EntriesReadTheirAttributes) {
    const pugi::xml_document document = Parse(R"(<sound>
      <group name="sounds">
        <snd name="s1" path="data/share/sound a.ogg" streamed="1" cnt_buffers="3" looped="yes"/>
        <snd name="s2" path="p" streamed="yes"/>
        <snd name="s3" path="p" streamed="T"/>
        <snd name="s4" path="p" streamed="0" looped="false"/>
        <snd name="s5" path="p" streamed=""/>
        <snd name="s6" path="p"/>
        <snd name="s7" streamed="true"/>
        <snd name="s8" path="p" streamed="false" cnt_buffers="x"/>
      </group>
    </sound>)");
    KES::cSoundBank bank;
    bank.Load(document.child("sound"));
    KES::cSoundGroup* group = bank.GetGroup("sounds");
    ASSERT_NE(group, nullptr);
    // What each entry above must become, in the same order; a new snd line needs a row here, or
    // the size check fails.
    const struct {
        const char* name;
        const char* path;
        bool streamed;
        unsigned buffers;
        bool looped;
    } cases[] = {
        {"s1", "data/share/sound a.ogg", true, 3, true},
        {"s2", "p", true, 0, false},
        {"s3", "p", true, 0, false},
        {"s4", "p", false, 0, false},
        {"s5", "p", false, 0, false},
        {"s6", "p", false, 0, false},
        {"s7", "", true, 0, false},
        {"s8", "p", false, 0, false},
    };
    EXPECT_EQ(group->entries.size(), std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SND_INFO* entry = group->Find(c.name);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->name, c.name);
        EXPECT_EQ(entry->path, c.path);
        EXPECT_EQ(entry->streamed, c.streamed);
        EXPECT_EQ(entry->cntBuffers, c.buffers);
        EXPECT_EQ(entry->looped, c.looped);
        // Reading the list makes no sounds yet; that is the part of the group's own Load.
        EXPECT_EQ(entry->sound, nullptr);
    }
    // A group starts at full volume with its playlist off.
    EXPECT_EQ(group->volume, 1.0f);
    EXPECT_FALSE(group->playlistRunning);
}

// A repeated group name replaces the whole group and does not merge: the second music drops both a
// and b and leaves c alone. Within a group a repeated entry name keeps the later path. The tags
// differ from the test above, so entries are recognised whatever their element is called.
TEST(SoundListTest, LaterGroupsAndEntriesOfTheSameNameReplaceEarlierOnes) {
    const pugi::xml_document document = Parse(R"(<sound>
      <group name="music"><t name="a" path="first"/><t name="b" path="kept"/></group>
      <group name="sounds"><s name="x" path="one"/><s name="x" path="two"/></group>
      <group name="music"><t name="c" path="second"/></group>
    </sound>)");
    KES::cSoundBank bank;
    bank.Load(document.child("sound"));
    // Three group elements, but two different names.
    EXPECT_EQ(bank.groups.size(), 2u);
    KES::cSoundGroup* music = bank.GetGroup("music");
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->entries.size(), 1u);
    EXPECT_EQ(music->Find("a"), nullptr);
    ASSERT_NE(music->Find("c"), nullptr);
    KES::cSoundGroup* sounds = bank.GetGroup("sounds");
    ASSERT_NE(sounds, nullptr);
    ASSERT_EQ(sounds->entries.size(), 1u);
    EXPECT_EQ(sounds->Find("x")->path, "two");
    EXPECT_EQ(bank.GetGroup("other"), nullptr);
}

// A bank over real sounds whose bytes the fixture keeps; the loader counts references.
class SoundBankTest : public AudioOutputTest {
protected:
    // Puts a loader in place of the repository's. It makes one sound per id and hands the same one
    // out again, counting each request; an unknown id gives null and counts nothing. Because the
    // sound is made once, the first request decides its buffers and wholeFile. Giving a sound back
    // lowers the count and frees nothing, so the sound lives until the base fixture removes it.
    void SetUp() override {
        AudioOutputTest::SetUp();
        KES::SetSoundLoader(KES::KS_SOUND_LOADER{
            [this](const std::string& id, std::uint32_t buffers, bool wholeFile) -> KES::KC_SOUND* {
                auto it = m_files.find(id);
                if (it == m_files.end()) return nullptr;
                // A reference to the map's slot, so the assignment below stores the new sound for
                // later requests.
                KES::KC_SOUND*& sound = m_loaded[id];
                if (!sound)
                    sound =
                        KES::KC_AUDIO::CreateSound(it->second.data(), it->second.size(), buffers, wholeFile);
                if (sound) ++m_references[sound];
                return sound;
            },
            [this](KES::KC_SOUND* sound) { --m_references[sound]; }});
    }
    // The loader's lambdas hold this fixture's address, so the repository loader goes back in
    // before the fixture ends.
    void TearDown() override {
        KES::SetSoundLoader(KES::RepositorySoundLoader());
        AudioOutputTest::TearDown();
    }

    // The sounds read these bytes in place, and a map does not move its values when others are
    // added. An id must not be added again once its sound exists, as that would replace the bytes
    // underneath it.
    void AddFile(const std::string& id, double seconds) { m_files[id] = ToneOgg(seconds, 2); }

    // Loads the sounds of the named group alone; other groups in the list get their entries
    // without sounds. The document ends with this call, so the bank cannot lean on it. Null when
    // the list has no such group.
    KES::cSoundGroup* LoadGroup(const char* xml, const char* name) {
        pugi::xml_document document;
        EXPECT_TRUE(document.load_string(xml));
        m_bank.Load(document.child("sound"));
        KES::cSoundGroup* group = m_bank.GetGroup(name);
        if (group) group->Load();
        return group;
    }

    // Holds the audio lock so that the audio thread cannot change the sound's source during the
    // query. A gain is never negative, so -1 shows that OpenAL gave no value.
    static ALfloat SourceGain(const KES::KC_SOUND* sound) {
        std::lock_guard lock(KES::g_AudioLock);
        ALfloat gain = -1.0f;
        alGetSourcef(sound->Source(), AL_GAIN, &gain);
        return gain;
    }

    std::map<std::string, std::vector<std::uint8_t>> m_files;
    std::map<std::string, KES::KC_SOUND*> m_loaded;
    std::map<KES::KC_SOUND*, int> m_references;
    KES::cSoundBank m_bank;
};

// Goes through the ways Play can fail, each giving -1: no group yet, an entry whose file the
// loader does not know, and a name without an entry.
TEST_F(SoundBankTest, PlayByNameNeedsGroupEntryAndSound) {
    AddFile("fx click.ogg", 0.3);
    EXPECT_EQ(m_bank.Play("click"), -1);  // no group "sounds"
    KES::cSoundGroup* sounds = LoadGroup(R"(<sound><group name="sounds">
        <s name="click" path="fx click.ogg" streamed="1"/>
        <s name="missing" path="fx nothing.ogg" streamed="1"/>
      </group></sound>)",
                                         "sounds");
    ASSERT_NE(sounds, nullptr);
    EXPECT_EQ(sounds->Find("missing")->sound, nullptr);
    EXPECT_EQ(m_bank.Play("missing"), -1);
    EXPECT_EQ(m_bank.Play("unknown"), -1);
    ASSERT_EQ(m_bank.Play("click"), 1);
    EXPECT_TRUE(sounds->Find("click")->sound->IsPlaying());
    // An entry marked streamed is expected to be decoded whole, so the attribute sets the loader's
    // wholeFile argument.
    EXPECT_TRUE(sounds->Find("click")->sound->IsWholeFile());
}

// Tells a restart from a sound that simply plays on by the source's position: beyond 0.2 s after a
// 300 ms wait, then below 0.1 s right after the second Play. The tone lasts 2 s so that it cannot
// end in between.
TEST_F(SoundBankTest, PlayingAPlayingEntryRestartsIt) {
    AddFile("fx long.ogg", 2.0);
    KES::cSoundGroup* sounds = LoadGroup(
        R"(<sound><group name="sounds"><s name="long" path="fx long.ogg" streamed="1"/></group></sound>)",
        "sounds");
    KES::KC_SOUND* sound = sounds->Find("long")->sound;
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(m_bank.Play("long"), 1);
    std::this_thread::sleep_for(300ms);
    // Reads the position under the audio lock, with -1 for no answer.
    auto offset = [&] {
        std::lock_guard lock(KES::g_AudioLock);
        ALfloat seconds = -1.0f;
        alGetSourcef(sound->Source(), AL_SEC_OFFSET, &seconds);
        return seconds;
    };
    EXPECT_GT(offset(), 0.2f);
    ASSERT_EQ(m_bank.Play("long"), 1);
    EXPECT_LT(offset(), 0.1f);
    EXPECT_TRUE(sound->IsPlaying());
}

// A muted group is no error to the caller: Play and PlayEntry both return 1 and leave the sound
// stopped. A volume below 0 is treated like 0.
TEST_F(SoundBankTest, VolumeZeroStartsNothingButReportsSuccess) {
    AddFile("fx click.ogg", 0.3);
    KES::cSoundGroup* sounds = LoadGroup(
        R"(<sound><group name="sounds"><s name="click" path="fx click.ogg"/></group></sound>)", "sounds");
    for (float volume : {0.0f, -0.5f}) {
        sounds->SetVolume(volume);
        EXPECT_EQ(m_bank.Play("click"), 1);
        EXPECT_FALSE(sounds->Find("click")->sound->IsPlaying());
        EXPECT_EQ(sounds->PlayEntry(sounds->Find("click")), 1);
        EXPECT_FALSE(sounds->Find("click")->sound->IsPlaying());
    }
    // The group's volume is still -0.5 here, so the null entry is refused before the volume is
    // looked at.
    EXPECT_EQ(sounds->PlayEntry(nullptr), -1);
    // The thread gets 200 ms to start something it should not; after that the recording must hold
    // no loud sample at all.
    StartAudioThread();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(Finish().LoudSpan(), 0.0);
}

// Uses one entry of each kind, decoded whole and not, since a volume change has to reach the
// sources of both.
TEST_F(SoundBankTest, GroupVolumeReachesPlayingSourcesClamped) {
    AddFile("fx a.ogg", 1.0);
    AddFile("fx b.ogg", 1.0);
    KES::cSoundGroup* sounds = LoadGroup(R"(<sound><group name="sounds">
        <s name="a" path="fx a.ogg" streamed="1"/><s name="b" path="fx b.ogg"/></group></sound>)",
                                         "sounds");
    // Set before Play, so the sources must start with this gain and not with 1.
    sounds->SetVolume(0.25f);
    ASSERT_EQ(m_bank.Play("a"), 1);
    ASSERT_EQ(m_bank.Play("b"), 1);
    EXPECT_EQ(SourceGain(sounds->Find("a")->sound), 0.25f);
    const struct {
        float volume;
        // The source's gain is held to 0..1: 50 becomes 1 and -3 becomes 0, while the group keeps
        // the number it was given. The zero cases do not stop the sounds, and their sources can
        // still be asked.
        float gain;
    } cases[] = {{0.8f, 0.8f}, {50.0f, 1.0f}, {-3.0f, 0.0f}, {0.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        sounds->SetVolume(c.volume);
        EXPECT_EQ(sounds->volume, c.volume);  // the callers' scale is kept
        EXPECT_EQ(SourceGain(sounds->Find("a")->sound), c.gain);
        EXPECT_EQ(SourceGain(sounds->Find("b")->sound), c.gain);
    }
}

// Volume 0 during a track differs from volume 0 before a start: the running track plays on unheard
// to its end. The playlist then moves to the second entry but does not start it.
TEST_F(SoundBankTest, MusicVolumeZeroSilencesTheTrackAndThePlaylistAdvances) {
    AddFile("music one.ogg", 2.0);
    AddFile("music two.ogg", 2.0);
    KES::cSoundGroup* music = LoadGroup(R"(<sound><group name="music">
        <t name="one" path="music one.ogg"/><t name="two" path="music two.ogg"/></group></sound>)",
                                        "music");
    StartAudioThread();
    ASSERT_EQ(music->StartPlaylist(), 1);
    std::this_thread::sleep_for(400ms);
    music->SetVolume(0.0f);
    EXPECT_EQ(SourceGain(music->Find("one")->sound), 0.0f);
    EXPECT_TRUE(music->Find("one")->sound->IsPlaying());
    // About 1.6 s of the track remain, so 4 s leaves ample room.
    ASSERT_TRUE(WaitUntil([&] { return !music->Find("one")->sound->IsPlaying(); }, 4s));
    music->UpdatePlaylist();
    EXPECT_EQ(music->CurrentEntry()->name, "two");
    EXPECT_FALSE(music->Find("two")->sound->IsPlaying());
    // Some 0.4 s were audible before the volume went to 0. The lower limit shows that the music
    // was heard at all.
    const double heard = Finish().LoudSpan();
    EXPECT_GT(heard, 0.2);
    EXPECT_LT(heard, 1.2);  // the two-second track went silent once its volume was 0
}

// The list gives c, a, b on purpose, so that order of names and order in the file cannot be
// confused.
TEST_F(SoundBankTest, PlaylistPlaysInNameOrderAndWraps) {
    for (const char* id : {"music a.ogg", "music b.ogg", "music c.ogg"}) AddFile(id, 0.4);
    KES::cSoundGroup* music = LoadGroup(R"(<sound><group name="music">
        <t name="c" path="music c.ogg"/><t name="a" path="music a.ogg"/><t name="b" path="music b.ogg"/>
      </group></sound>)",
                                        "music");
    StartAudioThread();
    m_bank.playlistUpdate = true;
    // Update looks at the playlist once the frame times have added up to this interval.
    m_bank.checkInterval = 2.5f;
    m_bank.accumulator = 0.0f;
    ASSERT_EQ(music->StartPlaylist(), 1);
    EXPECT_TRUE(music->playlistRunning);

    // The frame time is a global, so its value is put back at the end for later tests.
    const float savedDelta = KES::g_DeltaTime;
    // A frame as long as the interval, which makes the next Update look at the playlist.
    auto check = [&] {
        KES::g_DeltaTime = 2.5f;
        m_bank.Update();
    };
    std::string order = music->CurrentEntry()->name;
    for (int step = 0; step < 4; ++step) {
        const KES::KC_SOUND* playing = music->CurrentEntry()->sound;
        EXPECT_TRUE(playing->IsPlaying());
        // A check while the track plays keeps it.
        check();
        EXPECT_EQ(music->CurrentEntry()->sound, playing);
        // The track's end alone changes nothing; the playlist moves on at the next check, as the
        // following steps show.
        ASSERT_TRUE(WaitUntil([&] { return !playing->IsPlaying(); }, 2s));
        // Frame time short of the interval: no step yet.
        KES::g_DeltaTime = 1.0f;
        // 1.0 s is below the 2.5 s interval, so the ended track must still be the current one.
        m_bank.Update();
        EXPECT_EQ(music->CurrentEntry()->sound, playing);
        check();
        order += music->CurrentEntry()->name;
    }
    KES::g_DeltaTime = savedDelta;
    // The first entry plus one letter for each of the four steps: a, then b, c, a, b.
    EXPECT_EQ(order, "abcab");
}

// With one entry the next one is that same entry, so an ended track starts again. A group without
// entries refuses to start and must not be left marked as running.
TEST_F(SoundBankTest, PlaylistOfOneEntryReplaysItAndEmptyGroupDoesNotStart) {
    AddFile("music only.ogg", 0.15);
    KES::cSoundGroup* music = LoadGroup(R"(<sound>
        <group name="music"><t name="only" path="music only.ogg"/></group>
        <group name="empty"/></sound>)",
                                        "music");
    EXPECT_EQ(m_bank.GetGroup("empty")->StartPlaylist(), -1);
    EXPECT_FALSE(m_bank.GetGroup("empty")->playlistRunning);
    StartAudioThread();
    ASSERT_EQ(music->StartPlaylist(), 1);
    KES::KC_SOUND* sound = music->Find("only")->sound;
    ASSERT_TRUE(WaitUntil([&] { return !sound->IsPlaying(); }, 2s));
    // Called directly, so no frame time or interval is involved.
    music->UpdatePlaylist();
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_EQ(music->CurrentEntry()->name, "only");
}

// StartPlaylist reports success and stays on a although its file is unknown to the loader. The
// next update finds nothing playing there and moves on to b, so one bad entry does not hold up the
// music.
TEST_F(SoundBankTest, PlaylistPassesOverEntriesWithoutSound) {
    AddFile("music b.ogg", 0.15);
    KES::cSoundGroup* music = LoadGroup(R"(<sound><group name="music">
        <t name="a" path="music gone.ogg"/><t name="b" path="music b.ogg"/></group></sound>)",
                                        "music");
    ASSERT_EQ(music->StartPlaylist(), 1);
    EXPECT_EQ(music->CurrentEntry()->name, "a");
    music->UpdatePlaylist();
    EXPECT_EQ(music->CurrentEntry()->name, "b");
    EXPECT_TRUE(music->Find("b")->sound->IsPlaying());
}

// Follows the reference count of one sound behind two entries: 2 after loading, still 2 after a
// second Load, and 0 after Release, as each entry gives back its own reference.
TEST_F(SoundBankTest, EntriesSharingAFileShareTheSoundAndReleaseDropsThePointers) {
    AddFile("fx click.ogg", 0.2);
    KES::cSoundGroup* sounds = LoadGroup(R"(<sound><group name="sounds">
        <s name="one" path="fx click.ogg" streamed="1"/><s name="two" path="fx click.ogg" streamed="1"/>
      </group></sound>)",
                                         "sounds");
    KES::KC_SOUND* shared = sounds->Find("one")->sound;
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(sounds->Find("two")->sound, shared);
    EXPECT_EQ(m_references[shared], 2);
    sounds->Load();  // entries that have their sound keep it
    EXPECT_EQ(m_references[shared], 2);
    sounds->Release();
    EXPECT_EQ(m_references[shared], 0);
    // Release clears the sound pointers but keeps the entries, so Find still works and Play
    // returns -1 for want of a sound. Clear is what removes the groups.
    EXPECT_EQ(sounds->Find("one")->sound, nullptr);
    EXPECT_EQ(m_bank.Play("one"), -1);
    m_bank.Clear();
    EXPECT_EQ(m_bank.GetGroup("sounds"), nullptr);
}

}  // namespace
