#include "ocr/ppocr/recognizer.hpp"

#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/utf8.hpp"
#include "ocr/graphemes.hpp"
#include "ocr/ocr_error.hpp"
#include "ocr/ppocr/character_forms.hpp"
#include "ocr/ppocr/detection.hpp"
#include "ocr/ppocr/manifest.hpp"

namespace brivanta::ocr::ppocr {

namespace {

using core::ErrorKind;

constexpr std::uint64_t kMaxSpanSteps = 65'536;
constexpr std::uint64_t kMaxSpanChars = 32'768;
constexpr std::uint64_t kMaxSpanBytes = 65'536;

// ICU's U8_NEXT macro mixes char and int arithmetic inside; its conversions are its own.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
template <class F> bool every_code_point(const std::string& text, F&& predicate) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::int32_t i = 0;
    const auto length = static_cast<std::int32_t>(text.size());
    while (i < length) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0 || !predicate(c)) return false;
    }
    return true;
}
#pragma GCC diagnostic pop

bool is_latin_text(const std::string& text) {
    return !text.empty() && every_code_point(text, [](UChar32 c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '\'' || c == 0x2019 || c == '-';
    });
}

// The recognition model was trained mostly on Chinese text, and between a Chinese character and
// an English word, or between two English words inside a Chinese line, the space class often
// loses to the blank while still standing out from every other class: "code review" comes out as
// "codereview". Such a space is kept when the model gave it at least this probability somewhere
// in the blank steps between the two characters...
constexpr float kSpaceSignal = 0.02f;
// ... and the ink confirms a word gap: a run of ink-free input columns at least this share of the
// model height (a space of a proportional font is about a quarter of the font size, the gap
// between two letters a tenth)...
constexpr double kWordGapOfHeight = 0.15;
// ... and at least twice the usual gap between two letters of the same line that the model saw
// no space between, which keeps the wide letter gaps of a monospaced font from reading as spaces.
constexpr double kWordGapOfLetterGap = 2.0;
// A column is ink-free when its brightness varies by less than this share of the line's largest
// variation over a column.
constexpr float kBlankColumnContrast = 0.2f;

bool is_ascii_letter_or_digit(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A seam between two characters where a word space may stand: at least one side a letter or
// digit, neither side white space (nor empty).
bool is_word_seam(const std::string& before, const std::string& after) {
    if (before.empty() || after.empty() || is_white_space(before) || is_white_space(after))
        return false;
    const std::size_t last = core::utf8_character_start(before, before.size() - 1);
    return is_ascii_letter_or_digit(code_point_at(before, last).value) ||
           is_ascii_letter_or_digit(code_point_at(after, 0).value);
}

// The longest run of ink-free columns between the centres of two characters (in steps).
std::uint64_t blank_run_between(const InkColumns& ink, std::uint64_t steps, const CtcChar& left,
                                const CtcChar& right) {
    const auto column = [&](std::uint64_t doubled_centre) {
        return std::min<std::uint64_t>(doubled_centre * ink.padded_width / (2 * steps),
                                       ink.blank.size());
    };
    std::uint64_t longest = 0, run = 0;
    for (std::uint64_t j = column(left.first_step + left.end_step);
         j < column(right.first_step + right.end_step); ++j) {
        run = ink.blank[j] ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// Puts back the spaces of the seams whose blank steps carried a space signal (`signals[i]` is the
// strongest space probability between characters i − 1 and i) where the ink shows a word gap.
void restore_word_spaces(std::vector<CtcChar>& chars, const std::vector<float>& signals,
                         const InkColumns& ink, std::uint64_t steps) {
    if (ink.blank.empty() || steps == 0) return;
    std::vector<std::uint64_t> letter_gaps;
    for (std::size_t i = 1; i < chars.size(); ++i) {
        if (signals[i] < kSpaceSignal && is_latin_text(chars[i - 1].text) &&
            is_latin_text(chars[i].text)) {
            letter_gaps.push_back(blank_run_between(ink, steps, chars[i - 1], chars[i]));
        }
    }
    double usual_gap = 0;
    if (!letter_gaps.empty()) {
        const auto middle =
            letter_gaps.begin() + static_cast<std::ptrdiff_t>(letter_gaps.size() / 2);
        std::nth_element(letter_gaps.begin(), middle, letter_gaps.end());
        usual_gap = static_cast<double>(*middle);
    }
    const double word_gap =
        std::max(kWordGapOfHeight * ink.height, kWordGapOfLetterGap * usual_gap);
    std::vector<CtcChar> restored;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        if (i > 0 && signals[i] >= kSpaceSignal && is_word_seam(chars[i - 1].text, chars[i].text) &&
            chars[i - 1].end_step < chars[i].first_step &&
            static_cast<double>(blank_run_between(ink, steps, chars[i - 1], chars[i])) >=
                word_gap) {
            restored.push_back({" ", chars[i - 1].end_step, chars[i].first_step, signals[i], true});
        }
        restored.push_back(chars[i]);
    }
    chars = std::move(restored);
}

// A full-width form takes a cell about as wide as the line's text is tall; the crop holds the
// text with the detector's margin above and below, so the text is a little over half the model
// height. An ASCII digit's cell is about half of that.
constexpr double kFullWidthCellOfHeight = 0.5;

// Fills a model input plane set at (row, column) from one sample.
void put_sample(std::vector<float>& data, std::size_t plane, std::size_t at, const Rgb& rgb) {
    data[at] = normalise_channel(rgb.b);
    data[plane + at] = normalise_channel(rgb.g);
    data[2 * plane + at] = normalise_channel(rgb.r);
}

std::string shape_text(const std::vector<std::uint64_t>& shape) {
    std::string text = "[";
    for (std::size_t i = 0; i < shape.size(); ++i)
        text += (i ? ", " : "") + std::to_string(shape[i]);
    return text + "]";
}

} // namespace

bool orientation_is_flipped(float mean_upright, float mean_turned) {
    return mean_turned >= 0.9f && mean_upright < mean_turned;
}

OrientationPieces orientation_pieces(std::uint64_t crop_width, std::uint64_t crop_height,
                                     const LineModelShape& shape) {
    // A piece holds four model widths of line at the model height: the ratio that the model's own
    // training crops had.
    const double piece_length = 4.0 * shape.classification_width;
    const double line_length = static_cast<double>(crop_width) * shape.classification_height /
                               static_cast<double>(crop_height);
    const auto count =
        static_cast<std::uint32_t>(std::clamp(std::ceil(line_length / piece_length), 1.0, 8.0));
    const double fraction = std::min(piece_length / line_length, 1.0 / count);
    const double step = count == 1 ? 0.0 : (1 - fraction) / (count - 1);
    const auto width = static_cast<std::uint32_t>(std::clamp(
        std::ceil(line_length * fraction), 1.0, static_cast<double>(shape.classification_width)));
    return {count, fraction, step, width};
}

core::Result<bool> classify_line_orientation(const OcrSession& session,
                                             const OcrRunOptions& options, const OcrRgbImage& image,
                                             const LineCrop& crop, const LineModelShape& shape,
                                             const core::CancelToken& token) {
    const auto pieces = orientation_pieces(crop.width, crop.height, shape);
    const std::size_t height = shape.classification_height, width = shape.classification_width;
    const std::size_t plane = height * width;
    OcrTensor input{{pieces.count, 3, height, width},
                    std::vector<float>(pieces.count * 3 * plane, normalise_channel(128.0f))};
    LineCrop upright = crop;
    upright.flipped = false;
    for (std::uint32_t k = 0; k < pieces.count; ++k) {
        const std::size_t base = std::size_t{k} * 3 * plane;
        for (std::size_t r = 0; r < height; ++r) {
            const double v = (static_cast<double>(r) + 0.5) / static_cast<double>(height);
            for (std::uint32_t j = 0; j < pieces.width; ++j) {
                const double u = (j + 0.5) / pieces.width * pieces.fraction + k * pieces.step;
                const OcrPoint p = upright.map(u, v);
                std::vector<float>& data = input.data;
                const Rgb rgb = sample_bilinear(image, p.x, p.y);
                const std::size_t at = base + r * width + j;
                data[at] = normalise_channel(rgb.b);
                data[at + plane] = normalise_channel(rgb.g);
                data[at + 2 * plane] = normalise_channel(rgb.r);
            }
        }
    }
    BRIVANTA_TRY_VOID(token.check());
    BRIVANTA_TRY(OcrTensor output, run_ocr_model(options, session, std::move(input)));
    BRIVANTA_TRY_VOID(check_model_output(output));
    if (output.shape.size() != 2 || output.shape[0] != pieces.count || output.shape[1] != 2) {
        return ocr_error(ErrorKind::bad_input, "OCR 方向分类模型输出无效");
    }
    double upright_sum = 0, turned_sum = 0;
    for (std::uint32_t k = 0; k < pieces.count; ++k) {
        const float up = output.data[2 * k], down = output.data[2 * k + 1];
        if (up < 0 || up > 1 || down < 0 || down > 1)
            return ocr_error(ErrorKind::bad_input, "OCR 方向分类模型输出无效");
        upright_sum += up;
        turned_sum += down;
    }
    BRIVANTA_TRY_VOID(token.check());
    return orientation_is_flipped(static_cast<float>(upright_sum / pieces.count),
                                  static_cast<float>(turned_sum / pieces.count));
}

InkColumns ink_columns_of_input(const std::vector<float>& input, std::uint32_t height,
                                std::uint64_t width, std::uint64_t padded_width) {
    const std::size_t plane = std::size_t{height} * padded_width;
    std::vector<float> ranges(width);
    float largest = 0;
    for (std::uint64_t j = 0; j < width; ++j) {
        float low = INFINITY, high = -INFINITY;
        for (std::size_t r = 0; r < height; ++r) {
            const std::size_t at = r * padded_width + j;
            const float value = input[at] + input[plane + at] + input[2 * plane + at];
            low = std::min(low, value);
            high = std::max(high, value);
        }
        ranges[j] = high - low;
        largest = std::max(largest, ranges[j]);
    }
    InkColumns ink{std::vector<bool>(width), padded_width, height};
    for (std::uint64_t j = 0; j < width; ++j)
        ink.blank[j] = ranges[j] < kBlankColumnContrast * largest;
    return ink;
}

LineReading decode_ctc(const float* values, std::uint64_t steps, std::uint64_t classes,
                       const std::vector<std::string>& dictionary, const InkColumns* ink) {
    LineReading reading;
    reading.steps = steps;
    std::uint64_t previous = 0;
    const std::uint64_t space_class = dictionary.size() + 1;
    // The strongest space probability in the blank steps before each character.
    std::vector<float> space_signals;
    float signal = 0;
    for (std::uint64_t t = 0; t < steps; ++t) {
        const float* row = values + t * classes;
        std::uint64_t best = 0;
        bool probabilities = true;
        for (std::uint64_t c = 0; c < classes; ++c) {
            if (row[c] > row[best]) best = c;
            probabilities = probabilities && row[c] >= 0 && row[c] <= 1;
        }
        float probability = row[best];
        if (!probabilities) {
            double sum = 0;
            for (std::uint64_t c = 0; c < classes; ++c)
                sum += std::exp(static_cast<double>(row[c]) - row[best]);
            probability = static_cast<float>(1.0 / sum);
        }
        if (best != 0) {
            if (best == previous) {
                reading.chars.back().end_step = t + 1;
                reading.chars.back().probability =
                    std::max(reading.chars.back().probability, probability);
            } else {
                const std::string text = best == space_class         ? std::string(" ")
                                         : best <= dictionary.size() ? dictionary[best - 1]
                                                                     : std::string();
                reading.chars.push_back({text, t, t + 1, probability});
                space_signals.push_back(signal);
                signal = 0;
            }
        } else if (space_class < classes) {
            // Read as the class's share of the step, like the character probabilities.
            const float space = probabilities
                                    ? row[space_class]
                                    : probability * std::exp(row[space_class] - row[best]);
            signal = std::max(signal, space);
        }
        previous = best;
    }
    if (ink) {
        restore_word_spaces(reading.chars, space_signals, *ink, steps);
        if (steps > 0) {
            normalise_character_forms(
                reading.chars, static_cast<double>(ink->padded_width) / static_cast<double>(steps),
                kFullWidthCellOfHeight * ink->height);
        }
    }
    // Spaces at the ends carry no text.
    while (!reading.chars.empty() && is_white_space(reading.chars.back().text))
        reading.chars.pop_back();
    const auto first_kept = std::find_if(reading.chars.begin(), reading.chars.end(),
                                         [](const CtcChar& c) { return !is_white_space(c.text); });
    reading.chars.erase(reading.chars.begin(), first_kept);

    std::uint64_t total_bytes = 0;
    bool spans_fit = steps <= kMaxSpanSteps && reading.chars.size() <= kMaxSpanChars;
    for (const auto& c : reading.chars) {
        total_bytes += c.text.size();
        spans_fit =
            spans_fit && !c.text.empty() && c.first_step < c.end_step && c.end_step <= steps;
    }
    if (spans_fit && total_bytes <= kMaxSpanBytes) {
        std::vector<CtcCharSpan> spans;
        std::uint64_t offset = 0;
        for (const auto& c : reading.chars) {
            spans.push_back({offset, offset + c.text.size(), c.first_step, c.end_step});
            offset += c.text.size();
        }
        reading.spans = std::move(spans);
    }
    // Move each boundary to the midpoint between neighbouring centres so the characters tile the
    // line.
    if (!reading.chars.empty()) {
        std::vector<double> centres;
        for (const auto& c : reading.chars)
            centres.push_back(
                (static_cast<double>(c.first_step) + static_cast<double>(c.end_step)) / 2);
        reading.chars.front().first_step = 0;
        reading.chars.back().end_step = steps;
        for (std::size_t i = 1; i < reading.chars.size(); ++i) {
            const double middle = (centres[i - 1] + centres[i]) / 2;
            reading.chars[i - 1].end_step = static_cast<std::uint64_t>(std::ceil(middle));
            reading.chars[i].first_step = static_cast<std::uint64_t>(std::floor(middle));
        }
    }
    // Restored spaces are our reading of a gap, not characters the model chose: the line score
    // stays the mean of the model's own characters.
    double probability_sum = 0;
    std::size_t scored = 0;
    for (const auto& c : reading.chars) {
        reading.text += c.text;
        if (c.restored) continue;
        probability_sum += c.probability;
        ++scored;
    }
    reading.score =
        scored == 0 ? 0.0f : static_cast<float>(probability_sum / static_cast<double>(scored));
    return reading;
}

core::Result<LineReading> recognize_line(const OcrSession& session, const OcrRunOptions& options,
                                         const OcrRgbImage& image, const LineCrop& crop,
                                         const std::vector<std::string>& dictionary,
                                         const LineModelShape& shape,
                                         const core::CancelToken& token) {
    BRIVANTA_TRY(const RecognitionWidth width,
                 recognition_input_width(crop.width, crop.height, shape.recognition_height));
    const std::size_t height = shape.recognition_height;
    const std::size_t plane = height * width.padded;
    OcrTensor input{{1, 3, height, width.padded}, std::vector<float>(3 * plane, 0.0f)};
    for (std::size_t r = 0; r < height; ++r) {
        const double v = (static_cast<double>(r) + 0.5) / static_cast<double>(height);
        for (std::uint64_t j = 0; j < width.width; ++j) {
            const double u = (static_cast<double>(j) + 0.5) / static_cast<double>(width.width);
            const OcrPoint p = crop.map(u, v);
            put_sample(input.data, plane, r * width.padded + j, sample_bilinear(image, p.x, p.y));
        }
    }
    const InkColumns ink =
        ink_columns_of_input(input.data, shape.recognition_height, width.width, width.padded);
    BRIVANTA_TRY_VOID(token.check());
    // The scores are decoded where the runtime left them: a copy would be megabytes per line.
    LineReading reading;
    const auto decode = [&](const OcrTensorView& output) -> core::Result<void> {
        BRIVANTA_TRY_VOID(token.check());
        // The profile's own shape comes first: an output of another model is named as such.
        if (output.shape.size() != 3 || output.shape[0] != 1 ||
            output.shape[2] != shape.recognition_classes) {
            return ocr_error(ErrorKind::bad_input,
                             "OCR " + std::string(ocr_profile_text(shape.profile)) +
                                 " 识别输出应为 [1,T," + std::to_string(shape.recognition_classes) +
                                 "]，实际 " + shape_text(output.shape));
        }
        BRIVANTA_TRY_VOID(check_model_output(output.shape, output.data));
        if (output.shape[2] != dictionary.size() + 2) {
            return ocr_error(ErrorKind::bad_input,
                             "OCR 模型类别数 " + std::to_string(output.shape[2]) + " 与词表 " +
                                 std::to_string(dictionary.size()) + " 不匹配");
        }
        reading =
            decode_ctc(output.data.data(), output.shape[1], output.shape[2], dictionary, &ink);
        return core::ok();
    };
    BRIVANTA_TRY_VOID(run_ocr_model_reading(options, session, std::move(input), decode));
    reading.width = width.width;
    reading.padded_width = width.padded;
    BRIVANTA_TRY_VOID(token.check());
    return reading;
}

bool turned_reading_wins(const LineReading& upright, const LineReading& turned) {
    return !turned.chars.empty() && (upright.chars.empty() || turned.score > upright.score);
}

std::vector<WordPiece> split_line_words(const std::vector<CtcChar>& chars) {
    std::vector<WordPiece> pieces;
    bool previous_latin = false;
    for (const auto& c : chars) {
        if (is_white_space(c.text)) {
            previous_latin = false;
            continue;
        }
        const bool latin = is_latin_text(c.text);
        if (latin && previous_latin) {
            pieces.back().text += c.text;
            pieces.back().end_step = c.end_step;
        } else {
            pieces.push_back({c.text, c.first_step, c.end_step});
        }
        previous_latin = latin;
    }
    return pieces;
}

} // namespace brivanta::ocr::ppocr
