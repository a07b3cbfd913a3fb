#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/error.hpp"
#include "image/decoders/decoder.hpp"

namespace brivanta::image {

// One image of an ICO or CUR directory. A stored side of 0 means 256.
struct IconEntry {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t bit_count = 0; // icons only; a cursor keeps its hot spot there
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
};

// The directory of an icon (type 1) or cursor (type 2) file, each entry's bytes inside the file.
core::Result<std::vector<IconEntry>> read_icon_directory(std::span<const std::uint8_t> bytes);

// The entry to show: the deepest colour, among those the largest, and the first of equals.
const IconEntry& pick_best_icon_entry(std::span<const IconEntry> entries);

// ICO files: the best entry, a PNG payload through the PNG decoder or a device-independent bitmap
// (1, 4 and 8 bits with a palette, 24 and 32 bits; an AND mask gives transparency where the
// bitmap has no alpha of its own). `cancel` is looked at between rows.
extern const DecoderEntry kIcoDecoder;

} // namespace brivanta::image
