#pragma once
// One untrusted input fed through the code that reads it, as the game would meet it below the
// Resources folder. Shared by the libFuzzer targets and the test that replays what they found.
#include <cstddef>
#include <cstdint>

namespace fuzz {

// Each returns whether the input was read as valid. An inconsistent result aborts.

// The bytes as a file of a folder group: packed or raw.
bool ReadFolderFile(const std::uint8_t* data, std::size_t size);
// The bytes as a zip group: every entry listed and read with and without the password "pw";
// valid when some entry was read.
bool ReadZipArchive(const std::uint8_t* data, std::size_t size);
// The bytes as an XML document.
bool LoadXml(const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
