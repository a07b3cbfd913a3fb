/*
 * Walks a GIF from its signature to the first image descriptor and works out how many bytes
 * decoding that image would hold, without decoding it. GifWalk::run reads the screen header, then
 * loops over extensions until image_descriptor builds the result. Reads go through take, which
 * moves the shared position_ forward and never back. Application extensions feed
 * account_sub_block, whose figures raise peak_; image_descriptor then combines that peak and the
 * final buffer capacities with the buffers of the frame itself.
 */
#include "image/gif/workspace.hpp"

#include <algorithm>
#include <cstring>

#include "core/checked_math.hpp"
#include "image/codecs/decoder.hpp"

namespace brivanta::image {

namespace {

using core::Error;

constexpr std::uint64_t kFixedAllowance = 1'048'576;
constexpr std::uint64_t kMaxMetadataBuffer = 50'000'000;
constexpr std::uint64_t kFirstMetadataCapacity = 8;

Error structure_error() {
    return Error::bad_input(
        {"GIF首图结构无效或被截断", "Invalid or truncated GIF first-image structure"});
}

Error budget_error() {
    return Error::budget(
        {"GIF首图超过共享驻留预算", "GIF first image exceeds the shared resident budget"});
}

// The terms are byte counts held at the same moment, so they must be passed in one list: counts
// checked separately could each pass while their total does not.
bool fits(std::initializer_list<std::uint64_t> terms) { return sum_fits(terms, kDecodeCeiling); }

// The growth of one metadata buffer the decoder keeps: its length and the capacity it doubles to.
struct GrowingBuffer {
    std::uint64_t length = 0;
    std::uint64_t capacity = 0;
};

// Single use: position_, both buffers and peak_ start empty and run only moves them on, so each
// check needs a new object. The bytes and the cancel token belong to the caller and must outlive
// the walk.
class GifWalk {
public:
    GifWalk(std::span<const std::uint8_t> bytes, std::uint64_t accounted_source,
            const core::CancelToken& cancel)
        : bytes_(bytes), accounted_source_(accounted_source), cancel_(cancel) {}

    core::Result<FormatWorkspace> run() {
        BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel_));
        // The accounted figure has to cover at least the bytes being read; a smaller one would
        // make every later sum too low.
        if (accounted_source_ < bytes_.size() || bytes_.size() > kDecodeCeiling ||
            !fits({accounted_source_, kFixedAllowance})) {
            return budget_error();
        }
        BRIVANTA_TRY(const auto signature, take(6));
        if (std::memcmp(signature.data(), "GIF87a", 6) != 0 &&
            std::memcmp(signature.data(), "GIF89a", 6) != 0) {
            return structure_error();
        }
        BRIVANTA_TRY(const auto screen, take(7));
        screen_width_ = read_le16(screen, 0);
        screen_height_ = read_le16(screen, 2);
        if (screen_width_ == 0 || screen_height_ == 0 ||
            std::uint64_t{screen_width_} * screen_height_ > kMaxDecodedPixels) {
            return budget_error();
        }
        has_global_table_ = (screen[4] & 0x80) != 0;
        if (has_global_table_) BRIVANTA_TRY_VOID(skip(colour_table_bytes(screen[4])));
        // The loop ends only by returning. 0x2c starts an image and 0x21 an extension; any other
        // byte, including the trailer 0x3b before an image, is a structure error.
        while (true) {
            BRIVANTA_TRY(const auto introducer, take(1));
            if (introducer[0] == 0x2c) return image_descriptor();
            if (introducer[0] != 0x21) return structure_error();
            BRIVANTA_TRY(const auto label, take(1));
            if (label[0] == 0xff) {
                BRIVANTA_TRY_VOID(application_extension());
            } else if (label[0] == 0x01 || label[0] == 0xf9 || label[0] == 0xfe) {
                // The fixed part of these extensions carries its own length byte, so it passes as
                // the first sub-block: a graphic control extension is a 4, four bytes, then the
                // closing 0.
                BRIVANTA_TRY_VOID(skip_sub_blocks());
            } else {
                return structure_error();
            }
        }
    }

private:
    // The low three bits n stand for 2^(n+1) entries of three bytes: n = 0 gives 6 bytes, n = 7
    // gives 3 << 8 = 768.
    static std::size_t colour_table_bytes(std::uint8_t packed) { return 3u << ((packed & 7) + 1); }

    // The next `count` bytes, with the cancel flag probed before and after.
    core::Result<std::span<const std::uint8_t>> take(std::size_t count) {
        BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel_));
        // position_ never exceeds the size, so the subtraction cannot wrap. A short read leaves
        // position_ unmoved.
        if (bytes_.size() - position_ < count) return structure_error();
        const auto taken = bytes_.subspan(position_, count);
        position_ += count;
        BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel_));
        return taken;
    }

    core::Result<void> skip(std::size_t count) {
        BRIVANTA_TRY(const auto skipped, take(count));
        (void)skipped;
        return {};
    }

    core::Result<void> skip_sub_blocks() {
        while (true) {
            BRIVANTA_TRY(const auto size, take(1));
            if (size[0] == 0) return {};
            BRIVANTA_TRY_VOID(skip(size[0]));
        }
    }

    enum class Application { Icc, Xmp, Other };

    core::Result<void> application_extension() {
        BRIVANTA_TRY(const auto size, take(1));
        if (size[0] == 0) return {};
        BRIVANTA_TRY(const auto identifier, take(size[0]));
        Application kind = Application::Other;
        // The length is tested first so that memcmp cannot read past a shorter identifier.
        if (identifier.size() == 11 && std::memcmp(identifier.data(), "XMP DataXMP", 11) == 0)
            kind = Application::Xmp;
        if (identifier.size() == 11 && std::memcmp(identifier.data(), "ICCRGBG1012", 11) == 0)
            kind = Application::Icc;
        // A repeated profile or packet starts its buffer again instead of adding to the earlier
        // one; peak_ still remembers the largest moment so far.
        if (kind == Application::Icc) icc_ = {};
        if (kind == Application::Xmp) xmp_ = {};
        while (true) {
            BRIVANTA_TRY(const auto block, take(1));
            if (block[0] == 0) return {};
            BRIVANTA_TRY_VOID(skip(block[0]));
            // Accounting follows the skip, so a sub-block that runs past the end is a structure
            // error before it can become a budget error.
            BRIVANTA_TRY(const std::uint64_t transient, account_sub_block(kind, block[0]));
            peak_ = std::max(peak_, transient);
            if (!fits({accounted_source_, peak_, kFixedAllowance})) return budget_error();
        }
    }

    // What the decoder holds at once while it appends one sub-block of `size` bytes.
    core::Result<std::uint64_t> account_sub_block(Application kind, std::uint8_t size) {
        switch (kind) {
        case Application::Icc:
            return grow(icc_, size, xmp_.capacity);
        // The XMP packet keeps each sub-block's size byte.
        case Application::Xmp:
            return grow(xmp_, size + 1u, icc_.capacity);
        case Application::Other:
            break;
        }
        return icc_.capacity + xmp_.capacity;
    }

    // Models a reallocation: the old and new storage exist together for a moment, beside `extra`,
    // the other buffer. With 255-byte ICC blocks the first gives capacity 510; the second gives
    // length 510 and capacity 1020, so the transient is extra + 510 + 1020. A refused length
    // leaves the buffer unchanged.
    static core::Result<std::uint64_t> grow(GrowingBuffer& buffer, std::uint64_t added,
                                            std::uint64_t extra) {
        const std::uint64_t length = buffer.length + added;
        if (length > kMaxMetadataBuffer) return budget_error();
        const std::uint64_t capacity =
            std::max({buffer.capacity, 2 * length, kFirstMetadataCapacity});
        const std::uint64_t transient = extra + buffer.capacity + capacity;
        buffer = {length, capacity};
        return transient;
    }

    core::Result<FormatWorkspace> image_descriptor() {
        BRIVANTA_TRY(const auto descriptor, take(9));
        const std::uint32_t left = read_le16(descriptor, 0);
        const std::uint32_t top = read_le16(descriptor, 2);
        const std::uint32_t width = read_le16(descriptor, 4);
        const std::uint32_t height = read_le16(descriptor, 6);
        const std::uint8_t packed = descriptor[8];
        if (width == 0 || height == 0) return structure_error();
        const bool local_table = (packed & 0x80) != 0;
        if (local_table) BRIVANTA_TRY_VOID(skip(colour_table_bytes(packed)));
        // Without a table of either kind the pixel indices have no colours to refer to.
        if (!local_table && !has_global_table_) return structure_error();
        BRIVANTA_TRY(const auto code_size, take(1));
        // LZW codes start one bit wider than this value, so 11 already starts at 12 bits, the
        // widest code GIF allows.
        if (code_size[0] < 1 || code_size[0] > 11) return structure_error();
        const std::uint64_t frame_pixels = std::uint64_t{width} * height;
        // A frame that does not cover the screen exactly from its corner is composed in a buffer of
        // its own.
        const bool composed = left != 0 || width != screen_width_ || top + height > screen_height_;
        // On a 100x50 screen, a 100x20 frame at top 10 ends at row 30 and needs no buffer; at top
        // 40 it would end at row 60, so 4 * 2000 = 8000 bytes are counted.
        const std::uint64_t composite = composed ? 4 * frame_pixels : 0;
        const std::uint64_t indices = (packed & 0x40) != 0 ? width : frame_pixels;
        const std::uint64_t header_workspace = kFixedAllowance + peak_;
        // Growth is over by the time pixels are decoded, so the settled capacities count here and
        // not peak_.
        const std::uint64_t decode_workspace =
            kFixedAllowance + icc_.capacity + xmp_.capacity + indices + composite;
        // The output is sized by the logical screen, four bytes a pixel, however small the frame
        // is.
        const std::uint64_t decoded = 4 * std::uint64_t{screen_width_} * screen_height_;
        // Two moments are judged apart: reading the metadata, before there is any output, and
        // decoding, when output and workspace are held together.
        if (!fits({accounted_source_, header_workspace}) ||
            !fits({accounted_source_, decoded, decode_workspace})) {
            return budget_error();
        }
        BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel_));
        return FormatWorkspace{screen_width_,    screen_height_,   decoded,
                               header_workspace, decode_workspace, composite};
    }

    std::span<const std::uint8_t> bytes_;
    std::uint64_t accounted_source_;
    const core::CancelToken& cancel_;
    std::size_t position_ = 0;
    std::uint32_t screen_width_ = 0;
    std::uint32_t screen_height_ = 0;
    bool has_global_table_ = false;
    GrowingBuffer icc_;
    GrowingBuffer xmp_;
    std::uint64_t peak_ = 0;
};

} // namespace

core::Result<FormatWorkspace> check_gif_first_image(std::span<const std::uint8_t> bytes,
                                                    std::uint64_t accounted_source,
                                                    const core::CancelToken& cancel) {
    return GifWalk(bytes, accounted_source, cancel).run();
}

} // namespace brivanta::image
