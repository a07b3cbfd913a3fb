#include "barcode/qr/decoding.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <compare>
#include <cstdint>
#include <limits>
#include <span>

#include "barcode/qr/finder_detector.hpp"
#include "barcode/qr/qr_reader.hpp"
#include "barcode/qr/structured_append.hpp"
#include "barcode/qr/workers.hpp"
#include "barcode/zxing_plugin.hpp"

namespace brivanta::barcode {
namespace {

// Beyond these the whole-image reader passes, which cost far more than the cropped ones, are
// not tried.
constexpr std::uint64_t kWholeImagePixelLimit = 1'500'000;
// Rows are classified against the 73 pixels around each pixel, too narrow a window for the
// finders of large codes; in a quarter-size copy they come back within reach.
constexpr std::uint32_t kQuarterScaleMinSide = 192;
constexpr std::size_t kMaxAcceptedTriples = 256;
constexpr std::size_t kMaxFallbackTriples = 8;
// Below this side (the 21 modules of the smallest code at one pixel each) the detector is skipped.
constexpr std::uint32_t kMinSide = 21;

struct GreyImage {
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    std::uint8_t at(std::uint32_t x, std::uint32_t y) const {
        return pixels[static_cast<std::size_t>(y) * width + x];
    }
};

// Three finders of one code: A at the right angle, B and C at the arm ends.
struct FinderTriple {
    FinderCandidate a;
    FinderCandidate b;
    FinderCandidate c;
    std::uint8_t threshold = 0;
};

// A triple while it is formed and sorted.
struct ScoredTriple {
    FinderTriple triple;
    float score = 0;
    float size = 0; // the longer arm
};

// Composites onto white and converts to grey in one pass; the colour buffer is released.
GreyImage make_grey(image::BgraImage image) {
    GreyImage grey{std::vector<std::uint8_t>(static_cast<std::size_t>(image.width) * image.height),
                   image.width, image.height};
    const std::uint8_t* source = image.pixels.data();
    // Held in locals: a byte store could alias the vector's own pointers, which the loop would
    // otherwise read again after every pixel.
    std::uint8_t* out = grey.pixels.data();
    const std::size_t count = grey.pixels.size();
    for (std::size_t i = 0; i < count; ++i, source += 4) {
        const std::uint32_t alpha = source[3];
        const auto over_white = [alpha](std::uint32_t value) {
            return ((255 - alpha) * 255 + value * alpha + 127) / 255;
        };
        const std::uint32_t b = over_white(source[0]);
        const std::uint32_t g = over_white(source[1]);
        const std::uint32_t r = over_white(source[2]);
        out[i] = static_cast<std::uint8_t>((29 * b + 150 * g + 77 * r) >> 8);
    }
    return grey;
}

// Each pixel is the mean of a 4 × 4 block (the sum shifted right by 4).
GreyImage quarter_scale(const GreyImage& grey) {
    GreyImage small{{}, grey.width / 4, grey.height / 4};
    small.pixels.resize(static_cast<std::size_t>(small.width) * small.height);
    std::uint8_t* out = small.pixels.data();
    for (std::uint32_t y = 0; y < small.height; ++y) {
        const std::uint8_t* block_rows =
            grey.pixels.data() + static_cast<std::size_t>(4 * y) * grey.width;
        for (std::uint32_t x = 0; x < small.width; ++x, ++out) {
            std::uint32_t sum = 0;
            for (std::uint32_t dy = 0; dy < 4; ++dy) {
                const std::uint8_t* block =
                    block_rows + static_cast<std::size_t>(dy) * grey.width + 4 * x;
                sum += static_cast<std::uint32_t>(block[0] + block[1] + block[2] + block[3]);
            }
            *out = static_cast<std::uint8_t>(sum >> 4);
        }
    }
    return small;
}

// The full-size candidates, joined by those of the quarter-size copy that no candidate of the
// same polarity already stands for.
std::vector<FinderCandidate> find_candidates(const GreyImage& grey) {
    auto candidates = scan_finder_candidates(grey.pixels, grey.width, grey.height, 1);
    if (std::min(grey.width, grey.height) < kQuarterScaleMinSide) return candidates;
    const GreyImage small = quarter_scale(grey);
    for (const auto& candidate :
         scan_finder_candidates(small.pixels, small.width, small.height, 4)) {
        const bool known =
            std::any_of(candidates.begin(), candidates.end(), [&](const FinderCandidate& other) {
                return other.polarity == candidate.polarity &&
                       std::abs(other.x - candidate.x) + std::abs(other.y - candidate.y) <
                           2.0f * candidate.module_size;
            });
        if (!known) candidates.push_back(candidate);
    }
    return candidates;
}

bool within(float value, float low, float high) { return value >= low && value <= high; }

// Triples of candidates placed as three finders of one code are: two arms of about equal length
// from A, at about a right angle, with about equal module sizes.
std::vector<ScoredTriple> form_triples(const std::vector<FinderCandidate>& candidates) {
    struct Arm {
        std::size_t index;
        float dx;
        float dy;
        float length;
    };
    std::vector<ScoredTriple> triples;
    std::vector<Arm> arms;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const FinderCandidate& a = candidates[i];
        arms.clear();
        for (std::size_t j = 0; j < candidates.size(); ++j) {
            const FinderCandidate& b = candidates[j];
            if (j == i || b.polarity != a.polarity) continue;
            if (!within(a.module_size / b.module_size, 0.66f, 1.5f)) continue;
            const float dx = b.x - a.x;
            const float dy = b.y - a.y;
            const float length = std::hypot(dx, dy);
            if (!within(length / ((a.module_size + b.module_size) / 2.0f), 11.0f, 185.0f)) continue;
            arms.push_back({j, dx, dy, length});
        }
        for (std::size_t p = 0; p < arms.size(); ++p) {
            for (std::size_t q = p + 1; q < arms.size(); ++q) {
                const Arm& to_b = arms[p];
                const Arm& to_c = arms[q];
                const FinderCandidate& b = candidates[to_b.index];
                const FinderCandidate& c = candidates[to_c.index];
                const float ratio = to_b.length / to_c.length;
                if (!within(ratio, 0.8f, 1.25f)) continue;
                if (!within(b.module_size / c.module_size, 0.66f, 1.5f)) continue;
                const float cosine =
                    std::abs((to_b.dx * to_c.dx + to_b.dy * to_c.dy) / (to_b.length * to_c.length));
                if (cosine > 0.2f) continue;
                triples.push_back({{a, b, c, 0},
                                   std::abs(1.0f - ratio) + cosine,
                                   std::max(to_b.length, to_c.length)});
            }
        }
    }
    return triples;
}

std::uint32_t score_bucket(float score) {
    const float bucket = std::floor(score / 0.05f);
    if (!(bucket < 4294967295.0f)) return std::numeric_limits<std::uint32_t>::max();
    return bucket > 0.0f ? static_cast<std::uint32_t>(bucket) : 0;
}

// Best first: nearly square triples, then the smaller ones of a bucket.
void sort_triples(std::vector<ScoredTriple>& triples) {
    std::stable_sort(triples.begin(), triples.end(),
                     [](const ScoredTriple& left, const ScoredTriple& right) {
                         const std::uint32_t left_bucket = score_bucket(left.score);
                         const std::uint32_t right_bucket = score_bucket(right.score);
                         if (left_bucket != right_bucket) return left_bucket < right_bucket;
                         return std::strong_order(left.size, right.size) < 0;
                     });
}

// A grey value at rounded coordinates, clamped into the image.
std::uint32_t sample_clamped(const GreyImage& grey, float x, float y) {
    const auto clamp = [](float value, std::uint32_t extent) {
        const float rounded = std::round(value);
        if (!(rounded > 0.0f)) return std::uint32_t{0};
        return std::min(extent - 1, static_cast<std::uint32_t>(std::min(rounded, 4294967295.0f)));
    };
    return grey.at(clamp(x, grey.width), clamp(y, grey.height));
}

// The level between a finder's dark and light modules: the mean of its three centres and of the
// light rings two modules out around them.
std::uint8_t triple_threshold(const GreyImage& grey, const FinderTriple& triple) {
    std::uint32_t sum = 0;
    for (const FinderCandidate* finder : {&triple.a, &triple.b, &triple.c}) {
        const float x = finder->x;
        const float y = finder->y;
        const float reach = 2.0f * finder->module_size;
        sum += sample_clamped(grey, x, y);
        sum += (sample_clamped(grey, x - reach, y) + sample_clamped(grey, x + reach, y) +
                sample_clamped(grey, x, y - reach) + sample_clamped(grey, x, y + reach)) >>
               2;
    }
    return static_cast<std::uint8_t>(sum / 6);
}

bool same_centre(const FinderCandidate& finder, const std::pair<float, float>& centre) {
    return finder.x == centre.first && finder.y == centre.second;
}

struct SelectedTriples {
    std::vector<FinderTriple> accepted;
    std::vector<FinderTriple> fallback;
};

// Takes triples in sorted order whose timing patterns check out, each finder in one code only;
// the first few that fail the check are kept for a second try.
SelectedTriples select_triples(const GreyImage& grey, const std::vector<ScoredTriple>& sorted) {
    SelectedTriples selected;
    std::vector<std::pair<float, float>> used;
    for (const auto& scored : sorted) {
        if (selected.accepted.size() >= kMaxAcceptedTriples) break;
        FinderTriple triple = scored.triple;
        const bool taken =
            std::any_of(used.begin(), used.end(), [&](const std::pair<float, float>& centre) {
                return same_centre(triple.a, centre) || same_centre(triple.b, centre) ||
                       same_centre(triple.c, centre);
            });
        if (taken) continue;
        triple.threshold = triple_threshold(grey, triple);
        const QrPolarity polarity = triple.a.polarity;
        if (check_timing_line(grey.pixels, grey.width, grey.height, triple.a, triple.b, triple.c,
                              triple.threshold, polarity) &&
            check_timing_line(grey.pixels, grey.width, grey.height, triple.a, triple.c, triple.b,
                              triple.threshold, polarity)) {
            selected.accepted.push_back(triple);
            for (const FinderCandidate* finder : {&triple.a, &triple.b, &triple.c})
                used.emplace_back(finder->x, finder->y);
        } else if (selected.fallback.size() < kMaxFallbackTriples) {
            selected.fallback.push_back(triple);
        }
    }
    return selected;
}

// The crop around a triple's code with a margin of 9 modules + 2 pixels, enlarged when the
// modules are small, read thresholded at the triple's level and then as plain grey. A `Light`
// crop is inverted so that the reader always sees dark modules.
std::vector<DecodedQrCode> decode_finder_triple(const GreyImage& grey, const FinderTriple& triple) {
    const float m = (triple.a.module_size + triple.b.module_size + triple.c.module_size) / 3.0f;
    const float dx = triple.b.x + triple.c.x - triple.a.x;
    const float dy = triple.b.y + triple.c.y - triple.a.y;
    const float margin = 9.0f * m + 2.0f;
    const float min_x = std::min({triple.a.x, triple.b.x, triple.c.x, dx}) - margin;
    const float max_x = std::max({triple.a.x, triple.b.x, triple.c.x, dx}) + margin;
    const float min_y = std::min({triple.a.y, triple.b.y, triple.c.y, dy}) - margin;
    const float max_y = std::max({triple.a.y, triple.b.y, triple.c.y, dy}) + margin;
    const auto low = [](float value) {
        return value > 0.0f ? static_cast<std::int64_t>(std::floor(value)) : 0;
    };
    const auto high = [](float value, std::uint32_t extent) {
        const float rounded = std::ceil(value);
        if (!(rounded < static_cast<float>(extent))) return static_cast<std::int64_t>(extent);
        return rounded > 0.0f ? static_cast<std::int64_t>(rounded) : std::int64_t{0};
    };
    const std::int64_t x0 = low(min_x);
    const std::int64_t y0 = low(min_y);
    const std::int64_t x1 = high(max_x, grey.width);
    const std::int64_t y1 = high(max_y, grey.height);
    if (!(x0 + 20 < x1 && y0 + 20 < y1)) return {};

    std::uint32_t f = 1;
    if (m < 3.0f) f = static_cast<std::uint32_t>(std::clamp(std::ceil(4.0f / m), 2.0f, 4.0f));
    const auto source_width = static_cast<std::uint32_t>(x1 - x0);
    const auto source_height = static_cast<std::uint32_t>(y1 - y0);
    const std::uint32_t crop_width = source_width * f;
    const std::uint32_t crop_height = source_height * f;

    const bool inverted = triple.a.polarity == QrPolarity::Light;
    std::array<std::uint8_t, 256> tables[2];
    for (std::uint32_t value = 0; value < 256; ++value) {
        const bool below = value < triple.threshold;
        tables[0][value] = (below != inverted) ? 0 : 255;
        tables[1][value] = static_cast<std::uint8_t>(inverted ? 255 - value : value);
    }
    std::vector<std::uint8_t> crop(static_cast<std::size_t>(crop_width) * crop_height);
    for (const auto& table : tables) {
        std::uint8_t* out = crop.data();
        for (std::uint32_t row = 0; row < source_height; ++row) {
            const std::uint8_t* source = grey.pixels.data() +
                                         (static_cast<std::size_t>(y0) + row) * grey.width +
                                         static_cast<std::size_t>(x0);
            std::uint8_t* first_line = out;
            for (std::uint32_t x = 0; x < source_width; ++x) {
                std::fill_n(out, f, table[source[x]]);
                out += f;
            }
            for (std::uint32_t copy = 1; copy < f; ++copy, out += crop_width) {
                std::copy_n(first_line, crop_width, out);
            }
        }
        auto codes = read_qr_grey(crop, crop_width, crop_height, f, static_cast<std::uint32_t>(x0),
                                  static_cast<std::uint32_t>(y0));
        if (!codes.empty()) return codes;
    }
    return {};
}

// Decodes the triples on up to W threads, which take triple indices from one counter; the codes
// are merged in triple order, so the result does not depend on timing.
std::vector<DecodedQrCode> decode_triples(const GreyImage& grey,
                                          const std::vector<FinderTriple>& triples) {
    std::vector<DecodedQrCode> result;
    const std::size_t threads = std::min(triples.size(), worker_count());
    if (threads == 0) return result;
    if (threads == 1) {
        for (const auto& triple : triples) {
            for (auto& code : decode_finder_triple(grey, triple))
                push_unique_qr_code(result, std::move(code));
        }
        return result;
    }
    using Tagged = std::pair<std::size_t, DecodedQrCode>;
    std::vector<std::vector<Tagged>> found(threads);
    std::atomic<std::size_t> next{0};
    run_scoped_workers(threads, [&](std::size_t worker) {
        for (std::size_t index = next.fetch_add(1); index < triples.size();
             index = next.fetch_add(1)) {
            for (auto& code : decode_finder_triple(grey, triples[index]))
                found[worker].emplace_back(index, std::move(code));
        }
    });
    std::vector<Tagged> merged;
    for (auto& list : found)
        std::move(list.begin(), list.end(), std::back_inserter(merged));
    std::stable_sort(merged.begin(), merged.end(), [](const Tagged& left, const Tagged& right) {
        return left.first < right.first;
    });
    for (auto& [index, code] : merged)
        push_unique_qr_code(result, std::move(code));
    return result;
}

// The whole image through the reader, then a copy enlarged twice for codes with tiny modules.
std::vector<DecodedQrCode> decode_whole_image(const GreyImage& grey) {
    auto codes = read_qr_grey(grey.pixels, grey.width, grey.height, 1, 0, 0);
    if (!codes.empty()) return codes;
    const std::uint32_t width = grey.width * 2;
    const std::uint32_t height = grey.height * 2;
    std::vector<std::uint8_t> doubled(static_cast<std::size_t>(width) * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            doubled[static_cast<std::size_t>(y) * width + x] = grey.at(x / 2, y / 2);
        }
    }
    return read_qr_grey(doubled, width, height, 2, 0, 0);
}

float distance(const std::pair<float, float>& from, const std::pair<float, float>& to) {
    return std::hypot(to.first - from.first, to.second - from.second);
}

} // namespace

std::pair<float, float> qr_code_centre(const DecodedQrCode& code) {
    float x = 0;
    float y = 0;
    for (const auto& [cx, cy] : code.corners) {
        x += cx;
        y += cy;
    }
    return {x / 4.0f, y / 4.0f};
}

void push_unique_qr_code(std::vector<DecodedQrCode>& list, DecodedQrCode code) {
    float perimeter = 0;
    for (std::size_t i = 0; i < 4; ++i)
        perimeter += distance(code.corners[i], code.corners[(i + 1) % 4]);
    const auto centre = qr_code_centre(code);
    const bool seen = std::any_of(list.begin(), list.end(), [&](const DecodedQrCode& other) {
        if (other.text != code.text) return false;
        const auto other_centre = qr_code_centre(other);
        return std::abs(centre.first - other_centre.first) +
                   std::abs(centre.second - other_centre.second) <
               perimeter / 8.0f;
    });
    if (!seen) list.push_back(std::move(code));
}

std::vector<DecodedQrCode> decode_qr_codes(image::BgraImage image) {
    if (!image.has_consistent_size()) return {};
    const GreyImage grey = make_grey(std::move(image));
    std::vector<DecodedQrCode> codes;
    if (grey.width >= kMinSide && grey.height >= kMinSide) {
        auto triples = form_triples(find_candidates(grey));
        sort_triples(triples);
        const SelectedTriples selected = select_triples(grey, triples);
        codes = decode_triples(grey, selected.accepted);
        if (codes.empty()) codes = decode_triples(grey, selected.fallback);
    }
    if (codes.empty() && grey.width > 0 &&
        static_cast<std::uint64_t>(grey.width) * grey.height <= kWholeImagePixelLimit) {
        codes = decode_whole_image(grey);
    }
    join_structured_append(codes);
    return codes;
}

core::Error no_qr_code_error() {
    return core::Error::untranslated(core::ErrorKind::not_found, "未识别到二维码，请扩大选区并保留二维码周围空白");
}

core::Error empty_qr_scan_error() {
    if (auto reader = load_zxing_plugin(); !reader) return reader.error();
    return no_qr_code_error();
}

core::Result<std::vector<std::string>> recognize_qr_texts(image::BgraImage image) {
    auto codes = decode_qr_codes(std::move(image));
    if (codes.empty()) return empty_qr_scan_error();
    std::vector<std::string> texts;
    texts.reserve(codes.size());
    for (const auto& code : codes) texts.push_back(qr_code_display_text(code));
    return texts;
}

std::string join_qr_texts(std::span<const std::string> texts) {
    std::string joined;
    for (const auto& text : texts) {
        if (&text != &texts.front()) joined += "\n\n";
        joined += text;
    }
    return joined;
}

core::Result<std::string> recognize_qr_text(image::BgraImage image) {
    BRIVANTA_TRY(const auto texts, recognize_qr_texts(std::move(image)));
    return join_qr_texts(texts);
}

} // namespace brivanta::barcode
