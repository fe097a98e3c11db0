#include "engine/platform/audio.h"

#include <AL/al.h>

#include <algorithm>

#include "engine/core/results.h"
#include "engine/platform/sound.h"

namespace KES {

std::recursive_mutex g_AudioLock;
int g_SourceCount = 0;
KC_AUDIO* g_Audio = nullptr;
KC_AUDIO* g_AudioInstance = nullptr;

KC_AUDIO::KC_AUDIO() {
    std::lock_guard lock(g_AudioLock);
    g_AudioInstance = this;
}

KC_AUDIO::~KC_AUDIO() {
    std::lock_guard lock(g_AudioLock);
    // The sounds belong to their resource records; they only lose their OpenAL objects here.
    for (KC_SOUND* sound : sounds) sound->Detach();
    sounds.clear();
    if (context) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        context = nullptr;
    }
    if (device) {
        alcCloseDevice(device);
        device = nullptr;
    }
    if (g_AudioInstance == this) g_AudioInstance = nullptr;
}

int KC_AUDIO::Init() {
    std::lock_guard lock(g_AudioLock);
    device = alcOpenDevice(nullptr);
    if (!device) return RESULT_FAILED;
    context = alcCreateContext(device, nullptr);
    lastAlcError = alcGetError(device);
    if (!context) {
        alcCloseDevice(device);
        device = nullptr;
        return RESULT_FAILED;
    }
    alcMakeContextCurrent(context);

    const float position[3] = {1.0f, 1.0f, 1.0f};
    const float velocity[3] = {0.0f, 0.0f, 0.0f};
    const float orientation[6] = {1.0f, 1.0f, 2.0f, 0.0f, 0.0f, 0.0f};
    std::copy(std::begin(position), std::end(position), listenerPosition);
    std::copy(std::begin(velocity), std::end(velocity), listenerVelocity);
    std::copy(std::begin(orientation), std::end(orientation), listenerOrientation);
    alListenerfv(AL_POSITION, listenerPosition);
    alListenerfv(AL_VELOCITY, listenerVelocity);
    alListenerfv(AL_ORIENTATION, listenerOrientation);
    alGetError();
    lastAlcError = alcGetError(device);
    return RESULT_OK;
}

void KC_AUDIO::UpdateSounds() {
    std::lock_guard lock(g_AudioLock);
    if (!device || sounds.empty()) return;
    // Real time between updates: the frame time of the main thread is neither ours to read nor the
    // length of this thread's step. Each sound counts from its own last step, so one listed after
    // a quiet spell (or before the thread ran) does not spend that spell on its start delay.
    const auto now = std::chrono::steady_clock::now();
    for (KC_SOUND* sound : sounds) {
        const float elapsed = std::chrono::duration<float>(now - sound->m_steppedAt).count();
        sound->m_steppedAt = now;
        sound->Update(elapsed);
    }
}

KC_SOUND* KC_AUDIO::CreateSound(const void* data, std::size_t size, std::uint32_t bufferCount,
                                bool wholeFile) {
    {
        std::lock_guard lock(g_AudioLock);
        if (!g_AudioInstance) return nullptr;
    }
    // Decoding takes the lock only for its buffer set-up, so that a long whole-file decode never
    // holds up the audio thread.
    auto* sound = new KC_SOUND;
    if (sound->Open(data, size, bufferCount, wholeFile) != RESULT_OK) {
        delete sound;
        return nullptr;
    }
    std::lock_guard lock(g_AudioLock);
    if (!g_AudioInstance) {
        delete sound;
        return nullptr;
    }
    sound->m_steppedAt = std::chrono::steady_clock::now();
    g_AudioInstance->sounds.push_back(sound);
    return sound;
}

int KC_AUDIO::RemoveSound(KC_SOUND* sound) {
    std::lock_guard lock(g_AudioLock);
    KC_AUDIO* audio = g_AudioInstance;
    if (!audio || !sound) return RESULT_FAILED;
    if (std::find(audio->sounds.begin(), audio->sounds.end(), sound) == audio->sounds.end())
        return RESULT_FAILED;
    delete sound;  // closes it and takes it off the list
    return RESULT_OK;
}

void KC_AUDIO::Unlist(KC_SOUND* sound) {
    std::lock_guard lock(g_AudioLock);
    sounds.erase(std::remove(sounds.begin(), sounds.end(), sound), sounds.end());
}

}  // namespace KES
