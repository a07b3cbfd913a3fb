/*
 * Refuses SVG text that is malformed, unsupported or too costly from its bytes alone, and
 * estimates the memory its text needs. prescan_svg_text drives the work: it counts "<", "=" and
 * "xmlns", then walks the markup from construct to construct, with the helpers handing back the
 * position where the walk resumes. scan_tag keeps the number of open elements in a variable the
 * walk owns, and it must end at zero. The counts then feed checked_estimate, whose result is held
 * against the resident ceiling, together with the raster's bytes when a size is requested.
 */
#include "image/svg/prescan.hpp"

#include <algorithm>
#include <string_view>

#include "core/checked_math.hpp"

namespace brivanta::image {
namespace {

using core::Result;

constexpr std::size_t kChunk = 65'536;

bool is_space(std::uint8_t byte) {
    return byte == '\t' || byte == '\n' || byte == '\f' || byte == '\r' || byte == ' ';
}

// `at` must not exceed the text's size: the subtraction is unsigned and would wrap to a huge
// remainder.
bool starts_with(std::span<const std::uint8_t> text, std::size_t at, std::string_view prefix) {
    return text.size() - at >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin() + static_cast<std::ptrdiff_t>(at),
                      [](char expected, std::uint8_t byte) { return static_cast<std::uint8_t>(expected) == byte; });
}

// The position just after the next `terminator` from `at`, with a cancel check every 64 KiB.
Result<std::size_t> skip_svg_markup_section(std::span<const std::uint8_t> text, std::size_t at,
                                            std::string_view terminator, const core::CancelToken& cancel) {
    for (std::size_t position = at; position < text.size(); ++position) {
        if (position % kChunk == 0) BRIVANTA_TRY_VOID(check_svg_canceled(cancel));
        if (starts_with(text, position, terminator)) return position + terminator.size();
    }
    // The text ended before the terminator, so the section was never closed.
    return svg_invalid_error();
}

// `4 * less` is not checked for overflow, which holds because the caller caps `less` at 16,384.
// Ten "<", twenty "=", one "xmlns" and 1,000 bytes give 2,560 + 2,560 + 40 + 8,000 + 16,777,216 =
// 16,790,376. At the caller's largest counts the sum is 104,857,600, still under the workspace
// ceiling, so raising a count limit or a weight means working this out again.
Result<std::uint64_t> checked_estimate(std::uint64_t less, std::uint64_t equals, std::uint64_t xmlns,
                                       std::uint64_t length) {
    using core::checked_add;
    using core::checked_mul;
    std::optional<std::uint64_t> total = checked_mul<std::uint64_t>(256, less);
    // An overflow in a term or in the sum leaves `total` empty for good, so one test at the end
    // covers all the steps.
    const auto add = [&total](std::optional<std::uint64_t> term) {
        total = (total && term) ? checked_add(*total, *term) : std::nullopt;
    };
    add(checked_mul<std::uint64_t>(128, equals));
    const auto product = checked_mul<std::uint64_t>(4 * less, xmlns);
    add(product);
    add(checked_mul<std::uint64_t>(8, length));
    add(std::uint64_t{16'777'216});
    if (!total || *total > kSvgWorkspaceCeiling) return svg_budget_error();
    return *total;
}

// One tag from its "<": the position after its ">", updating the open-element count.
Result<std::size_t> scan_tag(std::span<const std::uint8_t> text, std::size_t at, std::uint32_t& open) {
    // Only the nesting depth is tracked; names are not compared, so "<a></b>" balances here.
    const bool closing = at + 1 < text.size() && text[at + 1] == '/';
    std::uint8_t quote = 0;
    std::uint32_t equals = 0;
    // The last byte outside quotes that is not white space: "<a / >" opens nothing, while the
    // slash in "<a b='/'>" sits inside quotes and does not count.
    std::uint8_t last = 0;
    for (std::size_t position = at + 1; position < text.size(); ++position) {
        const std::uint8_t byte = text[position];
        // Inside quotes only the matching quote matters, so a value may hold ">" or the other kind
        // of quote.
        if (quote != 0) {
            if (byte == quote) quote = 0;
            continue;
        }
        if (byte == '>') {
            if (closing) {
                if (open == 0) return svg_invalid_error();
                --open;
            } else {
                // Tested before the slash is looked at, so with 64 elements open even a
                // self-closing one is refused.
                if (open >= kSvgMaxOpenElements) return svg_budget_error();
                if (last != '/') ++open;
            }
            return position + 1;
        }
        if (byte == '<') return svg_invalid_error();
        // 64 equals signs outside quotes pass; the 65th is refused.
        if (byte == '=' && ++equals > 64) return svg_budget_error();
        if (byte == '"' || byte == '\'') quote = byte;
        if (!is_space(byte)) last = byte;
    }
    return svg_invalid_error();
}

} // namespace

core::Error svg_invalid_error() {
    return core::Error::bad_input({"SVG结构、引用或尺寸无效", "Invalid SVG structure, reference, or dimensions"});
}
core::Error svg_unsupported_error() {
    return core::Error::unavailable({"SVG包含当前离线栅格化不支持的资源、文本、效果或引用结构",
                                     "SVG contains resources, text, effects, or references unsupported by offline rasterization"});
}
core::Error svg_budget_error() {
    return core::Error::budget({"SVG来源、复杂度或栅格化工作区超过预算",
                                "SVG input, complexity, or rasterization workspace exceeds the budget"});
}
Result<void> check_svg_canceled(const core::CancelToken& cancel) {
    if (cancel.is_cancelled()) return core::Error(core::ErrorKind::cancelled, {"SVG栅格化已取消", "SVG rasterization canceled"});
    return {};
}

bool looks_like_svg_text(std::span<const std::uint8_t> bytes) {
    std::size_t at = starts_with(bytes, 0, "\xEF\xBB\xBF") ? 3 : 0;
    while (at < bytes.size() && is_space(bytes[at])) ++at;
    // Empty or all-blank input has run `at` to the end, so the bound must be tested before the
    // byte is read.
    return at < bytes.size() && bytes[at] == '<';
}

Result<std::uint64_t> check_svg_resident_total(std::uint64_t resident, std::uint64_t a, std::uint64_t b,
                                               std::uint64_t c) {
    std::optional<std::uint64_t> total = resident;
    for (const std::uint64_t term : {a, b, c}) total = total ? core::checked_add(*total, term) : std::nullopt;
    if (!total || *total > kSvgResidentCeiling) return svg_budget_error();
    return *total;
}

Result<std::uint64_t> check_svg_raster_size(std::uint32_t width, std::uint32_t height, std::uint64_t output_budget) {
    // Two 32-bit factors cannot overflow 64 bits, so the product may precede the range tests.
    // 8,000 × 4,000 is exactly 32,000,000 pixels and passes when the output budget allows its
    // 128,000,000 bytes.
    const std::uint64_t pixels = std::uint64_t{width} * height;
    if (width < 1 || width > 65'535 || height < 1 || height > 65'535 || pixels > 32'000'000 ||
        pixels * 4 > std::min(output_budget, kSvgResidentCeiling))
        return svg_budget_error();
    return pixels * 4;
}

Result<std::uint64_t> prescan_svg_text(std::span<const std::uint8_t> text, std::uint64_t resident_bytes,
                                       std::optional<SvgRasterSize> requested, std::uint64_t output_budget,
                                       const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_svg_canceled(cancel));
    // The resident bytes must already include the text, so a figure smaller than the text is
    // refused.
    if (resident_bytes > kSvgResidentCeiling || text.size() > kSvgMaxSource || resident_bytes < text.size())
        return svg_budget_error();
    std::uint64_t less = 0, equals = 0;
    // Comments and quoted values are counted too, so the totals are upper bounds on tags and
    // attributes.
    for (std::size_t start = 0; start < text.size(); start += kChunk) {
        BRIVANTA_TRY_VOID(check_svg_canceled(cancel));
        const auto chunk = text.subspan(start, std::min(kChunk, text.size() - start));
        less += static_cast<std::uint64_t>(std::count(chunk.begin(), chunk.end(), '<'));
        equals += static_cast<std::uint64_t>(std::count(chunk.begin(), chunk.end(), '='));
        if (less > 16'384 || equals > 65'536) return svg_budget_error();
    }
    std::uint64_t xmlns = 0;
    // Runs over the whole text instead of chunk by chunk, so that a word across a chunk boundary
    // is counted. The bound is written as a sum because `text.size() - 5` would wrap on a shorter
    // text.
    for (std::size_t position = 0; position + 5 <= text.size(); ++position) {
        if (position % kChunk == 0) BRIVANTA_TRY_VOID(check_svg_canceled(cancel));
        if (starts_with(text, position, "xmlns") && ++xmlns > 128) return svg_budget_error();
    }

    std::uint32_t open = 0;
    // Each branch moves `position` past what it has read, so a "<" inside a comment or CDATA
    // section never reaches scan_tag. The longer prefixes must be tested before "<!", which would
    // refuse both as declarations.
    for (std::size_t position = 0; position < text.size();) {
        if (position % kChunk == 0) BRIVANTA_TRY_VOID(check_svg_canceled(cancel));
        if (text[position] != '<') {
            ++position;
            continue;
        }
        if (starts_with(text, position, "<!--")) {
            // The search starts after the opening, so "<!-->" does not close itself with its own
            // dashes.
            BRIVANTA_TRY(position, skip_svg_markup_section(text, position + 4, "-->", cancel));
        } else if (starts_with(text, position, "<![CDATA[")) {
            BRIVANTA_TRY(position, skip_svg_markup_section(text, position + 9, "]]>", cancel));
        } else if (starts_with(text, position, "<?")) {
            // Only the XML declaration: a style-sheet or any other processing instruction is refused.
            if (!starts_with(text, position + 2, "xml") || position + 5 >= text.size() || !is_space(text[position + 5]))
                return svg_unsupported_error();
            BRIVANTA_TRY(position, skip_svg_markup_section(text, position + 5, "?>", cancel));
        } else if (starts_with(text, position, "<!")) {
            return svg_unsupported_error(); // document type and entity declarations
        } else {
            BRIVANTA_TRY(position, scan_tag(text, position, open));
        }
    }
    if (open != 0) return svg_invalid_error();
    BRIVANTA_TRY_VOID(check_svg_canceled(cancel));
    BRIVANTA_TRY(const std::uint64_t estimate, checked_estimate(less, equals, xmlns, text.size()));
    BRIVANTA_TRY_VOID(check_svg_resident_total(resident_bytes, estimate));
    // A requested size is checked before any parsing; without one the raster is sized later, from
    // the drawing.
    if (requested) {
        BRIVANTA_TRY(const std::uint64_t pixels, check_svg_raster_size(requested->width, requested->height, output_budget));
        BRIVANTA_TRY_VOID(check_svg_resident_total(resident_bytes, estimate, pixels));
    }
    // Empty text passes the loops above and is refused here at the latest.
    if (!looks_like_svg_text(text)) return svg_unsupported_error();
    return estimate;
}

} // namespace brivanta::image
