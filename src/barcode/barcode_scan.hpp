#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "barcode/linear_reader.hpp"
#include "core/bilingual_text.hpp"
#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"

// The barcode scanner's engine: every one-dimensional barcode of one image, found along every
// row and column within fixed budgets, as one background task.
namespace brivanta::barcode {

struct BarcodeScanProgress {
    std::uint64_t samples = 0;   // pixel samples read
    std::uint64_t attempts = 0;  // reader calls
    std::uint64_t results = 0;   // results stored

    friend bool operator==(const BarcodeScanProgress&, const BarcodeScanProgress&) = default;
};

// Written by the scan under `lock`, read by the window under the same lock.
struct BarcodeScanProgressSlot {
    std::mutex lock;
    BarcodeScanProgress progress;
};

struct BarcodeScanRequest {
    std::shared_ptr<const image::BgraImage> source;
    std::array<bool, kBarcodeFormatCount> formats{};  // wanted, by format code
    bool inverted = false;                           // also read light-on-dark codes
    core::CancelToken cancel;
    std::shared_ptr<BarcodeScanProgressSlot> progress;
};

// One barcode. The location line marks where it was read, not a bounding box: on rows y1 = y2
// is the middle row of its sightings and x1 < x2 its ends; on columns x1 = x2 and y1 < y2.
struct BarcodeResult {
    std::string text;  // as the reader gave it; may be empty or hold NUL
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    BarcodeFormat format = BarcodeFormat::Code128;
};

enum class BarcodeScanStop : std::uint8_t { Complete = 0, Cancelled = 1, Limited = 2 };

struct BarcodeScanReport {
    std::vector<BarcodeResult> results;  // in the order first found
    core::BilingualText message;
    BarcodeScanProgress counters;
    BarcodeScanStop stop = BarcodeScanStop::Complete;
};

// The budgets; running out of one stops the scan and keeps what was found.
inline constexpr std::uint64_t kBarcodeScratchBudget = 131'006'464;
inline constexpr std::uint64_t kBarcodeSampleBudget = 160'000'000;
inline constexpr std::uint64_t kBarcodeAttemptBudget = 16'384;
inline constexpr std::size_t kBarcodeResultBudget = 128;
inline constexpr std::size_t kBarcodeTextBudget = 65'536;
inline constexpr std::size_t kBarcodeTotalTextBudget = 1'048'576;

// The scratch bytes a scan of a `width` × `height` image reserves, or none on overflow.
std::optional<std::uint64_t> barcode_scratch_estimate(std::uint32_t width, std::uint32_t height);

// The scanner window's picture of the source, made once per window before its first scan: fitted
// into 960 × 520 (never enlarged), smoothed, and composited onto white. Errors: the resize's, or
// the cancel token's.
core::Result<image::BgraImage> barcode_scan_preview(const image::BgraImage& source, const core::CancelToken& cancel);

// Scans the source: rows then columns of the grey image, then the same of the inverted image when
// asked. Errors (no result kept): no format chosen, a source beyond the limits or the scratch
// budget, a failed allocation. A budget, the 5-second clock or the cancel token ends in a report.
core::Result<BarcodeScanReport> scan_barcodes(const BarcodeScanRequest& request);

}  // namespace brivanta::barcode
