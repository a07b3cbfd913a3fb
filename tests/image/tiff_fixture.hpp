#pragma once

#include <cstdint>
#include <vector>

// Classic little-endian TIFF files built in memory by the TIFF tests.
namespace brivanta::image::tiff_fixture {

// A classic little-endian TIFF built in memory: directories laid out one after another behind the
// header, each with inline entries and a next pointer chosen by index (-1: none).
struct Entry {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    std::uint32_t value;
};
struct Directory {
    std::vector<Entry> entries;
    int next = -1;
};

inline void put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    put16(out, at, v);
    put16(out, at + 2, v >> 16);
}

inline std::uint32_t directory_offset(const std::vector<Directory>& dirs, std::size_t index) {
    std::uint32_t offset = 8;
    for (std::size_t i = 0; i < index; ++i) offset += 2 + 12 * static_cast<std::uint32_t>(dirs[i].entries.size()) + 4;
    return offset;
}

// `pointer_to(i)` in an entry's value stands for the offset of directory i.
constexpr std::uint32_t kPointerFlag = 0x8000'0000;
inline std::uint32_t pointer_to(std::uint32_t index) { return kPointerFlag | index; }

inline std::vector<std::uint8_t> build_tiff(const std::vector<Directory>& dirs, std::size_t tail = 0) {
    std::vector<std::uint8_t> out(directory_offset(dirs, dirs.size()) + tail, 0);
    out[0] = out[1] = 'I';
    put16(out, 2, 42);
    put32(out, 4, 8);
    for (std::size_t d = 0; d < dirs.size(); ++d) {
        std::size_t at = directory_offset(dirs, d);
        put16(out, at, static_cast<std::uint32_t>(dirs[d].entries.size()));
        at += 2;
        for (const Entry& e : dirs[d].entries) {
            put16(out, at, e.tag);
            put16(out, at + 2, e.type);
            put32(out, at + 4, e.count);
            const std::uint32_t value =
                (e.value & kPointerFlag) ? directory_offset(dirs, e.value & ~kPointerFlag) : e.value;
            put32(out, at + 8, value);
            at += 12;
        }
        put32(out, at, dirs[d].next < 0 ? 0 : directory_offset(dirs, static_cast<std::size_t>(dirs[d].next)));
    }
    return out;
}

} // namespace brivanta::image::tiff_fixture
