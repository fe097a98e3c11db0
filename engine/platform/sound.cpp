#include "engine/platform/sound.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "engine/core/results.h"
#include "engine/platform/audio.h"

namespace KES {

namespace {

// Left and right weights of each channel of a Vorbis stream with more than two channels, in the
// Vorbis channel order; the low-frequency channel is left out.
struct ChannelWeight {
    float left;
    float right;
};

constexpr float kSide = 0.7071f;

ChannelWeight DownmixWeight(int channels, int index) {
    static constexpr ChannelWeight k3[] = {{1, 0}, {kSide, kSide}, {0, 1}};
    static constexpr ChannelWeight k4[] = {{1, 0}, {0, 1}, {kSide, 0}, {0, kSide}};
    static constexpr ChannelWeight k5[] = {{1, 0}, {kSide, kSide}, {0, 1}, {kSide, 0}, {0, kSide}};
    static constexpr ChannelWeight k6[] = {{1, 0}, {kSide, kSide}, {0, 1}, {kSide, 0}, {0, kSide}, {0, 0}};
    static constexpr ChannelWeight k7[] = {{1, 0},     {kSide, kSide}, {0, 1}, {kSide, 0},
                                           {0, kSide}, {0.5f, 0.5f},   {0, 0}};
    static constexpr ChannelWeight k8[] = {{1, 0},     {kSide, kSide}, {0, 1},     {kSide, 0},
                                           {0, kSide}, {kSide, 0},     {0, kSide}, {0, 0}};
    switch (channels) {
        case 3:
            return k3[index];
        case 4:
            return k4[index];
        case 5:
            return k5[index];
        case 6:
            return k6[index];
        case 7:
            return k7[index];
        case 8:
            return k8[index];
        default:
            return index % 2 == 0 ? ChannelWeight{1, 0} : ChannelWeight{0, 1};  // no defined order
    }
}

std::int16_t ToSample(float value) {
    const float scaled = std::nearbyint(value * 32767.0f);
    return static_cast<std::int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

// Interleaves `frames` planar float frames of any channel count into 16-bit frames of one or two
// output channels; weights are normalised, so a downmix never clips more than its inputs.
void MixFrames(float** pcm, int channels, long frames, std::int16_t* out, int outChannels) {
    if (outChannels == 1) {
        for (long i = 0; i < frames; ++i) {
            float sum = 0.0f;
            for (int c = 0; c < channels; ++c) sum += pcm[c][i];
            out[i] = ToSample(sum / static_cast<float>(channels));
        }
        return;
    }
    if (channels <= 2) {
        const float* left = pcm[0];
        const float* right = pcm[channels - 1];
        for (long i = 0; i < frames; ++i) {
            out[2 * i] = ToSample(left[i]);
            out[2 * i + 1] = ToSample(right[i]);
        }
        return;
    }
    float leftTotal = 0.0f;
    float rightTotal = 0.0f;
    for (int c = 0; c < channels; ++c) {
        leftTotal += DownmixWeight(channels, c).left;
        rightTotal += DownmixWeight(channels, c).right;
    }
    for (long i = 0; i < frames; ++i) {
        float left = 0.0f;
        float right = 0.0f;
        for (int c = 0; c < channels; ++c) {
            const ChannelWeight w = DownmixWeight(channels, c);
            left += w.left * pcm[c][i];
            right += w.right * pcm[c][i];
        }
        out[2 * i] = ToSample(leftTotal > 0 ? left / leftTotal : 0.0f);
        out[2 * i + 1] = ToSample(rightTotal > 0 ? right / rightTotal : 0.0f);
    }
}

}  // namespace

float ClampGain(float gain) {
    if (!(gain > 0.0f)) return 0.0f;  // also NaN
    return std::min(gain, 1.0f);
}

KC_SOUND::KC_SOUND() = default;

KC_SOUND::~KC_SOUND() {
    Close();
    std::lock_guard lock(g_AudioLock);
    if (g_AudioInstance) g_AudioInstance->Unlist(this);
}

std::size_t KC_SOUND::ReadMemory(void* destination, std::size_t size, std::size_t count, void* source) {
    auto* memory = static_cast<MemorySource*>(source);
    if (size == 0 || memory->position >= memory->size) return 0;
    const std::size_t items = std::min(count, (memory->size - memory->position) / size);
    std::memcpy(destination, memory->data + memory->position, items * size);
    memory->position += items * size;
    return items;
}

int KC_SOUND::SeekMemory(void* source, std::int64_t offset, int origin) {
    auto* memory = static_cast<MemorySource*>(source);
    std::int64_t base = 0;
    switch (origin) {
        case SEEK_SET:
            base = 0;
            break;
        case SEEK_CUR:
            base = static_cast<std::int64_t>(memory->position);
            break;
        case SEEK_END:
            base = static_cast<std::int64_t>(memory->size);
            break;
        default:
            return -1;
    }
    // Positions outside the data are refused, so that a read never starts past its end.
    const std::int64_t size = static_cast<std::int64_t>(memory->size);
    if (offset > size || offset < -size) return -1;
    const std::int64_t target = base + offset;
    if (target < 0 || target > size) return -1;
    memory->position = static_cast<std::size_t>(target);
    return 0;
}

long KC_SOUND::TellMemory(void* source) {
    return static_cast<long>(static_cast<MemorySource*>(source)->position);
}

int KC_SOUND::CloseMemory(void*) {
    return 0;
}

int KC_SOUND::Open(const void* data, std::size_t size, std::uint32_t bufferCount, bool wholeFile) {
    Close();
    m_bufferCount = bufferCount;
    m_wholeFile = wholeFile;
    m_memory = MemorySource{static_cast<const std::uint8_t*>(data), data ? size : 0, 0};

    static constexpr ov_callbacks kCallbacks = {&KC_SOUND::ReadMemory, &KC_SOUND::SeekMemory,
                                                &KC_SOUND::CloseMemory, &KC_SOUND::TellMemory};
    m_decoder = std::make_unique<OggVorbis_File>();
    if (!data || ov_open_callbacks(&m_memory, m_decoder.get(), nullptr, 0, kCallbacks) < 0) {
        m_decoder.reset();
        return RESULT_LOAD_FAILED;
    }
    m_decoderOpen = true;

    const vorbis_info* info = ov_info(m_decoder.get(), -1);
    const ogg_int64_t frames = ov_pcm_total(m_decoder.get(), -1);
    if (!info || info->channels < 1 || info->rate < 1 || frames < 0) {
        Close();
        return RESULT_LOAD_FAILED;
    }
    m_format = info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    m_rate = info->rate;
    m_playing = false;
    startDelay = 0.0f;

    // The stream's length as its last page claims it, in 16-bit stereo bytes.
    const std::uint64_t claimedBytes = static_cast<std::uint64_t>(frames) * 4;
    if (wholeFile && claimedBytes > MAX_WHOLE_FILE_BYTES) {
        Close();
        return RESULT_LOAD_FAILED;
    }
    m_chunkSize = wholeFile ? static_cast<std::size_t>(claimedBytes) : STREAM_CHUNK_BYTES;

    ALCcontext* context = nullptr;
    {
        std::lock_guard lock(g_AudioLock);
        context = alcGetCurrentContext();
    }
    if (!context) return RESULT_OK;  // no output: the sound exists and never plays
    long decoded = 0;
    if (wholeFile) {
        // Decoded before the lock is taken: a long stream must not hold up the audio thread.
        decoded = DecodeWhole(static_cast<std::size_t>(frames));
        if (decoded < 0) {
            Close();
            return RESULT_LOAD_FAILED;
        }
    } else {
        m_pcm = std::make_unique_for_overwrite<std::int16_t[]>(m_chunkSize / 2);
    }

    std::lock_guard lock(g_AudioLock);
    m_context = context;
    if (!wholeFile) return RESULT_OK;
    alGetError();
    alGenBuffers(1, &m_buffers[0]);
    if (alGetError() != AL_NO_ERROR) m_buffers[0] = 0;
    if (!m_buffers[0] || !Upload(m_buffers[0], decoded)) {
        Close();
        return RESULT_LOAD_FAILED;
    }
    // The samples now live in OpenAL.
    m_pcm.reset();
    return RESULT_OK;
}

long KC_SOUND::Decode(std::int16_t* out, std::size_t capacityFrames) {
    const int outChannels = OutputChannels();
    std::size_t total = 0;
    while (total < capacityFrames) {
        float** pcm = nullptr;
        int link = 0;
        const long want = static_cast<long>(std::min<std::size_t>(capacityFrames - total, 4096));
        const long got = ov_read_float(m_decoder.get(), &pcm, static_cast<int>(want), &link);
        if (got == 0) break;
        if (got == OV_HOLE) continue;  // a gap in the data; decoding goes on after it
        if (got < 0) return total > 0 ? static_cast<long>(total) : got;
        // A chained stream may change its channel count from one link to the next.
        const vorbis_info* info = ov_info(m_decoder.get(), link);
        if (!info || info->channels < 1) return total > 0 ? static_cast<long>(total) : OV_EBADLINK;
        MixFrames(pcm, info->channels, got, out + total * outChannels, outChannels);
        total += static_cast<std::size_t>(got);
    }
    return static_cast<long>(total);
}

long KC_SOUND::DecodeWhole(std::size_t claimedFrames) {
    // The claimed length bounds the buffer but does not size it: it is only the last page's word,
    // and a file of a few kilobytes may claim an hour. The buffer starts at what the file can
    // plausibly hold and grows as decoding really yields frames.
    const std::size_t channels = static_cast<std::size_t>(OutputChannels());
    const auto frameBytes = static_cast<std::size_t>(FrameBytes());
    const std::size_t plausibleFrames = m_memory.size * kPlausiblePcmPerByte / frameBytes;
    std::size_t capacity = std::min(claimedFrames, std::max(plausibleFrames, kWholeGrowthFrames));
    m_pcm = std::make_unique_for_overwrite<std::int16_t[]>(capacity * channels);
    std::size_t total = 0;
    for (;;) {
        if (total == capacity) {
            if (capacity == claimedFrames) break;
            const std::size_t larger = std::min(claimedFrames, std::max(capacity * 2, kWholeGrowthFrames));
            auto grown = std::make_unique_for_overwrite<std::int16_t[]>(larger * channels);
            std::memcpy(grown.get(), m_pcm.get(), total * channels * sizeof(std::int16_t));
            m_pcm = std::move(grown);
            capacity = larger;
        }
        const std::size_t wanted = capacity - total;
        const long got = Decode(m_pcm.get() + total * channels, wanted);
        if (got < 0) return total > 0 ? static_cast<long>(total) : got;
        total += static_cast<std::size_t>(got);
        if (static_cast<std::size_t>(got) < wanted) break;  // the end of the stream
    }
    m_chunkSize = capacity * frameBytes;
    return static_cast<long>(total);
}

bool KC_SOUND::Upload(ALuint buffer, long frames) {
    alGetError();
    alBufferData(buffer, m_format, m_pcm.get(), static_cast<ALsizei>(frames * FrameBytes()),
                 static_cast<ALsizei>(m_rate));
    return alGetError() == AL_NO_ERROR;
}

long KC_SOUND::FillBuffer(ALuint buffer) {
    if (!m_decoderOpen || !m_pcm) return OV_EINVAL;
    const long frames = Decode(m_pcm.get(), m_chunkSize / FrameBytes());
    if (frames <= 0) return frames;
    if (!Upload(buffer, frames)) return OV_EFAULT;
    return frames * FrameBytes();
}

void KC_SOUND::Rewind() {
    if (m_decoderOpen) ov_pcm_seek(m_decoder.get(), 0);
    m_streamEnded = false;
}

bool KC_SOUND::Play() {
    std::lock_guard lock(g_AudioLock);
    if (!m_context || !m_decoderOpen) return false;
    if (m_playing) return true;
    if (g_SourceCount >= MAX_SOURCES) return false;

    alGetError();  // whatever failed before is not this sound's business
    alGenSources(1, &m_source);
    if (alGetError() != AL_NO_ERROR) {
        m_source = 0;
        return false;
    }
    ++g_SourceCount;
    m_playing = true;
    m_playTime = 0.0f;
    alSourcef(m_source, AL_GAIN, m_gain);
    if (m_wholeFile) {
        alSourcei(m_source, AL_BUFFER, static_cast<ALint>(m_buffers[0]));
    } else {
        // Each buffer is filled before it is queued: OpenAL refuses to queue a buffer without the
        // stream's format behind one that has it.
        alGenBuffers(STREAM_BUFFERS, m_buffers);
        if (CheckError()) return false;
        m_streamEnded = false;
        for (ALuint buffer : m_buffers) {
            const long bytes = FillBuffer(buffer);
            if (bytes <= 0) {
                m_streamEnded = true;
                break;
            }
            alSourceQueueBuffers(m_source, 1, &buffer);
            if (CheckError()) return false;
        }
    }
    alSourcePlay(m_source);
    return !CheckError();
}

void KC_SOUND::Stop() {
    std::lock_guard lock(g_AudioLock);
    if (!m_context || !m_source) return;
    Rewind();
    alSourceStop(m_source);
    alDeleteSources(1, &m_source);
    m_source = 0;
    --g_SourceCount;
    if (!m_wholeFile) {
        alDeleteBuffers(STREAM_BUFFERS, m_buffers);
        std::fill(std::begin(m_buffers), std::end(m_buffers), 0u);
    }
    alGetError();
    m_playing = false;
}

bool KC_SOUND::CheckError() {
    if (alGetError() == AL_NO_ERROR) return false;
    Stop();
    return true;
}

void KC_SOUND::Update(float elapsed) {
    std::lock_guard lock(g_AudioLock);
    if (startDelay > 0.0f) {
        startDelay -= elapsed;
        if (startDelay <= 0.0f) {
            startDelay = 0.0f;
            Play();
        }
        return;
    }
    if (!m_context || !m_source || !m_playing) return;
    alGetError();
    if (m_wholeFile)
        UpdateWholeFile();
    else
        UpdateStream();
    if (m_playing) m_playTime += elapsed;
}

void KC_SOUND::UpdateWholeFile() {
    ALint state = AL_STOPPED;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    if (CheckError() || state == AL_PLAYING) return;
    Stop();
    if (looped) Play();
}

void KC_SOUND::UpdateStream() {
    // The state first: a source that stopped stays stopped, so the counts read after it agree.
    ALint state = AL_STOPPED;
    ALint processed = 0;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    if (CheckError()) return;

    // One refill per update while playing; a source that ran dry takes back every played buffer
    // before it starts again, so that nothing is heard twice.
    const ALint refills = state == AL_PLAYING ? std::min<ALint>(processed, 1) : processed;
    for (ALint i = 0; i < refills; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_source, 1, &buffer);
        if (CheckError()) return;
        if (m_streamEnded) continue;
        long bytes = FillBuffer(buffer);
        if (bytes == 0 && looped) {
            Rewind();
            bytes = FillBuffer(buffer);
        }
        if (bytes <= 0) {
            // End of the stream (or a decoder error): what is queued still plays out.
            Rewind();
            m_streamEnded = true;
            continue;
        }
        alSourceQueueBuffers(m_source, 1, &buffer);
        if (CheckError()) return;
    }
    if (state == AL_PLAYING) return;

    ALint queued = 0;
    alGetSourcei(m_source, AL_BUFFERS_QUEUED, &queued);
    if (CheckError()) return;
    if (queued == 0) {
        Stop();  // everything was heard
        return;
    }
    alSourcePlay(m_source);
    CheckError();
}

void KC_SOUND::Close() {
    std::lock_guard lock(g_AudioLock);
    Detach();
    if (m_decoderOpen) ov_clear(m_decoder.get());
    m_decoderOpen = false;
    m_decoder.reset();
    m_pcm.reset();
    m_playing = false;
    m_streamEnded = false;
    m_memory = MemorySource{};
}

void KC_SOUND::Detach() {
    std::lock_guard lock(g_AudioLock);
    Stop();
    if (m_context && m_buffers[0]) {
        alDeleteBuffers(1, &m_buffers[0]);
        alGetError();
    }
    std::fill(std::begin(m_buffers), std::end(m_buffers), 0u);
    m_context = nullptr;
}

bool KC_SOUND::IsPlaying() const {
    std::lock_guard lock(g_AudioLock);
    return m_playing;
}

ALuint KC_SOUND::Source() const {
    std::lock_guard lock(g_AudioLock);
    return m_source;
}

void KC_SOUND::SetGain(float gain) {
    std::lock_guard lock(g_AudioLock);
    m_gain = ClampGain(gain);
    if (m_context && m_source) {
        alSourcef(m_source, AL_GAIN, m_gain);
        alGetError();
    }
}

float KC_SOUND::Gain() const {
    std::lock_guard lock(g_AudioLock);
    return m_gain;
}

double KC_SOUND::TotalTime() const {
    std::lock_guard lock(g_AudioLock);
    if (!m_decoderOpen) return 0.0;
    const double seconds = ov_time_total(m_decoder.get(), -1);
    return seconds > 0.0 ? seconds : 0.0;
}

}  // namespace KES
