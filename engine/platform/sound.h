#pragma once
// One Ogg Vorbis sound decoded from bytes in memory and played through one OpenAL source: either
// decoded whole into one buffer when opened, or streamed in 48,000-byte chunks through two queued
// buffers that the audio thread refills.
#include <AL/al.h>
#include <AL/alc.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

struct OggVorbis_File;

namespace KES {

class KC_SOUND {
public:
    static constexpr std::uint32_t STREAM_CHUNK_BYTES = 48000;
    static constexpr int STREAM_BUFFERS = 2;

    // Start delay in seconds, counted down by the audio thread before the sound plays by itself.
    float startDelay = 0.0f;
    // Played again from the start when it ends.
    bool looped = false;

    KC_SOUND();
    ~KC_SOUND();
    KC_SOUND(const KC_SOUND&) = delete;
    KC_SOUND& operator=(const KC_SOUND&) = delete;

    // 1, or -112 when the bytes are not an Ogg Vorbis stream this sound can play. The bytes are
    // read, not copied: they must outlive the sound.
    int Open(const void* data, std::size_t size, std::uint32_t bufferCount, bool wholeFile);

    // True when the sound plays (also when it played already); false without an audio device or
    // when all MAX_SOURCES sources are in use.
    bool Play();
    // Stops, gives back the source (and the streaming buffers) and rewinds. Nothing without a source.
    void Stop();
    // One step of the audio thread; `elapsed` is the real time since the previous step in seconds.
    void Update(float elapsed);
    void Close();

    bool IsPlaying() const;
    // The OpenAL source while playing, 0 otherwise.
    ALuint Source() const;
    // Stored for the next play and applied at once to a playing source; clamped to what OpenAL
    // accepts (0..1; NaN counts as 0).
    void SetGain(float gain);
    float Gain() const;

    // Length of the whole stream in seconds; 0 when not open.
    double TotalTime() const;
    bool IsWholeFile() const { return m_wholeFile; }
    std::uint32_t BufferCount() const { return m_bufferCount; }
    int OutputChannels() const { return m_format == AL_FORMAT_MONO16 ? 1 : 2; }
    long SampleRate() const { return m_rate; }
    // Bytes decoded per buffer fill when streamed; for a whole-file sound the size of the buffer
    // its stream was decoded into (the claimed length until it is decoded).
    std::size_t ChunkSize() const { return m_chunkSize; }

    // The audio output goes away: OpenAL objects are given back and the sound never plays again.
    void Detach();

    // Largest whole-file decode accepted; a stream that claims more is refused.
    static constexpr std::uint64_t MAX_WHOLE_FILE_BYTES = 256ull << 20;

private:
    friend class KC_AUDIO;

    struct MemorySource {
        const std::uint8_t* data = nullptr;
        std::size_t size = 0;
        std::size_t position = 0;
    };

    static std::size_t ReadMemory(void* destination, std::size_t size, std::size_t count, void* source);
    static int SeekMemory(void* source, std::int64_t offset, int origin);
    static long TellMemory(void* source);
    static int CloseMemory(void* source);

    // Decodes up to the chunk size into the PCM buffer and uploads it; the bytes decoded (0 at
    // the end of the stream) or a negative decoder or upload error.
    long FillBuffer(ALuint buffer);
    // Gives `frames` frames of the PCM buffer to an OpenAL buffer; false when OpenAL refused them.
    bool Upload(ALuint buffer, long frames);
    long FrameBytes() const { return OutputChannels() * 2; }
    // Decodes 16-bit frames of the output channel count; frames decoded, 0 at the end, or < 0.
    long Decode(std::int16_t* out, std::size_t capacityFrames);
    // Decodes the whole stream, at most claimedFrames, into a PCM buffer that grows with what is
    // decoded; frames decoded or < 0.
    long DecodeWhole(std::size_t claimedFrames);

    // PCM bytes per byte of Ogg Vorbis to expect at first (our sounds take 2 to 26), and the least
    // step by which a whole-file buffer grows, in frames.
    static constexpr std::size_t kPlausiblePcmPerByte = 32;
    static constexpr std::size_t kWholeGrowthFrames = 16384;
    void Rewind();
    void UpdateWholeFile();
    void UpdateStream();
    bool CheckError();

    std::size_t m_chunkSize = 0;
    std::unique_ptr<OggVorbis_File> m_decoder;
    bool m_decoderOpen = false;
    std::uint32_t m_bufferCount = 1;
    std::unique_ptr<std::int16_t[]> m_pcm;
    float m_playTime = 0.0f;
    // When the audio thread last stepped this sound, or when it was listed: a sound is never
    // charged time from before it existed.
    std::chrono::steady_clock::time_point m_steppedAt{};
    MemorySource m_memory;
    ALenum m_format = AL_FORMAT_STEREO16;
    ALuint m_source = 0;
    ALuint m_buffers[STREAM_BUFFERS] = {};
    long m_rate = 0;
    bool m_wholeFile = false;
    bool m_playing = false;
    bool m_streamEnded = false;
    float m_gain = 1.0f;
    ALCcontext* m_context = nullptr;
};

// Clamps a volume into the gain range OpenAL accepts (0..1); NaN gives 0.
float ClampGain(float gain);

}  // namespace KES
