/*
 * Turns what the engine plays into samples that a test can measure. WaveOutput points OpenAL Soft
 * at a wave file in a temporary folder through environment variables, which have to be set before
 * the library reads them; SetUp therefore asks for it ahead of opening the device. A test makes
 * sounds from bytes the fixture keeps, often ToneOgg's, and waits for them with WaitUntil. Finish
 * closes everything in a fixed order and parses the file into a Recording, whose span and peak are
 * then compared with limits.
 */
#include "audio_test_support.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/thread.h"
#include "engine/platform/audio.h"
#include "engine/platform/engine.h"
#include "engine/platform/sound.h"
#include "tools/sounds/ogg_encoder.h"

namespace audio_test {

namespace fs = std::filesystem;

// Works on sample indices and divides by the channel count to get frames. The default threshold
// 0.01 gives a limit of 327, so 328 is the first loud value. In stereo at 44100, loud samples from
// index 100 to 44201 are frames 50 to 22100, which makes 0.5 seconds. A single loud frame spans 0.
double Recording::LoudSpan(double threshold) const {
    const auto limit = static_cast<int>(threshold * 32768.0);
    // Starting past the end marks that nothing loud was found, which the test after the loop
    // relies on.
    std::size_t first = samples.size();
    std::size_t last = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(static_cast<int>(samples[i])) > limit) {
            first = std::min(first, i);
            last = i;
        }
    }
    if (first >= samples.size() || rate == 0) return 0.0;
    return static_cast<double>(last / channels - first / channels) / static_cast<double>(rate);
}

double Recording::Peak(double from, double to) const {
    if (rate == 0) return 0.0;
    // The time is cut to whole frames before multiplying by the channels, so the range starts on a
    // frame's first sample: 0.5 s in stereo at 44100 is index 44100. Clamping makes a range beyond
    // the recording empty, with peak 0.
    const std::size_t begin = std::min(samples.size(), static_cast<std::size_t>(from * rate) * channels);
    const std::size_t end = std::min(samples.size(), static_cast<std::size_t>(to * rate) * channels);
    int peak = 0;
    for (std::size_t i = begin; i < end; ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    return peak / 32768.0;
}

// The static is built on the first call and lasts for the process, so its tests share one folder
// and one file.
WaveOutput& WaveOutput::Get() {
    static WaveOutput output;
    return output;
}

WaveOutput::WaveOutput() {
    // mkdtemp writes the folder's name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/kes_audio_XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (!folder) throw std::runtime_error("no temporary folder");
    m_folder = folder;
    m_outputFolder = m_folder + "/out";
    m_file = m_outputFolder + "/played.wav";
    fs::create_directories(m_outputFolder);
    const std::string config = m_folder + "/alsoft.conf";
    // int16 is required by Read, which takes samples from 16-bit data alone.
    std::ofstream(config) << "drivers = wave\nsample-type = int16\nchannels = stereo\nfrequency = 44100\n"
                             "[wave]\nfile = "
                          << m_file << "\n";
    setenv("ALSOFT_CONF", config.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
}

// Takes the folder away together with any recording in it, so read that first.
void WaveOutput::Block() {
    fs::remove_all(m_outputFolder);
}

void WaveOutput::Unblock() {
    fs::create_directories(m_outputFolder);
}

// A file that cannot be opened gives no bytes and so an empty Recording, as does one that does not
// start with RIFF.
Recording WaveOutput::Read() const {
    Recording recording;
    std::ifstream in(m_file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Little-endian. The bytes pass through unsigned char because a plain char of 128 or more may
    // be negative and would spoil the upper bits.
    auto u16 = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[at]) |
                                     (static_cast<unsigned char>(bytes[at + 1]) << 8));
    };
    auto u32 = [&](std::size_t at) { return u16(at) | (u16(at + 2) << 16); };
    if (bytes.size() < 12 || std::string(bytes.data(), 4) != "RIFF") return recording;
    // The first chunk follows the 12 bytes of RIFF mark, size and form type.
    std::size_t at = 12;
    int bits = 0;
    while (at + 8 <= bytes.size()) {
        const std::string id(bytes.data() + at, 4);
        std::size_t size = u32(at + 4);
        const std::size_t body = at + 8;
        if (id == "fmt " && body + 16 <= bytes.size()) {
            recording.channels = static_cast<int>(u16(body + 2));
            recording.rate = static_cast<long>(u32(body + 4));
            bits = static_cast<int>(u16(body + 14));
        } else if (id == "data") {
            // A writer that did not finish leaves the size open: read to the end.
            if (size == 0 || body + size > bytes.size()) size = bytes.size() - body;
            // Needs the fmt chunk to have come first; with another sample width the samples stay
            // empty, though channels and rate are set.
            if (bits == 16) {
                recording.samples.resize(size / 2);
                for (std::size_t i = 0; i < recording.samples.size(); ++i)
                    recording.samples[i] = static_cast<std::int16_t>(u16(body + 2 * i));
            }
            break;
        }
        // Chunks are padded to an even length: a body of 5 bytes moves on by 8 + 5 + 1 = 14.
        at = body + size + (size & 1);
    }
    return recording;
}

std::vector<std::uint8_t> ToneOgg(double seconds, int channels, double frequency, double amplitude,
                                  long rate) {
    // 1.5 s at 44100 is 66150 frames, or 132300 floats in stereo, with the same value in each
    // channel of a frame.
    const auto frames = static_cast<std::size_t>(seconds * static_cast<double>(rate));
    std::vector<float> pcm(frames * channels);
    for (std::size_t i = 0; i < frames; ++i) {
        const double value = amplitude * std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / rate);
        for (int c = 0; c < channels; ++c) pcm[i * channels + c] = static_cast<float>(value);
    }
    return sounds::EncodeOggVorbis(pcm.data(), frames, channels, rate, 0.4f);
}

AudioThread::AudioThread() : m_thread(KES::StartThread(&KES::AudioThreadProc, nullptr)) {}

AudioThread::~AudioThread() {
    // The thread object is destroyed only after EndThread reports success.
    if (KES::EndThread(m_thread, -113)) KES::DestroyThread(m_thread);
}

void AudioOutputTest::SetUp() {
    // Comes first because the environment must be set before Init opens the device.
    WaveOutput::Get();
    m_audio = new KES::KC_AUDIO;
    KES::g_Audio = m_audio;
    ASSERT_EQ(m_audio->Init(), 1);
}

void AudioOutputTest::TearDown() {
    Finish();
}

// Sounds read these bytes in place. A deque keeps its elements where they are when it grows at the
// end, so earlier sounds stay valid.
KES::KC_SOUND* AudioOutputTest::Create(std::vector<std::uint8_t> bytes, bool wholeFile) {
    m_data.push_back(std::move(bytes));
    return KES::KC_AUDIO::CreateSound(m_data.back().data(), m_data.back().size(), 2, wholeFile);
}

void AudioOutputTest::StartAudioThread() {
    if (!m_thread) m_thread = std::make_unique<AudioThread>();
}

// The thread stops first so that it no longer touches the sounds, and the file is read after the
// device is gone and has finished writing. A second call, such as TearDown's after a test's own,
// finds no output and returns an empty Recording.
Recording AudioOutputTest::Finish() {
    m_thread.reset();
    if (!m_audio) return {};
    while (!m_audio->sounds.empty()) KES::KC_AUDIO::RemoveSound(m_audio->sounds.back());
    delete m_audio;
    m_audio = nullptr;
    KES::g_Audio = nullptr;
    return WaveOutput::Get().Read();
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        // Asks once more at the deadline, so a condition that came true during the last sleep
        // still counts.
        if (std::chrono::steady_clock::now() >= until) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace audio_test

// ThreadSanitizer reads this when the tests are built with it. OpenAL Soft's mixer thread hands
// buffers over with atomics in code that is not instrumented, so TSan sees its copies of buffer
// data as unsynchronized; our own code gets no such pass.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libopenal.so.1\n";
}

// libvorbisenc leaks the residue set-up of streams with more than two channels (xiph/vorbis#91);
// only the multichannel test tones are made that way.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:vorbis_encode_setup_init\n";
}
