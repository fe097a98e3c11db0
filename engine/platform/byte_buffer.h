#pragma once
// Owned byte buffers for file contents, and the largest resource the engine will read. Sizes come
// from file headers that may lie, so every allocation is bounded and never throws.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace KES {

// No resource of this game comes near this; a header that claims more is corrupt.
constexpr std::size_t MAX_RESOURCE_SIZE = std::size_t{256} << 20;

using ByteBuffer = std::unique_ptr<std::uint8_t[]>;

// Null when size is above MAX_RESOURCE_SIZE or memory runs out.
inline ByteBuffer AllocateBytes(std::size_t size) {
    if (size > MAX_RESOURCE_SIZE + 1) return nullptr;
    return ByteBuffer(new (std::nothrow) std::uint8_t[size == 0 ? 1 : size]);
}

// Frees bytes handed out by ByteBuffer::release().
inline void FreeBytes(void* data) {
    delete[] static_cast<std::uint8_t*>(data);
}

}  // namespace KES
