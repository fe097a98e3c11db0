#pragma once
// One process at a time on a folder: an advisory lock (flock) on the folder itself, held while the
// object lives. Nothing is written into the folder, so nothing it holds can stand in the lock's way,
// and the system drops the lock with the process however it ends: a killed holder blocks nothing.
#include <string>

namespace KES {

enum class KEFolderLock {
    Held,         // this object holds the lock
    Busy,         // another holder has it (another process, or another object of this one)
    Unavailable,  // the folder cannot be opened or its file system does not lock; errno tells why
};

class KC_FOLDER_LOCK {
public:
    KC_FOLDER_LOCK() = default;
    KC_FOLDER_LOCK(const KC_FOLDER_LOCK&) = delete;
    KC_FOLDER_LOCK& operator=(const KC_FOLDER_LOCK&) = delete;
    ~KC_FOLDER_LOCK() { Release(); }

    // Locks the folder at path (which must exist; a link to a folder locks that folder), without
    // waiting. A lock held before is released first.
    KEFolderLock Take(const std::string& folder);
    void Release();
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

}  // namespace KES
