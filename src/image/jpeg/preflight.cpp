/*
 * Walks a JPEG's markers without decoding any pixels, to refuse unsupported structures and
 * estimate the memory a decode needs. The loop finds a marker, reads its segment by the declared
 * length, and lets frame and scan headers update the walk's state; other accepted segments are
 * stepped over. A frame must come before its scans, and the end marker gives a result only once
 * both have been seen. Strict strength narrows the sampling factors, segment count, placement of
 * some segments and trailing data.
 */
#include "image/jpeg/preflight.hpp"

#include <algorithm>
#include <array>

#include "core/checked_math.hpp"
#include "image/codecs/decoder.hpp"
#include "image/decode/decoded_image.hpp"

namespace brivanta::image {

namespace {

using core::Error;

constexpr std::size_t kCancelStride = 65'536;
constexpr std::uint32_t kStrictMaxSegments = 4096;
// The largest count whose product with the 128 bytes of a block still fits 64 bits: (2^57 - 1) ×
// 128 is 2^64 - 128.
constexpr std::uint64_t kMaxBlocks = (std::uint64_t{1} << 57) - 1;
constexpr std::uint64_t kBlockBytes = 128;
constexpr std::uint64_t kFixedWorkspace = 4'194'304;

Error outside_support() {
    return Error::bad_input(
        {"JPEG结构不符合有界读取范围", "JPEG structure is outside bounded reading support"});
}

struct Component {
    std::uint8_t id = 0;
    std::uint8_t horizontal = 1;
    std::uint8_t vertical = 1;
};

// Serves one pass: `run` moves the position forward and leaves its findings in the members. It
// holds a view and a reference, so the bytes and the token must outlive it.
class Walk {
public:
    Walk(std::span<const std::uint8_t> bytes, const core::CancelToken& cancel,
         JpegPreflightStrength strength)
        : bytes_(bytes), cancel_(cancel), strict_(strength == JpegPreflightStrength::Strict) {}

    core::Result<JpegPreflight> run() {
        if (bytes_.size() <= 2 || bytes_[0] != 0xff || bytes_[1] != 0xd8) return outside_support();
        position_ = 2;
        while (true) {
            BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel_));
            BRIVANTA_TRY(const std::uint8_t marker, next_marker());
            // Stuffed zero bytes, restart markers and TEM belong to the entropy-coded data.
            if (in_scan_ &&
                (marker == 0x00 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)))
                continue;
            // Any other marker ends the entropy-coded data; from here a marker must follow
            // directly after each segment until another scan header sets the flag again.
            in_scan_ = false;
            // Outside a scan, stuffed zeros and restart markers have no place, and neither does a
            // second start of image.
            if (marker == 0x00 || (marker >= 0xd0 && marker <= 0xd8)) return outside_support();
            // This marker has no length field, so it must not reach `segment`, which would read
            // the following bytes as one.
            if (marker == 0x01) continue;
            if (marker == 0xd9) return finish();
            BRIVANTA_TRY_VOID(segment(marker));
        }
    }

private:
    // Skips entropy-coded data in a scan, then the run of FF fill bytes; answers the marker byte.
    core::Result<std::uint8_t> next_marker() {
        if (in_scan_) {
            while (position_ < bytes_.size() && bytes_[position_] != 0xff)
                BRIVANTA_TRY_VOID(advance());
            if (position_ >= bytes_.size()) return outside_support();
        } else if (position_ >= bytes_.size() || bytes_[position_] != 0xff) {
            return outside_support();
        }
        while (position_ < bytes_.size() && bytes_[position_] == 0xff)
            BRIVANTA_TRY_VOID(advance());
        if (position_ >= bytes_.size()) return outside_support();
        // Leaves the position just after the marker byte, which is where `segment` expects the
        // length field.
        return bytes_[position_++];
    }

    core::Result<void> advance() {
        ++position_;
        // Long runs are walked byte by byte, so the token is also looked at whenever the position
        // reaches a multiple of the stride, besides once per marker.
        if (position_ % kCancelStride == 0) return check_image_read_cancelled(cancel_);
        return {};
    }

    core::Result<void> segment(std::uint8_t marker) {
        ++segments_;
        if (strict_ && segments_ > kStrictMaxSegments) return outside_support();
        // The position never passes the end here, so the unsigned subtraction cannot wrap.
        if (bytes_.size() - position_ < 2) return outside_support();
        const std::size_t length = read_be16(bytes_, position_);
        // The length counts its own two bytes: a value of 17 leaves a 15-byte payload and moves
        // the position by 17, while 0 or 1 cannot be valid.
        if (length < 2 || length > bytes_.size() - position_) return outside_support();
        const auto payload = bytes_.subspan(position_ + 2, length - 2);
        // Moved before the dispatch, so after a scan header the position is already at the first
        // entropy-coded byte.
        position_ += length;
        switch (marker) {
        case 0xc0:
        case 0xc1:
        case 0xc2:
            return frame(payload);
        case 0xc3:
        case 0xc5:
        case 0xc6:
        case 0xc7:
        case 0xc9:
        case 0xca:
        case 0xcb:
        case 0xcd:
        case 0xce:
        case 0xcf:
        case 0xdc:
        case 0xde:
        case 0xdf:
            // These cover lossless, hierarchical and arithmetic-coded frames, and the marker that
            // could redefine the height after the frame was measured.
            return outside_support();
        case 0xda:
            return scan(payload);
        case 0xe0:
        case 0xee:
            // Strict strength accepts these two application segments only ahead of the first scan.
            return strict_ && scans_ > 0 ? core::Result<void>(outside_support()) : core::ok();
        default:
            return {};
        }
    }

    // Factors of 2 × 2 pass at both strengths for a colour frame, but 4 × 1 or 1 × 3 only outside
    // strict. A single component must be 1 × 1 in strict, and otherwise follows the general
    // ranges.
    bool sampling_allowed(std::uint8_t horizontal, std::uint8_t vertical,
                          std::size_t component_count) const {
        if (strict_) {
            if (component_count == 1) return horizontal == 1 && vertical == 1;
            return (horizontal == 1 || horizontal == 2) && (vertical == 1 || vertical == 2);
        }
        return (horizontal == 1 || horizontal == 2 || horizontal == 4) && vertical >= 1 &&
               vertical <= 4;
    }

    core::Result<void> frame(std::span<const std::uint8_t> payload) {
        // One frame is allowed per file, with 8-bit samples; the size test also ensures that the
        // component count at offset 5 can be read.
        if (frame_seen_ || payload.size() <= 5 || payload[0] != 8) return outside_support();
        const std::size_t count = payload[5];
        // Six fixed bytes plus three per component, so three components need exactly 15. The
        // allowed counts also keep the index within the four-element array.
        if ((count != 1 && count != 3 && count != 4) || payload.size() != 3 * count + 6)
            return outside_support();
        height_ = read_be16(payload, 1);
        width_ = read_be16(payload, 3);
        // Widened before multiplying: 65535 × 65535 × 4 is 17,179,344,900, more than 32 bits hold.
        BRIVANTA_TRY_VOID(
            check_decoded_dimensions(width_, height_, std::uint64_t{width_} * height_ * 4));
        std::uint8_t max_h = 1, max_v = 1;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t id = payload[6 + 3 * i];
            const std::uint8_t sampling = payload[7 + 3 * i];
            const Component component{id, static_cast<std::uint8_t>(sampling >> 4),
                                      static_cast<std::uint8_t>(sampling & 15)};
            // Compares with earlier components only; the unfilled entries hold id 0 and would
            // clash with a real component of that id.
            if (std::any_of(components_.begin(),
                            components_.begin() + static_cast<std::ptrdiff_t>(i),
                            [&](const Component& c) { return c.id == id; })) {
                return outside_support();
            }
            if (payload[8 + 3 * i] > 3 ||
                !sampling_allowed(component.horizontal, component.vertical, count)) {
                return outside_support();
            }
            components_[i] = component;
            max_h = std::max(max_h, component.horizontal);
            max_v = std::max(max_v, component.vertical);
        }
        component_count_ = count;
        // Needs the dimensions, components and count stored above, as `frame_workspace` reads them
        // from the members.
        BRIVANTA_TRY(workspace_, frame_workspace(max_h, max_v));
        frame_seen_ = true;
        return {};
    }

    core::Result<std::uint64_t> frame_workspace(std::uint8_t max_h, std::uint8_t max_v) const {
        // Rounds up to whole sampling units: width 100 with a largest factor of 2 gives (100 + 16
        // - 1) / 16 = 7 columns.
        const std::uint64_t mcu_columns = (std::uint64_t{width_} + 8u * max_h - 1) / (8u * max_h);
        const std::uint64_t mcu_rows = (std::uint64_t{height_} + 8u * max_v - 1) / (8u * max_v);
        const std::uint64_t mcus = mcu_columns * mcu_rows;
        std::uint64_t sum = 0;
        for (std::size_t i = 0; i < component_count_; ++i) {
            // At 100 × 100 with factors 2 × 2, 1 × 1 and 1 × 1 there are 49 units, so 196 + 49 +
            // 49 = 294 blocks, or 37,632 bytes.
            const auto blocks = core::checked_mul(mcus, std::uint64_t{components_[i].horizontal} *
                                                            components_[i].vertical);
            if (!blocks || *blocks > kMaxBlocks) return shared_budget_error();
            const auto added = core::checked_add(sum, *blocks * kBlockBytes);
            if (!added) return shared_budget_error();
            sum = *added;
        }
        const std::uint64_t base = strict_ ? 16 : 32;
        const std::uint64_t row_factor = (max_h >= 3 || max_v >= 3) ? 4096 : 1024;
        const auto rows = core::checked_mul(std::uint64_t{width_} + base, row_factor);
        // An overflow travels on as an empty value and is refused once below. The strict total for
        // the 100 × 100 example is 37,632 + 116 × 1024 + 4,194,304 = 4,350,720.
        const auto with_rows = rows ? core::checked_add(sum, *rows) : std::nullopt;
        const auto total =
            with_rows ? core::checked_add(*with_rows, kFixedWorkspace) : std::nullopt;
        if (!total) return shared_budget_error();
        return *total;
    }

    core::Result<void> scan(std::span<const std::uint8_t> payload) {
        if (!frame_seen_ || payload.empty()) return outside_support();
        const std::size_t count = payload[0];
        // One count byte, two bytes per component and three closing bytes: a scan of three
        // components has a payload of 10.
        if (count < 1 || count > component_count_ || payload.size() != 2 * count + 4)
            return outside_support();
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t id = payload[1 + 2 * i];
            const auto frame_end =
                components_.begin() + static_cast<std::ptrdiff_t>(component_count_);
            if (std::none_of(components_.begin(), frame_end,
                             [&](const Component& c) { return c.id == id; })) {
                return outside_support();
            }
            for (std::size_t j = 0; j < i; ++j) {
                if (payload[1 + 2 * j] == id) return outside_support();
            }
            // Each half of the byte selects a table from 0 to 3: 0x11 passes, while 0x40 has a
            // forbidden bit and is refused.
            if ((payload[2 + 2 * i] & 0xcc) != 0) return outside_support();
        }
        ++scans_;
        // Tells `next_marker` to search through the data that follows instead of demanding a
        // marker at once.
        in_scan_ = true;
        return {};
    }

    core::Result<JpegPreflight> finish() const {
        if (scans_ == 0 || !frame_seen_) return outside_support();
        // Strict strength wants the end marker to be the last bytes of the input; otherwise
        // whatever follows it is ignored.
        if (strict_ && position_ != bytes_.size()) return outside_support();
        return JpegPreflight{width_, height_, workspace_};
    }

    std::span<const std::uint8_t> bytes_;
    const core::CancelToken& cancel_;
    const bool strict_;
    std::size_t position_ = 0;
    bool in_scan_ = false;
    bool frame_seen_ = false;
    std::array<Component, 4> components_{};
    std::size_t component_count_ = 0;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::uint32_t scans_ = 0;
    std::uint32_t segments_ = 0;
    std::uint64_t workspace_ = 0;
};

} // namespace

core::Result<JpegPreflight> preflight_jpeg_structure(std::span<const std::uint8_t> bytes,
                                                     const core::CancelToken& cancel,
                                                     JpegPreflightStrength strength) {
    return Walk(bytes, cancel, strength).run();
}

} // namespace brivanta::image
