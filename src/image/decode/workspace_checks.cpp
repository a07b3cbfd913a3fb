/*
 * Recognises the format of an input from its bytes and runs the matching workspace check before
 * decoding. The mode decides how many checks are asked: Shared covers TIFF, WebP and GIF, while
 * SharedExtended asks OpenEXR before them and the binary and text header checks after them. The
 * first match settles the answer, and an error from its check is returned without trying the rest.
 */
#include "image/decode/workspace_checks.hpp"

#include "image/codecs/decoder.hpp"
#include "image/exr/decoder.hpp"
#include "image/gif/workspace.hpp"
#include "image/simple_formats/binary_header_workspace.hpp"
#include "image/simple_formats/text_header_workspace.hpp"
#include "image/tiff/decoder.hpp"
#include "image/tiff/workspace.hpp"
#include "image/webp/workspace.hpp"

namespace brivanta::image {

namespace {

bool is_webp(std::span<const std::uint8_t> bytes) {
    // RIFF is a general container, so the type at byte 8 must match too. The size test comes first
    // because subspan(8) needs at least 8 bytes.
    return bytes.size() >= 12 && starts_with(bytes, "RIFF") &&
           starts_with(bytes.subspan(8), "WEBP");
}

bool is_gif(std::span<const std::uint8_t> bytes) {
    return starts_with(bytes, "GIF87a") || starts_with(bytes, "GIF89a");
}

} // namespace

core::Result<FormatCheck>
check_format_workspace(std::span<const std::uint8_t> bytes, DecodeBudgetMode mode,
                       std::uint64_t accounted_source, const core::CancelToken& cancel) {
    if (mode != DecodeBudgetMode::Shared && mode != DecodeBudgetMode::SharedExtended)
        return FormatCheck{};
    if (mode == DecodeBudgetMode::SharedExtended && kOpenExrDecoder.sniff(bytes)) {
        BRIVANTA_TRY(const ExrDecodePlan plan, plan_exr_decode(bytes, accounted_source, cancel));
        // Only this branch fills exr_plan, so the decoder can follow the same plan that was
        // budgeted.
        return FormatCheck{plan.workspace, plan};
    }
    if (kTiffDecoder.sniff(bytes)) {
        BRIVANTA_TRY(const FormatWorkspace tiff,
                     check_tiff_workspace(bytes, accounted_source, cancel));
        return FormatCheck{tiff, std::nullopt};
    }
    if (is_webp(bytes)) {
        BRIVANTA_TRY(const FormatWorkspace webp,
                     check_webp_workspace(bytes, accounted_source, cancel));
        return FormatCheck{webp, std::nullopt};
    }
    if (is_gif(bytes)) {
        BRIVANTA_TRY(const FormatWorkspace gif,
                     check_gif_first_image(bytes, accounted_source, cancel));
        return FormatCheck{gif, std::nullopt};
    }
    if (mode != DecodeBudgetMode::SharedExtended) return FormatCheck{};
    BRIVANTA_TRY(const auto simple, check_format_workspace_header(bytes, accounted_source, cancel));
    // An empty result means the header was not recognised here, so the text check still gets its
    // turn.
    if (simple) return FormatCheck{simple, std::nullopt};
    BRIVANTA_TRY(const auto text, check_text_image_workspace(bytes, accounted_source, cancel));
    return FormatCheck{text, std::nullopt};
}

} // namespace brivanta::image
