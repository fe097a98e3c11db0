#pragma once
// Shared pieces of the audio tests: OpenAL Soft's wave writer as the output device, so that what
// was really played can be measured; test tones encoded as Ogg Vorbis; the audio thread.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace KES {
class KC_AUDIO;
class KC_SOUND;
class KC_THREAD;
}  // namespace KES

namespace audio_test {

// What the wave writer wrote: 16-bit frames.
struct Recording {
    int channels = 0;
    long rate = 0;
    std::vector<std::int16_t> samples;  // interleaved

    std::size_t Frames() const { return channels ? samples.size() / channels : 0; }
    // Seconds from the first to the last frame louder than `threshold` (0..1); 0 when none.
    double LoudSpan(double threshold = 0.01) const;
    // Largest absolute sample (0..1) of the frames in [from, to) seconds.
    double Peak(double from, double to) const;
};

// Points OpenAL Soft at its wave writer (before any device opens in this process) and tells
// where it writes. Every device opened afterwards rewrites the file.
class WaveOutput {
public:
    static WaveOutput& Get();
    Recording Read() const;
    // While blocked, the writer cannot create its file, so no device opens.
    void Block();
    void Unblock();

private:
    WaveOutput();
    std::string m_folder;
    std::string m_outputFolder;
    std::string m_file;
};

// A sine tone as Ogg Vorbis, 44.1 kHz unless told otherwise.
std::vector<std::uint8_t> ToneOgg(double seconds, int channels, double frequency = 440.0,
                                  double amplitude = 0.5, long rate = 44100);

// Runs the engine's audio thread over KES::g_Audio while it lives.
class AudioThread {
public:
    AudioThread();
    ~AudioThread();
    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;

private:
    KES::KC_THREAD* m_thread = nullptr;
};

// An audio output on the wave writer, as KES::g_Audio, with the audio thread started on demand.
// Sounds made through it read bytes the fixture keeps.
class AudioOutputTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    KES::KC_SOUND* Create(std::vector<std::uint8_t> bytes, bool wholeFile);
    void StartAudioThread();
    // Stops the thread, removes the sounds and closes the device; what was written.
    Recording Finish();

    KES::KC_AUDIO* m_audio = nullptr;
    std::deque<std::vector<std::uint8_t>> m_data;

private:
    std::unique_ptr<AudioThread> m_thread;
};

// Polls until the condition holds or the time runs out; the condition's last value.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

}  // namespace audio_test
