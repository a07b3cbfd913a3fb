/*
 * Decodes the first image of a GIF held in memory onto a BGRA picture the size of the logical
 * screen. The decoder entry at the end offers a signature test and the decode function. Decoding
 * opens giflib over the caller's bytes, skips to the first image while noting its transparent
 * index, and then places the rows one at a time. Later images are not read, and disposal and
 * timing play no part.
 */
#include "image/gif/decoder.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <gif_lib.h>

namespace brivanta::image {

namespace {

constexpr char kFormat[] = "GIF";

bool sniff(std::span<const std::uint8_t> bytes) {
    return starts_with(bytes, "GIF87a") || starts_with(bytes, "GIF89a");
}

// giflib reads through a callback; the source is the caller's buffer, read in place.
struct MemorySource {
    // Not owned: the caller's buffer must stay alive while giflib reads.
    std::span<const std::uint8_t> bytes;
    // Never exceeds bytes.size(), which keeps the subtraction in read_from_memory from wrapping.
    std::size_t position = 0;
};

// With 10 bytes left, a request for 255 copies 10 and returns 10; giflib treats the short count as
// a read failure.
int read_from_memory(GifFileType* gif, GifByteType* target, int length) {
    auto* source = static_cast<MemorySource*>(gif->UserData);
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(std::max(length, 0)),
                                                    source->bytes.size() - source->position);
    std::memcpy(target, source->bytes.data() + source->position, count);
    source->position += count;
    return static_cast<int>(count);
}

struct GifClose {
    void operator()(GifFileType* gif) const {
        int ignored = 0;
        DGifCloseFile(gif, &ignored);
    }
};
using GifOwner = std::unique_ptr<GifFileType, GifClose>;

core::Error gif_failure(int code) {
    // giflib returns null for a code it does not know.
    const char* text = GifErrorString(code);
    return decoding_failed(kFormat, text != nullptr ? text : "unknown error");
}

// Reads extension blocks up to the first image descriptor, keeping the transparent index of the
// graphic control extension that precedes it (-1 for none).
core::Result<int> skip_to_first_image(GifFileType* gif) {
    int transparent = NO_TRANSPARENT_COLOR;
    while (true) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) return gif_failure(gif->Error);
        // Only the record type has been consumed here, so the caller must read the image
        // descriptor next.
        if (record == IMAGE_DESC_RECORD_TYPE) return transparent;
        if (record == TERMINATE_RECORD_TYPE)
            return decoding_failed(kFormat, "the file holds no image");
        if (record != EXTENSION_RECORD_TYPE) return decoding_failed(kFormat, "unknown block");
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return gif_failure(gif->Error);
        if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
            GraphicsControlBlock control{};
            // A control block that cannot be parsed leaves the earlier index in force; of several
            // valid ones the last counts.
            if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                transparent = control.TransparentColor;
        }
        // The remaining sub-blocks must be drained so that the next read starts at a record type.
        while (block != nullptr) {
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return gif_failure(gif->Error);
        }
    }
}

// The rows of an interlaced image arrive in four passes: every 8th row from 0, every 8th from 4,
// every 4th from 2, every 2nd from 1.
std::vector<int> row_order(int height, bool interlaced) {
    // Entry i is the image row that the i-th decoded line belongs to. An interlaced height of 10
    // gives 0, 8, 4, 2, 6, 1, 3, 5, 7, 9; passes that start beyond a small height add nothing.
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            rows.push_back(y);
        return rows;
    }
    constexpr int kStart[] = {0, 4, 2, 1};
    constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = kStart[pass]; y < height; y += kStep[pass])
            rows.push_back(y);
    }
    return rows;
}

core::Result<BgraImage> decode(std::span<const std::uint8_t> bytes, DecodeAllowance& allowance,
                               const core::CancelToken& cancel) {
    MemorySource source{bytes, 0};
    int error = 0;
    // Declared after the source, so giflib is closed before the source it points to goes away.
    const GifOwner gif(DGifOpen(&source, read_from_memory, &error));
    if (!gif) return gif_failure(error);
    BRIVANTA_TRY(const int transparent, skip_to_first_image(gif.get()));
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return gif_failure(gif->Error);
    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* palette = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    if (palette == nullptr) return decoding_failed(kFormat, "the image has no colour table");
    if (frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 || frame.Top < 0) {
        return decoding_failed(kFormat, "image descriptor");
    }
    // The logical screen is the image's size; a screen of 0 takes the first image's extent.
    const auto screen_width =
        static_cast<std::uint32_t>(gif->SWidth > 0 ? gif->SWidth : frame.Left + frame.Width);
    // With a screen height of 0, a first image at top 5 and 20 rows high gives 25.
    const auto screen_height =
        static_cast<std::uint32_t>(gif->SHeight > 0 ? gif->SHeight : frame.Top + frame.Height);
    BRIVANTA_TRY(auto image, allocate_decoded_image(
                                 {screen_width, screen_height, SourceColorType::Rgba8}, allowance));
    // As wide as the frame, not the screen, because giflib decodes whole rows and clipping happens
    // afterwards.
    std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
    for (const int y : row_order(frame.Height, frame.Interlace)) {
        if (cancel.is_cancelled()) return image_reading_cancelled();
        if (DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR)
            return gif_failure(gif->Error);
        const auto row = static_cast<std::uint32_t>(frame.Top + y);
        // The row was decoded although it lies below the screen: the compressed data is
        // sequential, so later rows of an interlaced image depend on it.
        if (row >= screen_height) continue;
        std::uint8_t* out = image.pixels.data() + std::size_t{row} * screen_width * 4;
        for (int x = 0; x < frame.Width; ++x) {
            const auto column = static_cast<std::uint32_t>(frame.Left + x);
            const int index = line[static_cast<std::size_t>(x)];
            // Skipped pixels keep the value from allocation. A frame at left 8 and 5 wide on a
            // screen of 10 draws columns 8 and 9 and drops 10 to 12. An index outside the palette
            // is skipped here, whereas the animation code reports an error.
            if (column >= screen_width || index == transparent || index >= palette->ColorCount)
                continue;
            const GifColorType& colour = palette->Colors[index];
            std::uint8_t* p = out + std::size_t{column} * 4;
            p[0] = colour.Blue;
            p[1] = colour.Green;
            p[2] = colour.Red;
            p[3] = 255;
        }
    }
    return image;
}

} // namespace

// constinit fixes the entry at compile time, so it is ready before any dynamic initialiser runs.
constinit const DecoderEntry kGifDecoder{kFormat, ImageSourceFormat::Gif, sniff, decode};

} // namespace brivanta::image
