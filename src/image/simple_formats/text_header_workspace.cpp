/*
 * Sizes up a netpbm or Radiance source ahead of decoding: it reads the text header itself and
 * works out the picture's dimensions and the memory needed. The format is picked from the leading
 * bytes, then a reader for that format pulls lines or numbers out of HeaderText and fills a
 * Declared. The PAM and Radiance readers also replay a decoder's buffer growth on a Ledger, which
 * keeps the highest moment seen. Last, the decoded size, the header phase and the decode phase are
 * tested against the budget. A source of another kind gives none and not an error.
 */
#include "image/simple_formats/text_header_workspace.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

#include "core/checked_math.hpp"
#include "image/codecs/decoder.hpp"

namespace brivanta::image {

namespace {

using core::checked_add;
using core::checked_mul;
using core::Error;

// Flat amount in every total below, also where no buffer is modelled. The limit tests subtract it
// from the ceiling, so the ceiling must stay larger than it.
constexpr std::uint64_t kAllowance = 65'536;
constexpr std::uint64_t kProbeStride = 4096;
// First capacity of a Radiance line buffer: a 40-byte line passes through 16, 32 and 64.
constexpr std::uint64_t kLineFirstCapacity = 16;
// First capacity of a PAM line buffer and the least capacity the joined tuple type text grows to.
constexpr std::uint64_t kPamFirstCapacity = 8;
constexpr std::uint64_t kAttributeFirstCapacity = 4;
// Bytes charged for one slot of the attribute list, its text not included. The first growth to 4
// slots is thus 192 bytes.
constexpr std::uint64_t kAttributeRecord = 48;
// Matched as a prefix only. Reading starts right behind it, so what is left of that line is the
// first thing the Radiance reader gets.
constexpr std::string_view kRadianceMagic = "#?RADIANCE";

// Answers sums that do not fit 64 bits and an accounted source smaller than the bytes given; a
// total that is merely over the ceiling gets shared_budget_error instead.
Error text_workspace_error() {
    return Error::budget({"文本图片解码工作区超过共享驻留预算",
                          "Text image decode workspace exceeds the shared resident budget"});
}
Error invalid_header() {
    return Error::bad_input(
        {"PNM或HDR图片头无效或被截断", "Invalid or truncated PNM or HDR image header"});
}
// For headers that are well formed but ask for a layout or orientation the decoder does not take;
// malformed ones get invalid_header.
Error unsupported_type() {
    return Error::bad_input({"PNM或HDR头类型不受当前解码器支持",
                             "PNM or HDR header type is unsupported by the current decoder"});
}

// Fixed to these six bytes whatever the locale. Bytes from 128 up are not white space here.
bool is_space(std::uint8_t c) {
    return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}

// Turns overflow into an error, so a sum can never wrap to a small number and slip under the
// ceiling.
core::Result<std::uint64_t> add(std::uint64_t a, std::uint64_t b) {
    const auto sum = checked_add(a, b);
    if (!sum) return text_workspace_error();
    return *sum;
}

core::Result<std::uint64_t> multiply(std::uint64_t a, std::uint64_t b) {
    const auto product = checked_mul(a, b);
    if (!product) return text_workspace_error();
    return *product;
}

// A growing decoder buffer, as counters only.
struct ModelBuffer {
    // Both counters are in elements: bytes for text, records for the attribute list, where reserve
    // multiplies by the record size.
    std::uint64_t length = 0;
    std::uint64_t capacity = 0;
};

// The running account of one check: every charge is a moment's total of the decoder's header
// buffers, plus a fixed allowance, beside the accounted source.
class Ledger {
public:
    explicit Ledger(std::uint64_t resident) : resident_(resident) {}

    std::uint64_t peak() const { return peak_; }
    // Does not test the ceiling, so the caller must have done that already, as read_radiance does.
    void raise_peak(std::uint64_t value) { peak_ = std::max(peak_, value); }

    // The source counts for the comparison but not for the peak, because check adds it to the
    // header workspace itself. A transient of 48 gives a total of 65,584. On failure the peak
    // keeps its old value.
    core::Result<void> charge(std::uint64_t transient) {
        BRIVANTA_TRY(const std::uint64_t total, add(transient, kAllowance));
        BRIVANTA_TRY(const std::uint64_t with_source, add(resident_, total));
        if (with_source > kDecodeCeiling) return shared_budget_error();
        peak_ = std::max(peak_, total);
        return {};
    }

    // While a buffer moves to a larger block, the old and the new one are both held, so each step
    // charges their sum and the end charges the final one alone. From empty with a first capacity
    // of 8, a need of 20 gives capacities 8, 16 and 32 and charges of 8, 24, 48 and at last 32,
    // each on top of extra, the bytes other buffers hold meanwhile.
    core::Result<void> grow_by_doubling(ModelBuffer& buffer, std::uint64_t needed,
                                        std::uint64_t first, std::uint64_t extra) {
        while (buffer.capacity < needed) {
            // From here on, twice the capacity would wrap to zero in 64 bits.
            if (buffer.capacity >= (std::uint64_t{1} << 63)) return text_workspace_error();
            const std::uint64_t grown = std::max(2 * buffer.capacity, first);
            // Guards the loop against standing still, as it would with an empty buffer and a first
            // capacity of zero.
            if (grown <= buffer.capacity) return text_workspace_error();
            BRIVANTA_TRY(const std::uint64_t both, add(buffer.capacity, grown));
            BRIVANTA_TRY(const std::uint64_t moment, add(extra, both));
            BRIVANTA_TRY_VOID(charge(moment));
            buffer.capacity = grown;
        }
        // Reached without any growth too: a need of zero leaves an empty buffer at capacity 0 and
        // charges only extra.
        buffer.length = needed;
        BRIVANTA_TRY(const std::uint64_t held, add(extra, buffer.capacity));
        return charge(held);
    }

    // Unlike grow_by_doubling this grows at most once, straight to the largest of double, needed
    // and first. A full list of 4 records of 48 bytes that takes one more goes to 8: the moment is
    // (4 + 8) * 48 = 576 bytes, and 384 stay held.
    core::Result<void> reserve(ModelBuffer& buffer, std::uint64_t additional, std::uint64_t first,
                               std::uint64_t record, std::uint64_t extra) {
        BRIVANTA_TRY(const std::uint64_t needed, add(buffer.length, additional));
        if (buffer.capacity < needed) {
            BRIVANTA_TRY(const std::uint64_t doubled, multiply(buffer.capacity, 2));
            const std::uint64_t grown = std::max({doubled, needed, first});
            BRIVANTA_TRY(const std::uint64_t both, add(buffer.capacity, grown));
            BRIVANTA_TRY(const std::uint64_t bytes, multiply(both, record));
            BRIVANTA_TRY(const std::uint64_t moment, add(extra, bytes));
            BRIVANTA_TRY_VOID(charge(moment));
            buffer.capacity = grown;
        }
        buffer.length = needed;
        // Charged even if the buffer did not grow, since extra may have risen since the last
        // charge.
        BRIVANTA_TRY(const std::uint64_t bytes, multiply(buffer.capacity, record));
        BRIVANTA_TRY(const std::uint64_t held, add(extra, bytes));
        return charge(held);
    }

    // Charges the first 16 bytes before the length matters, so an empty line costs them too. A
    // 40-byte line then adds moments of 48 and 96 and returns a capacity of 64.
    core::Result<ModelBuffer> read_fresh_line(std::uint64_t length, std::uint64_t extra) {
        BRIVANTA_TRY(const std::uint64_t first, add(extra, kLineFirstCapacity));
        BRIVANTA_TRY_VOID(charge(first));
        ModelBuffer line{0, kLineFirstCapacity};
        BRIVANTA_TRY_VOID(grow_by_doubling(line, length, kLineFirstCapacity, extra));
        return line;
    }

private:
    std::uint64_t resident_;
    // The total of a moment in which no buffer is held.
    std::uint64_t peak_ = kAllowance;
};

// Reads the header text, probing the cancel flag whenever the position passes a multiple of 4096.
class HeaderText {
public:
    // The source and the cancel token are not copied and must outlive this object. A position past
    // the end is allowed and reads as the end.
    HeaderText(std::span<const std::uint8_t> bytes, std::size_t position,
               const core::CancelToken& cancel)
        : bytes_(bytes), position_(position), cancel_(cancel) {}

    // The bytes up to the next line feed (consumed, not part of the line); none at the end.
    core::Result<std::optional<std::string_view>> line() {
        // None means the source is used up, while two line feeds in a row give an empty view.
        // Callers treat the two differently.
        if (position_ >= bytes_.size()) return std::optional<std::string_view>{};
        const std::size_t start = position_;
        while (position_ < bytes_.size() && bytes_[position_] != '\n')
            BRIVANTA_TRY_VOID(step());
        // A view into the source, so it stays valid after later reads. A carriage return before
        // the line feed remains part of it.
        const std::string_view text(reinterpret_cast<const char*>(bytes_.data()) + start,
                                    position_ - start);
        // A last line without a line feed is still returned; a source that ends in one gives no
        // extra empty line.
        if (position_ < bytes_.size()) BRIVANTA_TRY_VOID(step());
        return std::optional<std::string_view>(text);
    }

    // A netpbm number: white space and comments (which may even split its digits) before and
    // inside it, digits up to 4,294,967,295, ended by white space or the end of the source.
    core::Result<std::uint64_t> number() {
        BRIVANTA_TRY_VOID(skip_space_and_comments());
        std::uint64_t value = 0;
        bool digits = false;
        while (position_ < bytes_.size()) {
            const std::uint8_t c = bytes_[position_];
            // The comment's own line end goes with it and the digits carry on: "12#x", a line feed
            // and "3" read as 123.
            if (c == '#') {
                BRIVANTA_TRY_VOID(skip_comment());
                continue;
            }
            // Takes exactly one white space byte after the digits; leading ones are gone by now,
            // so this cannot be the first byte looked at.
            if (is_space(c)) {
                BRIVANTA_TRY_VOID(step());
                break;
            }
            if (c < '0' || c > '9') return invalid_header();
            value = value * 10 + (c - '0');
            // Tested after each digit, so the value is below 2^32 before the next multiplication
            // and 64 bits cannot overflow.
            if (value > 0xffff'ffffu) return invalid_header();
            digits = true;
            BRIVANTA_TRY_VOID(step());
        }
        // Happens only when the source ends before a digit, since another byte in first place was
        // refused above.
        if (!digits) return invalid_header();
        return value;
    }

    std::size_t position() const { return position_; }

private:
    // All forward movement goes through here, so that no probe is missed. The multiple counts from
    // the start of the source, not of the line.
    core::Result<void> step() {
        ++position_;
        if (position_ % kProbeStride == 0) return check_image_read_cancelled(cancel_);
        return {};
    }

    // Called with the position on the "#". Ends at a line feed or a carriage return and takes just
    // that one byte, so with both in a row the line feed is left as white space and would end a
    // number.
    core::Result<void> skip_comment() {
        while (position_ < bytes_.size() && bytes_[position_] != '\n' && bytes_[position_] != '\r')
            BRIVANTA_TRY_VOID(step());
        if (position_ < bytes_.size()) BRIVANTA_TRY_VOID(step());
        return {};
    }

    core::Result<void> skip_space_and_comments() {
        while (position_ < bytes_.size()) {
            if (bytes_[position_] == '#')
                BRIVANTA_TRY_VOID(skip_comment());
            else if (is_space(bytes_[position_]))
                BRIVANTA_TRY_VOID(step());
            else
                break;
        }
        return {};
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t position_;
    const core::CancelToken& cancel_;
};

// Returns a narrower view of the same bytes; text of white space alone becomes empty.
std::string_view trim(std::string_view text) {
    while (!text.empty() && is_space(static_cast<std::uint8_t>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && is_space(static_cast<std::uint8_t>(text.back())))
        text.remove_suffix(1);
    return text;
}

// A PAM value or Radiance size: trimmed, an optional "+", then digits up to 4,294,967,295.
core::Result<std::uint32_t> field_value(std::string_view text) {
    text = trim(text);
    // One plus sign only, and the digits must follow directly: " +640 " gives 640, while "+",
    // "++5" and "+ 5" are invalid.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return invalid_header();
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return invalid_header();
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Also what makes the narrowing to 32 bits below lossless.
        if (value > 0xffff'ffffu) return invalid_header();
    }
    return static_cast<std::uint32_t>(value);
}

// The length a lossy UTF-8 conversion gives (each invalid sequence becomes the three bytes of
// U+FFFD) and whether any sequence was invalid.
struct Utf8Length {
    std::uint64_t length = 0;
    bool invalid = false;
};

// Walks the text as a UTF-8 decoder would and builds no string. The bytes E2 82 41 give 4 and
// invalid: E2 82 is a cut-off sequence counted as three bytes, and 41 is a letter of its own.
Utf8Length lossy_utf8_length(std::string_view text) {
    Utf8Length result;
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::uint8_t lead = s[i];
        if (lead < 0x80) {
            ++result.length;
            ++i;
            continue;
        }
        std::size_t width = 0;
        // Range of the second byte, which the standard narrows for some leads: after E0 and F0 it
        // shuts out overlong forms, after ED the surrogates and after F4 values above U+10FFFF.
        std::uint8_t low = 0x80, high = 0xbf;
        // A lead that fits no branch, such as a stray continuation byte, C0 or F5, keeps width 0
        // and is invalid by itself.
        if (lead >= 0xc2 && lead <= 0xdf)
            width = 2;
        else if (lead >= 0xe0 && lead <= 0xef)
            width = 3, low = lead == 0xe0 ? 0xa0 : 0x80, high = lead == 0xed ? 0x9f : 0xbf;
        else if (lead >= 0xf0 && lead <= 0xf4)
            width = 4, low = lead == 0xf0 ? 0x90 : 0x80, high = lead == 0xf4 ? 0x8f : 0xbf;
        // Counts the lead, so the outer loop moves on by at least one byte even for an invalid
        // one.
        std::size_t taken = 1;
        while (width != 0 && taken < width && i + taken < text.size()) {
            const std::uint8_t next = s[i + taken];
            const bool fits =
                taken == 1 ? (next >= low && next <= high) : (next >= 0x80 && next <= 0xbf);
            if (!fits) break;
            ++taken;
        }
        if (width != 0 && taken == width) {
            result.length += width;
        } else {
            // One replacement for the whole valid beginning of a broken sequence. The byte that
            // did not fit is not taken and is looked at next as a lead.
            result.length += 3;
            result.invalid = true;
        }
        i += taken;
    }
    return result;
}

// What a reader hands back to check. Both workspaces include the allowance but not the source; the
// plain netpbm reader leaves them at the allowance alone.
struct Declared {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t sample_bytes = 0; // a pixel's decoded bytes
    std::uint64_t header_workspace = kAllowance;
    std::uint64_t decode_workspace = kAllowance;
};

core::Result<Declared> read_netpbm(HeaderText& text, char kind) {
    Declared declared;
    BRIVANTA_TRY(const std::uint64_t width, text.number());
    BRIVANTA_TRY(const std::uint64_t height, text.number());
    declared.width = static_cast<std::uint32_t>(width);
    declared.height = static_cast<std::uint32_t>(height);
    declared.sample_bytes = 1;
    // Bitmaps carry no maximum in their header. Reading a third number here would run into their
    // pixel data.
    if (kind == '1' || kind == '4') return declared;
    BRIVANTA_TRY(const std::uint64_t maximum, text.number());
    if (maximum < 1 || maximum > 65'535) return invalid_header();
    declared.sample_bytes = (kind == '3' || kind == '6') ? 3 : 1;
    // 255 still fits one byte per sample and 256 does not: P6 takes 3 bytes a pixel with a maximum
    // of 255 and 6 with 65,535.
    if (maximum >= 256) declared.sample_bytes *= 2;
    return declared;
}

// The optionals keep a field that was not given apart from one given as zero. The tuple types are
// views into the source.
struct PamFields {
    std::optional<std::uint32_t> width, height, depth, maximum;
    std::vector<std::string_view> tuple_types;
};

// Depth and maximum must be set, as read_pam makes sure; they are dereferenced without a test.
core::Result<std::uint64_t> pam_sample_bytes(const PamFields& fields) {
    const std::uint32_t depth = *fields.depth;
    const std::uint32_t maximum = *fields.maximum;
    if (fields.tuple_types.empty()) {
        if (depth >= 1 && depth <= 4) return std::uint64_t{depth};
        return unsupported_type();
    }
    // Several TUPLTYPE lines are accepted while reading, and charged, but refused here.
    if (fields.tuple_types.size() != 1) return unsupported_type();
    const std::string_view type = fields.tuple_types.front();
    // `bytes` is the pixel size for 8-bit samples and doubles above 255, so RGB_ALPHA with a
    // maximum of 65,535 takes 8.
    const auto sized = [&](std::uint32_t want_depth,
                           std::uint64_t bytes) -> core::Result<std::uint64_t> {
        if (depth != want_depth || maximum >= 65'536) return unsupported_type();
        return maximum < 256 ? bytes : 2 * bytes;
    };
    if (type == "RGB") return sized(3, 3);
    if (type == "RGB_ALPHA") return sized(4, 4);
    if (type == "GRAYSCALE_ALPHA") return sized(2, 2);
    if (type == "GRAYSCALE") {
        if (depth == 1 && maximum < 256) return std::uint64_t{1};
        if (depth < 2 && maximum < 65'536) return std::uint64_t{2};
        return unsupported_type();
    }
    if (type == "BLACKANDWHITE" && maximum == 1 && depth == 1) return std::uint64_t{1};
    if (type == "BLACKANDWHITE_ALPHA" && maximum == 1 && depth == 2) return std::uint64_t{2};
    return unsupported_type();
}

core::Result<void> set_once(std::optional<std::uint32_t>& field, std::string_view value) {
    // A repeated field is refused even if it gives the same number again.
    if (field) return invalid_header();
    BRIVANTA_TRY(field, field_value(value));
    return {};
}

core::Result<Declared> read_pam(std::span<const std::uint8_t> bytes, HeaderText& text,
                                Ledger& ledger) {
    // The size test guards the access to the third byte, and it also covers a two-byte source, for
    // which the reading position 3 lies past the end.
    if (bytes.size() < 3 || bytes[2] != '\n') return invalid_header();
    PamFields fields;
    ModelBuffer tuple_text;
    // The buffer of the line before is counted as still held while the next one grows, next to the
    // collected tuple text.
    std::uint64_t previous_line_capacity = 0;
    while (true) {
        BRIVANTA_TRY(const auto line, text.line());
        if (!line) return invalid_header();
        ModelBuffer line_buffer;
        BRIVANTA_TRY(const std::uint64_t extra, add(previous_line_capacity, tuple_text.capacity));
        // The line is charged before its content is judged, so a line over the budget gives the
        // budget error even if it is malformed too. "WIDTH 640" has 9 bytes and ends with a
        // capacity of 16.
        BRIVANTA_TRY_VOID(
            ledger.grow_by_doubling(line_buffer, line->size(), kPamFirstCapacity, extra));
        previous_line_capacity = line_buffer.capacity;
        // Stands before the comment test: comments must be valid UTF-8 as well, but unlike other
        // lines they may hold characters beyond ASCII.
        if (line->empty() || lossy_utf8_length(*line).invalid) return invalid_header();
        if (line->front() == '#') continue;
        if (is_space(static_cast<std::uint8_t>(line->front())) ||
            std::any_of(line->begin(), line->end(),
                        [](char c) { return static_cast<std::uint8_t>(c) >= 128; })) {
            return invalid_header();
        }
        std::size_t split = 0;
        while (split < line->size() && !is_space(static_cast<std::uint8_t>((*line)[split])))
            ++split;
        const std::string_view key = line->substr(0, split);
        // Keeps its leading white space, which field_value and trim remove: "WIDTH 640" splits
        // into "WIDTH" and " 640".
        const std::string_view value = line->substr(split);
        if (key == "WIDTH")
            BRIVANTA_TRY_VOID(set_once(fields.width, value));
        else if (key == "HEIGHT")
            BRIVANTA_TRY_VOID(set_once(fields.height, value));
        else if (key == "DEPTH")
            BRIVANTA_TRY_VOID(set_once(fields.depth, value));
        else if (key == "MAXVAL")
            BRIVANTA_TRY_VOID(set_once(fields.maximum, value));
        else if (key == "TUPLTYPE") {
            const std::string_view type = trim(value);
            // The first type is held at its exact size; later ones are joined to it with one
            // separating byte, hence two reserves. After "RGB" with capacity 3, a second type "X"
            // needs 4 for the separator, which grows the text to 8, and the type itself then fits.
            if (fields.tuple_types.empty()) {
                tuple_text = {type.size(), type.size()};
                BRIVANTA_TRY(const std::uint64_t held, add(line_buffer.capacity, type.size()));
                BRIVANTA_TRY_VOID(ledger.charge(held));
            } else {
                BRIVANTA_TRY_VOID(
                    ledger.reserve(tuple_text, 1, kPamFirstCapacity, 1, line_buffer.capacity));
                BRIVANTA_TRY_VOID(ledger.reserve(tuple_text, type.size(), kPamFirstCapacity, 1,
                                                 line_buffer.capacity));
            }
            fields.tuple_types.push_back(type);
        } else if (key == "ENDHDR") {
            // The rest of this line is not looked at.
            break;
        } else {
            return invalid_header();
        }
    }
    // Fields may come in any order, so they are checked only now. Zero is refused here for the
    // maximum alone; width and height go on to the dimension check in check.
    if (!fields.width || !fields.height || !fields.depth || !fields.maximum || *fields.maximum == 0)
        return invalid_header();
    BRIVANTA_TRY(const std::uint64_t sample_bytes, pam_sample_bytes(fields));
    return Declared{*fields.width, *fields.height, sample_bytes, ledger.peak(), kAllowance};
}

// The resolution line: exactly "-Y <height> +X <width>" as four tokens.
core::Result<void> read_resolution(std::string_view line, Declared& declared) {
    // A line that is not valid UTF-8 is malformed, whatever its tokens are.
    if (lossy_utf8_length(line).invalid) return invalid_header();
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_space(static_cast<std::uint8_t>(line[i])))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !is_space(static_cast<std::uint8_t>(line[i])))
            ++i;
        // Trailing white space, such as a carriage return, leaves nothing between start and i and
        // must not count as a token.
        if (i > start) tokens.push_back(line.substr(start, i - start));
        // Stops at the fifth token, so a long line cannot fill the list.
        if (tokens.size() > 4) return invalid_header();
    }
    if (tokens.size() != 4) return invalid_header();
    // Four tokens with another orientation are a known form that is not taken, hence the other
    // error. "-Y 480 +X 640" passes as height 480 and width 640.
    if (tokens[0] != "-Y" || tokens[2] != "+X") return unsupported_type();
    BRIVANTA_TRY(declared.height, field_value(tokens[1]));
    BRIVANTA_TRY(declared.width, field_value(tokens[3]));
    return {};
}

core::Result<Declared> read_radiance(std::uint64_t accounted_source, HeaderText& text,
                                     Ledger& ledger) {
    BRIVANTA_TRY(const auto first, text.line());
    if (!first) return invalid_header();
    // Written as a subtraction so that nothing can overflow. It is also the ceiling test that
    // raise_peak leaves to its caller.
    if (accounted_source > kDecodeCeiling - kAllowance - kLineFirstCapacity)
        return shared_budget_error();
    ledger.raise_peak(kAllowance + kLineFirstCapacity);
    ModelBuffer first_line{0, kLineFirstCapacity};
    BRIVANTA_TRY_VOID(ledger.grow_by_doubling(first_line, first->size(), kLineFirstCapacity, 0));
    // Counted in records. The text of the attributes is summed apart, in bytes, and both stay held
    // until decoding.
    ModelBuffer attributes;
    std::uint64_t attribute_text = 0;
    while (true) {
        BRIVANTA_TRY(const std::uint64_t list_bytes,
                     multiply(attributes.capacity, kAttributeRecord));
        BRIVANTA_TRY(const std::uint64_t extra, add(list_bytes, attribute_text));
        BRIVANTA_TRY(const auto line, text.line());
        if (!line) return invalid_header();
        // Each line has a buffer of its own that is gone before the next, so extra holds only the
        // attributes, unlike in the PAM reader.
        BRIVANTA_TRY(const ModelBuffer line_buffer, ledger.read_fresh_line(line->size(), extra));
        // The empty line ends the attributes; the resolution line comes next.
        if (line->empty()) break;
        if (line->front() == '#') continue;
        const Utf8Length utf8 = lossy_utf8_length(*line);
        std::uint64_t owned_text = 0;
        if (utf8.invalid) {
            // Models the converted copy of a line with invalid bytes, as a buffer growing from k
            // to 2k: 3k at that moment, 2k afterwards. Four letters and one bad byte convert to 7
            // bytes, so k is 8, the moment 24 and 16 stay held.
            const std::uint64_t k = std::max<std::uint64_t>(utf8.length, 8);
            owned_text = 2 * k;
            BRIVANTA_TRY(const std::uint64_t with_line, add(extra, line_buffer.capacity));
            BRIVANTA_TRY(const std::uint64_t moment, add(with_line, 3 * k));
            BRIVANTA_TRY_VOID(ledger.charge(moment));
        }
        // Added before the list grows, because the line, its converted copy and the new attribute
        // text are all held at that moment.
        BRIVANTA_TRY(attribute_text, add(attribute_text, utf8.length));
        BRIVANTA_TRY(const std::uint64_t held, add(line_buffer.capacity, attribute_text));
        BRIVANTA_TRY(const std::uint64_t reserve_extra, add(held, owned_text));
        BRIVANTA_TRY_VOID(ledger.reserve(attributes, 1, kAttributeFirstCapacity, kAttributeRecord,
                                         reserve_extra));
    }
    // Worked out again, as the last attribute may have enlarged the list since the loop computed
    // it.
    BRIVANTA_TRY(const std::uint64_t list_bytes, multiply(attributes.capacity, kAttributeRecord));
    BRIVANTA_TRY(const std::uint64_t attribute_bytes, add(list_bytes, attribute_text));
    BRIVANTA_TRY(const auto resolution, text.line());
    if (!resolution) return invalid_header();
    // Only the charge matters here; the buffer is not held during decoding and so is missing from
    // the decode workspace.
    BRIVANTA_TRY(const ModelBuffer ignored,
                 ledger.read_fresh_line(resolution->size(), attribute_bytes));
    (void)ignored;
    Declared declared;
    BRIVANTA_TRY_VOID(read_resolution(*resolution, declared));
    // Three floats of 4 bytes each.
    declared.sample_bytes = 12;
    // Must follow the last charge, or the peak would miss the resolution line.
    declared.header_workspace = ledger.peak();
    // One scanline of four-byte RGBE pixels, 4,000 bytes for a width of 1,000.
    BRIVANTA_TRY(const std::uint64_t scanline, multiply(4, declared.width));
    BRIVANTA_TRY(const std::uint64_t with_attributes, add(kAllowance, attribute_bytes));
    BRIVANTA_TRY(declared.decode_workspace, add(with_attributes, scanline));
    return declared;
}

core::Result<std::optional<FormatWorkspace>> check(std::span<const std::uint8_t> bytes,
                                                   std::uint64_t accounted_source,
                                                   const core::CancelToken& cancel) {
    const bool netpbm = bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '7';
    const bool radiance = !netpbm && starts_with(bytes, kRadianceMagic);
    if (!netpbm && !radiance) return std::optional<FormatWorkspace>{};
    // The accounted amount has to cover at least the bytes given here, or every later total would
    // be too low.
    if (accounted_source < bytes.size()) return text_workspace_error();
    // The plain netpbm reader never charges the ledger, so this is its test of the header phase
    // before reading.
    if (accounted_source > kDecodeCeiling - kAllowance) return shared_budget_error();
    Ledger ledger(accounted_source);
    // PAM lines start after the line feed that must follow its magic (checked in `read_pam`).
    const std::size_t start = radiance ? kRadianceMagic.size() : (bytes[1] == '7' ? 3 : 2);
    HeaderText text(bytes, start, cancel);
    core::Result<Declared> declared = [&]() -> core::Result<Declared> {
        if (radiance) return read_radiance(accounted_source, text, ledger);
        if (bytes[1] == '7') return read_pam(bytes, text, ledger);
        return read_netpbm(text, static_cast<char>(bytes[1]));
    }();
    if (!declared) return declared.error();
    BRIVANTA_TRY(const std::uint64_t pixels, multiply(declared->width, declared->height));
    // The product of two 32-bit sides fits 64 bits, but the bytes per pixel can push it over. A P6
    // of 100 by 50 with a maximum of 255 gives 15,000.
    BRIVANTA_TRY(const std::uint64_t decoded, multiply(pixels, declared->sample_bytes));
    BRIVANTA_TRY_VOID(check_decoded_dimensions(declared->width, declared->height, decoded));
    // The header phase and the decode phase are tested apart, since the header's peak and the
    // pixels are not counted as held together.
    BRIVANTA_TRY(const std::uint64_t header_total,
                 add(accounted_source, declared->header_workspace));
    if (header_total > kDecodeCeiling) return shared_budget_error();
    BRIVANTA_TRY_VOID(
        check_shared_budget_sum({accounted_source, decoded, declared->decode_workspace}));
    return FormatWorkspace{declared->width,
                           declared->height,
                           decoded,
                           declared->header_workspace,
                           declared->decode_workspace,
                           0};
}

} // namespace

core::Result<std::optional<FormatWorkspace>>
check_text_image_workspace(std::span<const std::uint8_t> bytes, std::uint64_t accounted_source,
                           const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel));
    // Kept as a result and not unwrapped, so that an error has to wait for the probe below as
    // well.
    auto result = check(bytes, accounted_source, cancel);
    // A cancel during the check wins over whatever it found, also over "not recognised".
    BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel));
    return result;
}

} // namespace brivanta::image
