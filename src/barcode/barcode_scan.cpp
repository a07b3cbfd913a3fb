/*
 * Reads linear barcodes by running a one-line decoder along the rows and then the columns of a
 * grey copy of the image. `scan_barcodes` checks the request and the memory estimate, then drives
 * one `Scan`: reserve, convert, a pass for each polarity, finish. Each line is turned into bits,
 * cut into segments and decoded, and `merge` folds equal readings on neighbouring lines into one
 * result. Cancelling or reaching a scan budget ends the work early but still gives a report with
 * the results so far; a failed check or allocation gives an error instead. `barcode_scan_preview`
 * is separate and makes a small opaque picture of the source.
 */
#include "barcode/barcode_scan.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>
#include <optional>
#include <span>

#include "barcode/zxing_plugin.hpp"
#include "image/codecs/flatten.hpp"
#include "image/image_limits.hpp"
#include "image/resize.hpp"

namespace brivanta::barcode {
namespace {

using Clock = std::chrono::steady_clock;

// Counted from the construction of `Scan` and tested between pieces of work, so one decoder call
// can run past it.
constexpr auto kTimeBudget = std::chrono::seconds(5);
// Spaces out the publishing done by `charge`, since each publish with a progress target takes its
// lock.
constexpr std::uint64_t kPublishEverySamples = 262'144;
constexpr std::size_t kMinSegment = 8;
// In positions along a line, and exclusive: an end that moved by one pixel makes a different
// reading.
constexpr double kSameExtent = 0.001;
// A line whose grey values span less than this has no bars to read.
constexpr int kMinLineContrast = 32;
const image::ImageLimits kSourceLimits{32'000'000, 65'535};

core::Error out_of_memory() {
    return core::Error::budget({"没有足够内存识别条码", "Not enough memory to recognize barcodes"});
}

core::Error out_of_text_memory() {
    return core::Error::budget({"没有足够内存保存条码文字", "Not enough memory for barcode text"});
}

// Turns a failed allocation into false, so the caller can return an error. Once it succeeds,
// adding up to `count` elements does not reallocate.
template <class Vector>
bool try_reserve(Vector& vector, std::size_t count) {
    try {
        vector.reserve(count);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

std::optional<std::string> try_copy(const std::string& text) {
    try {
        // The copy is made inside the try block, so its allocation failure is caught here.
        return text;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

// Where a result was read along its lines, kept beside it while scanning.
struct LineRange {
    // Measured along the line, so these are y values when `on_columns` is set. They stay as first
    // read; later merges widen only the line numbers below.
    double start = 0;
    double end = 0;
    std::uint32_t first_line = 0;
    std::uint32_t last_line = 0;
    bool on_columns = false;
};

// A reading of the last decoded line, merged again while the following lines are the same.
struct Candidate {
    std::string text;
    // Positions on the whole line, not in the segment, with lo below hi even for a reversed
    // reading.
    double lo = 0;
    double hi = 0;
    BarcodeFormat format = BarcodeFormat::Code128;
};

// A half-open range of a line's samples: `end` is one past the last.
struct Segment {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Moves once from Running to one of the other two and never back.
enum class Status : std::uint8_t { Running, Cancelled, Limited };

// The state of one scan. `results_` and `ranges_` run in parallel, so an index is valid in both
// and neither may be reordered or trimmed alone. Budget stops are kept in `status_` while the
// methods return success; an error return means memory ran out.
class Scan {
public:
    // Dereferences `request.source`, and keeps a reference to the request, which must outlive the
    // scan. `grey` must hold width times height bytes. The time budget starts here.
    Scan(const BarcodeScanRequest& request, std::vector<std::uint8_t> grey)
        : request_(request), reader_(request.formats), grey_(std::move(grey)),
          width_(request.source->width), height_(request.source->height), started_(Clock::now()) {}

    core::Result<void> reserve() {
        // A line starts with one segment and each reading pushes at most two, hence the room for
        // twice the result budget plus one.
        if (!try_reserve(results_, kBarcodeResultBudget) || !try_reserve(ranges_, kBarcodeResultBudget) ||
            !try_reserve(segments_, 2 * kBarcodeResultBudget + 1)) {
            return out_of_memory();
        }
        return {};
    }

    // Step one: the grey image, one row at a time.
    void convert(const image::BgraImage& source) {
        for (std::uint32_t y = 0; y < height_; ++y) {
            // A stop here leaves the remaining rows unconverted; that is harmless to the results
            // because `pass` reads no line once the status has changed.
            if (!charge(width_)) return;
            const std::uint8_t* pixel = source.pixels.data() + static_cast<std::size_t>(y) * width_ * 4;
            std::uint8_t* grey = grey_.data() + static_cast<std::size_t>(y) * width_;
            for (std::uint32_t x = 0; x < width_; ++x, pixel += 4) {
                // Pixels are stored blue, green, red, alpha. The weights add up to 1000 and the
                // 500 rounds to nearest, so pure red gives 76745 / 1000 = 76 and white stays 255.
                const std::uint32_t luma = (pixel[2] * 299u + pixel[1] * 587u + pixel[0] * 114u + 500u) / 1000u;
                const std::uint32_t alpha = pixel[3];
                // Transparent pixels become white.
                grey[x] = static_cast<std::uint8_t>((luma * alpha + (255u - alpha) * 255u + 127u) / 255u);
            }
        }
    }

    core::Result<void> pass(bool inverted) {
        // Rows come before columns, so when a budget runs out it is the columns that are cut
        // short.
        for (const bool columns : {false, true}) {
            if (!running()) return {};
            BRIVANTA_TRY_VOID(orientation(inverted, columns));
        }
        return {};
    }

    // Call once, at the end: it moves the results out of the scan.
    BarcodeScanReport finish() {
        publish();
        BarcodeScanReport report;
        if (status_ != Status::Running) {
            report.message = stop_message_;
        } else if (results_.empty()) {
            report.message = {"未发现所选格式的条码", "No barcodes found in the selected formats"};
        } else {
            report.message = {"扫描完成；定位线不表示完整包围框", "Scan complete; location lines are not bounding boxes"};
        }
        // Added to the message whatever ended the scan, so skipped readings show even when nothing
        // was found.
        if (invalid_locations_ > 0) {
            const std::string count = std::to_string(invalid_locations_);
            report.message.zh += "；跳过 " + count + " 个无效定位候选";
            report.message.en += "; skipped " + count + " invalid location candidates";
        }
        report.stop = status_ == Status::Cancelled ? BarcodeScanStop::Cancelled
                      : status_ == Status::Limited ? BarcodeScanStop::Limited
                                                   : BarcodeScanStop::Complete;
        // Must come before the move below, because the counters include the size of `results_`.
        report.counters = counters();
        report.results = std::move(results_);
        return report;
    }

    // More than a query: it looks at the token and the clock and may itself stop the scan.
    // Cancelling is tested first, so it wins over a time limit reached at the same moment.
    bool running() {
        if (status_ != Status::Running) return false;
        if (request_.cancel.is_cancelled()) {
            stop(Status::Cancelled, {"已取消，保留已识别结果", "Cancelled; recognized results are kept"});
        } else if (Clock::now() - started_ >= kTimeBudget) {
            stop(Status::Limited, {"达到扫描时间预算，保留已识别结果", "Scan time limit reached; recognized results are kept"});
        }
        return status_ == Status::Running;
    }

private:
    BarcodeScanProgress counters() const { return {samples_, attempts_, results_.size()}; }

    void publish() {
        // Recorded even without a progress target, so that `charge` measures its next interval
        // from here.
        published_samples_ = samples_;
        if (!request_.progress) return;
        const std::lock_guard guard(request_.progress->lock);
        request_.progress->progress = counters();
    }

    // Only the first stop counts.
    void stop(Status status, core::BilingualText message) {
        if (status_ != Status::Running) return;
        status_ = status;
        stop_message_ = std::move(message);
    }

    // Pays for a whole row or line before it is read. If the full amount does not fit the budget,
    // nothing is charged and the scan stops; callers must not touch the line on false.
    bool charge(std::uint64_t samples) {
        if (!running()) return false;
        if (samples_ + samples > kBarcodeSampleBudget) {
            stop(Status::Limited, {"达到像素采样预算，保留已识别结果", "Pixel sampling limit reached; recognized results are kept"});
            return false;
        }
        samples_ += samples;
        if (samples_ - published_samples_ >= kPublishEverySamples) publish();
        return true;
    }

    // Line `j` as bits (1 dark), thresholded halfway between its darkest and lightest sample;
    // false when it has too little contrast to hold bars.
    bool binarise(bool inverted, bool columns, std::uint32_t j, std::vector<std::uint8_t>& bits) const {
        const std::size_t length = columns ? height_ : width_;
        const std::size_t step = columns ? width_ : 1;
        // A column starts at its own index and steps by the image width: in an image 640 wide,
        // column 3 reads samples 3, 643, 1283 and so on.
        const std::uint8_t* first = grey_.data() + (columns ? j : static_cast<std::size_t>(j) * width_);
        bits.resize(length);
        int low = 255, high = 0;
        for (std::size_t i = 0; i < length; ++i) {
            int v = first[i * step];
            if (inverted) v = 255 - v;
            // `bits` holds the grey values until the threshold is known, which saves a second
            // buffer.
            bits[i] = static_cast<std::uint8_t>(v);
            low = std::min(low, v);
            high = std::max(high, v);
        }
        if (high - low < kMinLineContrast) return false;
        // With low 40 and high 201 the threshold is 121; samples below it become 1, and 121 itself
        // counts as light.
        const int threshold = (low + high + 1) / 2;
        for (auto& bit : bits) bit = bit < threshold ? 1 : 0;
        return true;
    }

    core::Result<void> orientation(bool inverted, bool columns) {
        const std::uint32_t lines = columns ? width_ : height_;
        std::vector<std::uint8_t> bits, previous;
        bool has_previous = false;
        std::vector<std::size_t> previous_hits, hits;
        std::vector<Candidate> candidates;
        if (!try_reserve(previous_hits, kBarcodeResultBudget) || !try_reserve(hits, kBarcodeResultBudget) ||
            !try_reserve(candidates, kBarcodeResultBudget)) {
            return out_of_memory();
        }
        const std::size_t length = columns ? height_ : width_;
        for (std::uint32_t j = 0; j < lines; ++j) {
            // Charged for every line, including those that turn out blank or equal to the line
            // before.
            if (!charge(length)) return {};
            hits.clear();
            if (!binarise(inverted, columns, j, bits)) {
                // A line without contrast breaks the run: with no hits carried over, the same code
                // further on starts a new result instead of bridging the gap.
                has_previous = false;
                candidates.clear();
            } else if (has_previous && bits == previous) {
                // The same bars as the line before: its readings go on without reading again.
                for (const auto& candidate : candidates) {
                    // Merging still has to run for each kept reading, as it extends the result's
                    // last line to j and records the hit that the next line needs.
                    BRIVANTA_TRY(const bool merged, merge(candidate, j, columns, previous_hits, hits));
                    if (!merged) return {};
                }
            } else {
                candidates.clear();
                const bool dark = std::find(bits.begin(), bits.end(), 1) != bits.end();
                const bool light = std::find(bits.begin(), bits.end(), 0) != bits.end();
                if (dark && light) BRIVANTA_TRY_VOID(walk(bits, j, columns, previous_hits, hits, candidates));
                // Swapping hands the old buffer back for reuse. `binarise` overwrites all of it on
                // the next line.
                previous.swap(bits);
                has_previous = true;
            }
            // Done for blank lines too, where it leaves `previous_hits` empty.
            previous_hits.swap(hits);
            if (j % 64 == 0) publish();
            if (!running()) return {};
        }
        return {};
    }

    // Cuts the line into segments, reading each forward and reversed; a reading splits its
    // segment so that codes beside it are read too.
    core::Result<void> walk(const std::vector<std::uint8_t>& bits, std::uint32_t j, bool columns,
                            const std::vector<std::size_t>& previous_hits, std::vector<std::size_t>& hits,
                            std::vector<Candidate>& candidates) {
        const std::size_t length = bits.size();
        // Counts the text of all readings on this line, even those that join an existing result,
        // while `stored_text_` counts only text kept in results.
        std::uint64_t line_text = 0;
        segments_.clear();
        segments_.push_back({0, length});
        std::vector<std::uint8_t> piece;
        while (!segments_.empty() && running()) {
            const Segment segment = segments_.back();
            segments_.pop_back();
            const std::size_t n = segment.end - segment.begin;
            if (n < kMinSegment) continue;
            piece.assign(bits.begin() + static_cast<std::ptrdiff_t>(segment.begin),
                         bits.begin() + static_cast<std::ptrdiff_t>(segment.end));
            for (const bool reversed : {false, true}) {
                if (!running()) return {};
                if (reversed) std::reverse(piece.begin(), piece.end());
                // The count covers the whole scan, and the forward and reversed tries of a segment
                // each use one.
                if (attempts_ >= kBarcodeAttemptBudget) {
                    stop(Status::Limited, {"达到解码次数预算，保留已识别结果", "Decode attempt limit reached; recognized results are kept"});
                    return {};
                }
                ++attempts_;
                auto reading = reader_.read(piece);
                // Nothing read forward leads to the reversed try; nothing read there either drops
                // the segment.
                if (!reading || !reading->format) continue;
                // Maps a position in the piece to the whole line, or to none if it is not finite
                // or lies outside the piece. For a segment from 100 to 200, position 10 becomes
                // 110 forward and 199 - 10 = 189 reversed.
                const auto line_position = [&](double x) -> std::optional<double> {
                    if (!std::isfinite(x) || x < 0 || x > static_cast<double>(n - 1)) return std::nullopt;
                    const double mapped = reversed ? static_cast<double>(segment.end - 1) - x
                                                   : static_cast<double>(segment.begin) + x;
                    if (mapped > static_cast<double>(length - 1)) return std::nullopt;
                    return mapped;
                };
                const auto a = reading->on_line ? line_position(reading->first) : std::nullopt;
                const auto b = reading->on_line ? line_position(reading->last) : std::nullopt;
                // A reading without two distinct positions cannot be placed or used to split the
                // segment. It is counted, and the other direction still gets its turn.
                if (!a || !b || std::max(*a, *b) <= std::min(*a, *b)) {
                    ++invalid_locations_;
                    continue;
                }
                const double lo = std::min(*a, *b);
                const double hi = std::max(*a, *b);
                if (reading->text.size() > kBarcodeTextBudget) {
                    stop(Status::Limited, {"条码文字超过单项预算，保留已识别结果", "Barcode text exceeds the per-result limit; recognized results are kept"});
                    return {};
                }
                if (line_text + reading->text.size() > kBarcodeTotalTextBudget) {
                    stop_on_total_text();
                    return {};
                }
                line_text += reading->text.size();
                Candidate candidate{std::move(reading->text), lo, hi, *reading->format};
                // The candidate must be merged before it is moved into `candidates` below.
                BRIVANTA_TRY(const bool merged, merge(candidate, j, columns, previous_hits, hits));
                if (!merged) return {};
                // The parts beside the code leave out its own samples. With lo 30.5 and hi 80.2,
                // the right part starts at 82 and the left part ends before 30.
                const auto right = static_cast<std::size_t>(std::ceil(hi)) + 1;
                const auto left = static_cast<std::size_t>(std::floor(lo));
                if (right < segment.end && segment.end - right >= kMinSegment) segments_.push_back({right, segment.end});
                // Pushed last, so it is popped first and the left part is read before the right
                // one.
                if (left > segment.begin && left - segment.begin >= kMinSegment) segments_.push_back({segment.begin, left});
                candidates.push_back(std::move(candidate));
                // A forward reading is enough, so the reversed try is skipped.
                break;
            }
        }
        return {};
    }

    void stop_on_total_text() {
        stop(Status::Limited, {"达到条码文字总预算，保留已识别结果", "Total barcode text limit reached; recognized results are kept"});
    }

    static bool same_extent(const LineRange& range, const Candidate& candidate) {
        // Compared with the extent of the result's first reading, so small differences cannot add
        // up from line to line.
        return std::abs(range.start - candidate.lo) < kSameExtent && std::abs(range.end - candidate.hi) < kSameExtent;
    }

    bool same_code(std::size_t index, const Candidate& candidate, bool columns) const {
        const LineRange& range = ranges_[index];
        return range.on_columns == columns && results_[index].format == candidate.format &&
               results_[index].text == candidate.text && same_extent(range, candidate);
    }

    // Folds a reading into the results: the continuation of one read on the line before, one
    // already covering this line, or a new result. False when a budget stopped the scan.
    core::Result<bool> merge(const Candidate& candidate, std::uint32_t j, bool columns,
                             const std::vector<std::size_t>& previous_hits, std::vector<std::size_t>& hits) {
        std::optional<std::size_t> found;
        // Looks first at the results hit on the line before, which is the usual case and avoids a
        // search through all of them.
        for (const std::size_t index : previous_hits) {
            if (same_code(index, candidate, columns) && ranges_[index].last_line + 1 == j) {
                found = index;
                break;
            }
        }
        // Catches a code already recorded over this line, for example in the pass of the other
        // polarity, so it is not listed twice. Polarity is not part of the comparison.
        for (std::size_t index = 0; !found && index < results_.size(); ++index) {
            if (same_code(index, candidate, columns) && ranges_[index].first_line <= j && j <= ranges_[index].last_line) {
                found = index;
            }
        }
        if (!found) {
            if (results_.size() >= kBarcodeResultBudget) {
                stop(Status::Limited, {"达到条码结果数量预算，保留已识别结果", "Barcode result limit reached; recognized results are kept"});
                return false;
            }
            if (stored_text_ + candidate.text.size() > kBarcodeTotalTextBudget) {
                stop_on_total_text();
                return false;
            }
            // Unlike a spent budget, a failed copy is returned as an error, and the scan then
            // gives no report.
            auto text = try_copy(candidate.text);
            if (!text) return out_of_text_memory();
            stored_text_ += text->size();
            const double line = j;
            // On a column the line number is the x of both ends and lo and hi are the y values; on
            // a row it is the other way round.
            results_.push_back(columns ? BarcodeResult{std::move(*text), line, candidate.lo, line, candidate.hi, candidate.format}
                                       : BarcodeResult{std::move(*text), candidate.lo, line, candidate.hi, line, candidate.format});
            // Pushed right after the result so that both vectors keep the same indices. The budget
            // check above keeps both within their reserved room.
            ranges_.push_back({candidate.lo, candidate.hi, j, j, columns});
            found = results_.size() - 1;
            publish();
        }
        LineRange& range = ranges_[*found];
        range.first_line = std::min(range.first_line, j);
        range.last_line = std::max(range.last_line, j);
        const auto centre = static_cast<double>(range.first_line + (range.last_line - range.first_line) / 2);
        BarcodeResult& result = results_[*found];
        if (columns) {
            result.x1 = result.x2 = centre;
        } else {
            result.y1 = result.y2 = centre;
        }
        // Keeps each index once, so `previous_hits` does not grow with repeated readings on one
        // line.
        if (std::find(hits.begin(), hits.end(), *found) == hits.end()) hits.push_back(*found);
        return true;
    }

    const BarcodeScanRequest& request_;
    const LinearReader reader_;
    std::vector<std::uint8_t> grey_;
    const std::uint32_t width_;
    const std::uint32_t height_;
    const Clock::time_point started_;
    Status status_ = Status::Running;
    core::BilingualText stop_message_;
    // Includes the conversion to grey as well as each line read, so every further pass adds to it.
    std::uint64_t samples_ = 0;
    std::uint64_t published_samples_ = 0;
    std::uint64_t attempts_ = 0;
    std::uint64_t invalid_locations_ = 0;
    std::uint64_t stored_text_ = 0;
    std::vector<BarcodeResult> results_;
    std::vector<LineRange> ranges_;
    std::vector<Segment> segments_;
};

}  // namespace

// For 1000 by 1000 this gives 1,000,000 + 250,000 + 272,000 + 64,000 = 1,586,000 bytes. None means
// the sum does not fit 64 bits, which the caller treats as over budget.
std::optional<std::uint64_t> barcode_scratch_estimate(std::uint32_t width, std::uint32_t height) {
    const std::uint64_t w = width, h = height;
    std::uint64_t pixels = 0, estimate = 0;
    if (__builtin_mul_overflow(w, h, &pixels)) return std::nullopt;
    // The grey image, a quarter of it again for the reader's line buffers, and per-line state.
    const std::uint64_t quarter = pixels / 4 + (pixels % 4 != 0 ? 1 : 0);
    const std::uint64_t lines = 136 * (w + h) + 64 * std::max(w, h);
    if (__builtin_add_overflow(pixels, quarter, &estimate) || __builtin_add_overflow(estimate, lines, &estimate)) {
        return std::nullopt;
    }
    return estimate;
}

core::Result<image::BgraImage> barcode_scan_preview(const image::BgraImage& source, const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(cancel.check());
    const double w = source.width, h = source.height;
    // The 1.0 keeps small images at their own size. For 1920 by 1080 the height decides: 520 /
    // 1080 gives 924 by 520.
    const double fit = std::min({960.0 / w, 520.0 / h, 1.0});
    const auto side = [fit](double length) {
        // A very thin image would round to 0 on its short side, so at least 1 pixel is kept.
        return static_cast<std::uint32_t>(std::max(1.0, std::round(length * fit)));
    };
    BRIVANTA_TRY(image::BgraImage preview,
                 image::resize_bgra_image(source, side(w), side(h), true, kSourceLimits, cancel));
    image::flatten_alpha_onto_white(preview.pixels);
    BRIVANTA_TRY_VOID(cancel.check());
    return preview;
}

// The checks run before the grey buffer is allocated, so a refused request costs no scan memory.
// The cancel token is first consulted by `Scan`, so cancelling shows up as the report's stop
// reason.
core::Result<BarcodeScanReport> scan_barcodes(const BarcodeScanRequest& request) {
    if (std::find(request.formats.begin(), request.formats.end(), true) == request.formats.end()) {
        return core::Error::bad_input({"请至少选择一种条码格式", "Select at least one barcode format"});
    }
    if (!request.source) return core::Error::internal("条码扫描没有源图像");
    BRIVANTA_TRY_VOID(load_zxing_plugin());
    const image::BgraImage& source = *request.source;
    // The returned pixel count sizes the grey buffer, one byte a pixel.
    BRIVANTA_TRY(const std::uint64_t pixels, image::check_bgra_buffer(source, kSourceLimits));
    const auto estimate = barcode_scratch_estimate(source.width, source.height);
    if (!estimate || *estimate > kBarcodeScratchBudget) {
        return core::Error::budget({"条码扫描超过临时内存预算（131,006,464 字节）",
                                    "Barcode scan exceeds the scratch limit of 131,006,464 bytes"});
    }
    BRIVANTA_TRY(std::vector<std::uint8_t> grey, image::try_allocate_pixel_buffer(pixels));
    Scan scan(request, std::move(grey));
    BRIVANTA_TRY_VOID(scan.reserve());
    scan.convert(source);
    // The normal polarity goes first and shares its budgets with the inverted one, which runs only
    // on request and reuses the same grey image.
    for (const bool inverted : {false, true}) {
        if (inverted && !request.inverted) break;
        if (!scan.running()) break;
        BRIVANTA_TRY_VOID(scan.pass(inverted));
    }
    // Also reached after a cancel or a limit, which is how the results found so far get to the
    // caller.
    return scan.finish();
}

}  // namespace brivanta::barcode
