#pragma once
// One process at a time on a folder: an advisory lock (flock) on a file in it, held while the object
// lives. The system drops the lock with the process however it ends, so a killed holder blocks
// nothing: the file it leaves is simply locked again by the next one.
#include <string>

namespace KES {

enum class KEFolderLock {
    Held,         // this object holds the lock
    Busy,         // another holder has it (another process, or another object of this one)
    Unavailable,  // the file cannot be opened or the file system does not lock; errno tells why
};

class KC_FOLDER_LOCK {
public:
    KC_FOLDER_LOCK() = default;
    KC_FOLDER_LOCK(const KC_FOLDER_LOCK&) = delete;
    KC_FOLDER_LOCK& operator=(const KC_FOLDER_LOCK&) = delete;
    ~KC_FOLDER_LOCK() { Release(); }

    // Locks the file at path (created when missing; its folder must exist), without waiting. The
    // file's contents are never read or written. A lock held before is released first.
    KEFolderLock Take(const std::string& path);
    void Release();
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

}  // namespace KES
