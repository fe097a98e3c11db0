#include "engine/platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace KES {

KEFolderLock KC_FOLDER_LOCK::Take(const std::string& folder) {
    Release();
    // Closed on exec: a program the game starts (a link opened at exit) must not keep the lock.
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return KEFolderLock::Unavailable;
    int result = 0;
    do {
        result = flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        m_fd = fd;
        return KEFolderLock::Held;
    }
    const int error = errno;
    close(fd);
    errno = error;
    return error == EWOULDBLOCK ? KEFolderLock::Busy : KEFolderLock::Unavailable;
}

void KC_FOLDER_LOCK::Release() {
    if (m_fd < 0) return;
    close(m_fd);  // the lock goes with the last descriptor of its open file
    m_fd = -1;
}

}  // namespace KES
