#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"

namespace brivanta::image {

using core::Result;

// How a page is sized: the image at its DPI with the margin around it, or an A4 sheet the image is
// scaled into (small images enlarged) and centred on.
enum class PdfPageMode : std::uint64_t { FitImage = 0, A4Portrait = 1, A4Landscape = 2 };

struct PdfPageOptions {
    PdfPageMode mode = PdfPageMode::FitImage;
    double dpi = 96.0;       // FitImage only
    double margin_mm = 0.0;  // the same on all four sides
};

struct PdfLimits {
    std::uint64_t max_total_pixels = 32'000'000;
    std::uint64_t max_output_bytes = 134'217'728;  // 1 to 128 MiB
    std::uint64_t max_pages = 128;                 // 1 to 128
};

// Page and image geometry in PDF points; (image_x, image_y) is the image's lower-left corner.
struct PdfPagePlan {
    double page_width = 0;
    double page_height = 0;
    double image_x = 0;
    double image_y = 0;
    double image_width = 0;
    double image_height = 0;
};

Result<PdfPagePlan> plan_pdf_page(std::uint32_t width, std::uint32_t height, const PdfPageOptions& options);

// A ".pdf" name (any case) of at most 240 UTF-16 units, in an existing local folder reached
// without links.
Result<void> check_pdf_output_path(const std::filesystem::path& output);

struct PdfWritten {
    std::filesystem::path path;
    std::uint64_t pages = 0;
    std::uint64_t bytes = 0;
};

// One page per image, as a PDF 1.4 file of uncompressed RGB images (transparent pixels on white),
// its exact size planned and checked against `limits` before the one output buffer is made, then
// written through the cancellable atomic writer without replacing anything. The output may not be
// one of `protected_sources` (in any letter case). Errors: bad_input for invalid input, budget
// for the byte limit, cancelled, and the system's for writing.
Result<PdfWritten> write_images_pdf(std::span<const BgraImage> images, const PdfPageOptions& options,
                                    const PdfLimits& limits, const std::filesystem::path& output,
                                    std::span<const std::filesystem::path> protected_sources,
                                    const core::CancelToken& cancel);

}  // namespace brivanta::image
