#pragma once
// The GIF89a stream: header, logical screen with a 256-entry global colour table, the looping
// extension, one graphic control extension and image per frame, the trailer. Frames arrive either
// already LZW-encoded (from the compression workers) or as indices the writer encodes itself.
#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace gif_codec {

// Receives the stream in order; an error text ends the writing.
using GifByteSink = std::function<std::expected<void, std::string>(std::span<const std::uint8_t>)>;

// One image: no local colour table, no transparency, disposal 1 (the frame stays and the next one
// is drawn over it), no user input, not interlaced.
struct GifFrameRecord {
    std::uint16_t left = 0;
    std::uint16_t top = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint16_t delay = 0;  // hundredths of a second
    std::vector<std::uint8_t> data;  // minimum code size, then the codes (encode_gif_lzw)
};

class GifWriter {
public:
    // Writes the header, the screen descriptor and the global colour table.
    static std::expected<GifWriter, std::string> start(GifByteSink sink, std::uint16_t width, std::uint16_t height,
                                                       std::span<const std::uint8_t, 768> color_table);

    std::expected<void, std::string> write_loop_extension(std::uint16_t loop_count);
    std::expected<void, std::string> write_encoded_frame(const GifFrameRecord& frame);
    // Encodes `indices` (width × height) on the caller's thread.
    std::expected<void, std::string> write_frame(std::uint16_t left, std::uint16_t top, std::uint16_t width,
                                                 std::uint16_t height, std::uint16_t delay,
                                                 std::span<const std::uint8_t> indices);
    // The trailer; nothing may be written afterwards.
    std::expected<void, std::string> finish();

private:
    explicit GifWriter(GifByteSink sink) : sink_(std::move(sink)) {}
    GifByteSink sink_;
    bool finished_ = false;
};

}  // namespace gif_codec
