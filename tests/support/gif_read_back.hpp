#pragma once
// Reads a GIF held in memory back with giflib, an independent decoder, for the tests of our own
// GIF writer. Only tests that link giflib include this.
#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace brivanta::testing {

struct GifMemory {
    std::vector<std::uint8_t> bytes;
    std::size_t read = 0;
};

inline int read_gif_memory(GifFileType* gif, GifByteType* out, int n) {
    auto* memory = static_cast<GifMemory*>(gif->UserData);
    const auto count = std::min<std::size_t>(static_cast<std::size_t>(n), memory->bytes.size() - memory->read);
    std::memcpy(out, memory->bytes.data() + memory->read, count);
    memory->read += count;
    return static_cast<int>(count);
}

// Null when giflib refuses the header; the caller closes it with DGifCloseFile.
inline GifFileType* open_gif_memory(GifMemory& memory) {
    int error = 0;
    return DGifOpen(&memory, read_gif_memory, &error);
}

}  // namespace brivanta::testing
