#pragma once
// Opening files for reading only when they are regular files. A named pipe, a device or a folder
// standing where a file is expected is refused at once: opening a pipe for reading waits for a
// writer, for ever and beyond any signal's reach.
#include <cstdio>
#include <string>

namespace KES {

// A descriptor open for reading (blocking reads, closed on exec), or -1 with errno set: EISDIR for a
// folder, EINVAL for anything else that is no regular file.
int OpenRegularFile(const std::string& path);
// The same as a binary stream for reading; null when refused.
std::FILE* OpenRegularFileStream(const std::string& path);

}  // namespace KES
