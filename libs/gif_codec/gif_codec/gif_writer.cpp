/*
 * Writes a GIF stream piece by piece to a sink. start sends the header and hands out the writer;
 * the loop extension, if wanted, comes next, then the frames, then finish. write_frame encodes its
 * indices and goes through write_encoded_frame, so both ways of adding a frame share one path. A
 * sink error goes back to the caller of the step that met it.
 */
#include "gif_codec/gif_writer.hpp"

#include "gif_codec/lzw.hpp"

#include <algorithm>

namespace gif_codec {
namespace {

// GIF stores numbers low byte first: 1920 = 0x0780 goes out as 0x80, 0x07.
void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

}  // namespace

std::expected<GifWriter, std::string> GifWriter::start(GifByteSink sink, std::uint16_t width, std::uint16_t height,
                                                       std::span<const std::uint8_t, 768> color_table) {
    std::vector<std::uint8_t> head{'G', 'I', 'F', '8', '9', 'a'};
    put16(head, width);
    put16(head, height);
    head.push_back(0xF7);  // global table present, 8-bit colour resolution, 256 entries
    head.push_back(0);     // background index
    head.push_back(0);     // no pixel aspect ratio
    head.insert(head.end(), color_table.begin(), color_table.end());
    GifWriter writer(std::move(sink));
    if (auto written = writer.sink_(head); !written) return std::unexpected(std::move(written.error()));
    return writer;
}

std::expected<void, std::string> GifWriter::write_loop_extension(std::uint16_t loop_count) {
    // 0x0B is the length of the 11-character identifier, and 0x03 that of the block with 0x01 and
    // the count. A count of 0 means endless looping.
    std::vector<std::uint8_t> ext{0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 0x03, 0x01};
    put16(ext, loop_count);
    ext.push_back(0);
    return sink_(ext);
}

std::expected<void, std::string> GifWriter::write_encoded_frame(const GifFrameRecord& frame) {
    // Empty data is refused because front() below needs the code size byte.
    if (finished_ || frame.data.empty()) return std::unexpected(std::string("GIF 写入状态无效"));
    std::vector<std::uint8_t> out;
    out.reserve(frame.data.size() + frame.data.size() / 255 + 32);
    out.insert(out.end(), {0x21, 0xF9, 0x04, 0x04});  // disposal 1, no user input, no transparency
    put16(out, frame.delay);
    out.insert(out.end(), {0x00, 0x00});
    out.push_back(0x2C);
    put16(out, frame.left);
    put16(out, frame.top);
    put16(out, frame.width);
    put16(out, frame.height);
    out.push_back(0x00);  // no local table, not interlaced
    out.push_back(frame.data.front());
    // Byte 0 is already out. A block's length must fit one byte, so 600 bytes of codes become
    // blocks of 255, 255 and 90, and a zero length ends the list.
    for (std::size_t at = 1; at < frame.data.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, frame.data.size() - at);
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), frame.data.begin() + static_cast<std::ptrdiff_t>(at),
                   frame.data.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    out.push_back(0x00);
    return sink_(out);
}

std::expected<void, std::string> GifWriter::write_frame(std::uint16_t left, std::uint16_t top, std::uint16_t width,
                                                        std::uint16_t height, std::uint16_t delay,
                                                        std::span<const std::uint8_t> indices) {
    return write_encoded_frame({left, top, width, height, delay, encode_gif_lzw(indices)});
}

std::expected<void, std::string> GifWriter::finish() {
    if (finished_) return std::unexpected(std::string("GIF 写入状态无效"));
    // Set before the sink is called, so even a failed trailer closes the writer and finish cannot
    // be repeated.
    finished_ = true;
    const std::uint8_t trailer = 0x3B;
    return sink_(std::span(&trailer, 1));
}

}  // namespace gif_codec
