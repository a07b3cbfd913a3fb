#include "image/decode/workspace_checks.hpp"

#include "image/decode/simple_format_workspace.hpp"

namespace brivanta::image {

core::Result<std::optional<FormatWorkspace>> check_format_workspace(std::span<const std::uint8_t> bytes,
                                                                    DecodeBudgetMode mode,
                                                                    std::uint64_t accounted_source,
                                                                    const core::CancelToken& cancel) {
    // FIXME: the TIFF, WebP, GIF, OpenEXR, PNM and Radiance checks are not built yet. Until they
    // are, `Shared` refuses those formats (none of PNG, JPEG, BMP) and `SharedExtended` decodes
    // them under the decode limits and the sums around the decoder alone.
    if (mode != DecodeBudgetMode::SharedExtended) return std::optional<FormatWorkspace>{};
    return check_format_workspace_header(bytes, accounted_source, cancel);
}

}  // namespace brivanta::image
