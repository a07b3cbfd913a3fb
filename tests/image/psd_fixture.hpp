/*
 * Serialises a small PSD description into file bytes. A test starts from small_raw, changes the
 * fields it cares about and calls bytes(), which writes the sections in file order and takes their
 * lengths from the vectors. Values are not checked, so a test can also produce headers that a
 * decoder must refuse.
 */
#pragma once

#include <cstdint>
#include <vector>

// Photoshop documents built in memory by the PSD tests.
namespace brivanta::image::psd_fixture {

// Appends the low bytes of value, most significant first: put(out, 258, 2) appends 1, 2. Higher
// bits are dropped.
inline void put(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

struct PsdFile {
    std::uint32_t version = 1;
    std::uint32_t channels = 3;
    std::uint32_t width = 2;
    std::uint32_t height = 1;
    std::uint32_t depth = 8;
    std::uint32_t mode = 3;
    std::vector<std::uint8_t> resources;
    std::vector<std::uint8_t> layers;
    std::uint32_t compression = 0;
    std::vector<std::uint8_t> image_data; // after the compression field

    std::vector<std::uint8_t> bytes() const {
        std::vector<std::uint8_t> out{'8', 'B', 'P', 'S'};
        put(out, version, 2);
        put(out, 0, 6);
        put(out, channels, 2);
        // The PSD header stores height before width.
        put(out, height, 4);
        put(out, width, 4);
        put(out, depth, 2);
        put(out, mode, 2);
        put(out, 0, 4); // colour-mode data
        put(out, resources.size(), 4);
        out.insert(out.end(), resources.begin(), resources.end());
        put(out, layers.size(), 4);
        out.insert(out.end(), layers.begin(), layers.end());
        put(out, compression, 2);
        out.insert(out.end(), image_data.begin(), image_data.end());
        return out;
    }
};

// The raw planes of a 2 × 1 image: pixel 0 is (10, 20, 30), pixel 1 is (40, 50, 60).
inline PsdFile small_raw() {
    PsdFile file;
    file.image_data = {10, 40, 20, 50, 30, 60};
    return file;
}

} // namespace brivanta::image::psd_fixture
