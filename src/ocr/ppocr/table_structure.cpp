/*
 * Prepares an image for a table structure model and turns the model's raw outputs into a checked
 * `TableGrid`. A run builds the vocabulary and the input tensor, then gathers the outputs, picks
 * the structure and box tensors by shape, and decodes them. Decoding takes the likeliest token of
 * each step, feeds the tokens to a small HTML state machine that places cells on an occupancy map,
 * and derives shared row and column edges from the cell boxes. Malformed model output ends in an
 * error instead of a partial grid. The functions share no mutable state, but the step index stored
 * in each token must stay valid for the box tensor. The last two functions are separate and
 * compare table candidates by the text lines they cover.
 */
#include "ocr/ppocr/table_structure.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "ocr/graphemes.hpp"
#include "ocr/ocr_error.hpp"

namespace brivanta::ocr::ppocr {

namespace {

using core::ErrorKind;

constexpr std::uint32_t kSide = 488;
constexpr std::size_t kMaxRows = 256;
constexpr std::size_t kMaxColumns = 128;
// Equals 256 rows times 128 columns, the number of slots in the occupancy map.
constexpr std::size_t kMaxCells = 32'768;
// Both arrays are indexed by plane, which follows the byte order of a pixel, so the first mean and
// deviation apply to B.
constexpr std::array<float, 3> kMean{0.485f, 0.456f, 0.406f};
constexpr std::array<float, 3> kStd{0.229f, 0.224f, 0.225f};
constexpr std::string_view kContainers[] = {"html", "body", "table", "thead", "tbody", "tfoot"};

core::Error fail(const char* text) { return ocr_error(ErrorKind::bad_input, text); }

// Gives nothing when the product overflows, so a huge shape can't wrap round to a plausible count.
// An empty shape counts as 1, and a zero dimension gives 0.
std::optional<std::uint64_t> element_count(const std::vector<std::uint64_t>& shape) {
    std::uint64_t count = 1;
    for (const auto dim : shape) {
        if (__builtin_mul_overflow(count, dim, &count)) return std::nullopt;
    }
    return count;
}

// `at` must lie on the first byte of a code point. A position at or past the end counts as no
// space, which lets callers probe without a bounds check of their own.
bool is_space_at(std::string_view text, std::size_t at) {
    return at < text.size() && is_white_space_code_point(code_point_at(text, at).value);
}

// Advances by whole code points, so a multi-byte space such as U+3000 is never split.
std::size_t skip_spaces(std::string_view text, std::size_t at) {
    while (is_space_at(text, at))
        at += code_point_at(text, at).length;
    return at;
}

std::string_view trimmed(std::string_view text) {
    std::size_t start = skip_spaces(text, 0);
    std::size_t end = text.size();
    while (end > start) {
        // Walks back over UTF-8 continuation bytes (binary 10xxxxxx) to the first byte of the last
        // code point. For U+3000, stored as E3 80 80, `lead` moves back two bytes to E3 and the
        // three bytes are dropped together.
        std::size_t lead = end - 1;
        while (lead > start && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80)
            --lead;
        if (!is_space_at(text, lead)) break;
        end = lead;
    }
    return text.substr(start, end - start);
}

struct Spans {
    std::uint64_t rows = 1, columns = 1;
};

// Reads the name=value pairs of a cell description.
core::Result<Spans> read_span_attributes(std::string_view attributes) {
    // Expects text already trimmed by the caller. Empty text leaves both spans at 1, while
    // `rowspan="2" colspan=3` gives 2 rows and 3 columns. Names are matched in lower case exactly,
    // and anything but these two is an error.
    Spans spans;
    bool row_seen = false, column_seen = false;
    std::size_t at = 0;
    while (at < attributes.size()) {
        const std::size_t name_start = at;
        while (at < attributes.size() && ((attributes[at] >= 'a' && attributes[at] <= 'z') ||
                                          (attributes[at] >= 'A' && attributes[at] <= 'Z'))) {
            ++at;
        }
        const std::string_view name = attributes.substr(name_start, at - name_start);
        at = skip_spaces(attributes, at);
        if (at >= attributes.size() || attributes[at] != '=') return fail("表格跨度属性无效");
        at = skip_spaces(attributes, at + 1);
        char quote = 0;
        if (at < attributes.size() && (attributes[at] == '"' || attributes[at] == '\''))
            quote = attributes[at++];
        std::uint64_t value = 0;
        const std::size_t digits_start = at;
        while (at < attributes.size() && attributes[at] >= '0' && attributes[at] <= '9') {
            // Checking each step for overflow keeps a long run of digits from wrapping into the
            // permitted range tested further down.
            if (__builtin_mul_overflow(value, 10u, &value) ||
                __builtin_add_overflow(value, static_cast<std::uint64_t>(attributes[at] - '0'),
                                       &value)) {
                return fail("表格跨度不是整数");
            }
            ++at;
        }
        if (at == digits_start) return fail("表格跨度不是整数");
        // A value opened with a quote must end with the same kind of quote; an unquoted one simply
        // ends at the first non-digit.
        if (quote) {
            if (at >= attributes.size() || attributes[at] != quote)
                return fail("表格跨度引号未闭合");
            ++at;
        }
        // Requires white space or the end after a value, so `rowspan=2colspan=3` is refused.
        if (at < attributes.size() && !is_space_at(attributes, at))
            return fail("表格跨度属性没有分隔");
        at = skip_spaces(attributes, at);
        if (name == "rowspan") {
            // Zero is refused because a cell has to take up at least one slot, and a repeated
            // attribute is refused instead of letting the last one win.
            if (value < 1 || value > kMaxRows || row_seen)
                return fail("表格跨度超过预算或重复定义");
            spans.rows = value;
            row_seen = true;
        } else if (name == "colspan") {
            if (value < 1 || value > kMaxColumns || column_seen)
                return fail("表格跨度超过预算或重复定义");
            spans.columns = value;
            column_seen = true;
        } else {
            return fail("表格单元格包含未知属性");
        }
    }
    return spans;
}

// A placed cell: its box in image pixels, its zero-based grid position with spans, and the
// probability of the token that opened it.
struct DecodedCell {
    CellBox box;
    std::uint64_t row, column, row_span, column_span;
    float probability;
};

// Finds the `count + 1` borders of `count` rows or columns. Each cell votes with its near side for
// the border where it starts and with its far side for the border where it ends: a cell at row 1
// spanning 2 rows gives `y0` to border 1 and `y1` to border 3. Medians keep a single stray box
// from moving a border far.
core::Result<std::vector<std::uint32_t>> estimate_table_edges(const std::vector<DecodedCell>& cells,
                                                              std::size_t count, bool rows) {
    std::vector<std::vector<float>> starts(count + 1), ends(count + 1);
    for (const auto& cell : cells) {
        const std::uint64_t first = rows ? cell.row : cell.column;
        const std::uint64_t last = first + (rows ? cell.row_span : cell.column_span);
        if (first <= count) starts[first].push_back(rows ? cell.box.y0 : cell.box.x0);
        if (last <= count) ends[last].push_back(rows ? cell.box.y1 : cell.box.x1);
    }
    std::vector<std::optional<double>> estimates(count + 1);
    for (std::size_t k = 0; k <= count; ++k) {
        const auto a = median_value(starts[k]);
        const auto b = median_value(ends[k]);
        // A border between neighbours has votes from both sides, and their medians are averaged:
        // cells ending at 100 and cells starting at 104 put it at 102. With votes from one side,
        // that median stands alone.
        if (a && b) {
            estimates[k] = (static_cast<double>(*a) + *b) * 0.5;
        } else if (a || b) {
            estimates[k] = a ? *a : *b;
        }
    }
    std::vector<std::uint32_t> edges(count + 1);
    for (std::size_t k = 0; k <= count; ++k) {
        double value = 0;
        if (estimates[k]) {
            value = *estimates[k];
        } else {
            // No cell starts or ends at this border, so it is placed in proportion between the
            // nearest estimated ones. With border 1 at 50 and border 3 at 110, border 2 lands on
            // 80.
            std::optional<std::size_t> before, after;
            // The decrement inside the condition visits `k - 1` down to 0 without wrapping the
            // unsigned index, and does nothing for `k` of 0.
            for (std::size_t m = k; m-- > 0;) {
                if (estimates[m]) {
                    before = m;
                    break;
                }
            }
            for (std::size_t o = k + 1; o <= count; ++o) {
                if (estimates[o]) {
                    after = o;
                    break;
                }
            }
            // An outer border has no neighbour on one side, so it can't be interpolated.
            if (!before || !after) return fail("表格外边界缺少坐标");
            const double t = *estimates[*before], u = *estimates[*after];
            value = t + (u - t) * static_cast<double>(k - *before) /
                            static_cast<double>(*after - *before);
        }
        // Clamped before the cast, because converting a floating-point value outside the target's
        // range is undefined.
        edges[k] = static_cast<std::uint32_t>(std::clamp(std::round(value), 0.0, 4'294'967'295.0));
    }
    // Checked after rounding, since close borders can merge: 10.2 and 10.4 both become 10, which
    // would leave a row or column without any extent.
    for (std::size_t k = 1; k < edges.size(); ++k) {
        if (edges[k - 1] >= edges[k]) return fail("表格模型行列边界不是递增序列");
    }
    return edges;
}

} // namespace

// Builds the list whose positions serve as the class indices of the structure output, so the order
// of the metadata lines must be kept. Adding, dropping or moving an entry shifts the meaning of
// the classes after it.
core::Result<TableVocabulary> load_table_vocabulary(std::string_view metadata) {
    if (metadata.empty() || metadata.size() > 1'048'576 ||
        metadata.find('\0') != std::string_view::npos) {
        return fail("表格模型字符表缺失或超过预算");
    }
    TableVocabulary tokens;
    std::size_t start = 0;
    // `start` may equal the size after a trailing line break; the search then finds nothing, the
    // piece is empty and the loop ends.
    while (start <= metadata.size()) {
        const auto end = metadata.find_first_of("\r\n", start);
        const auto piece =
            metadata.substr(start, end == std::string_view::npos ? end : end - start);
        // Empty pieces are skipped, which also absorbs the gap between the two characters of a
        // CRLF. A bare `<td>` is left out, and the joined `<td></td>` is appended below if the
        // metadata lacks it.
        if (!piece.empty() && piece != "<td>") tokens.emplace_back(piece);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    if (std::find(tokens.begin(), tokens.end(), "<td></td>") == tokens.end())
        tokens.emplace_back("<td></td>");
    const std::set<std::string> distinct(tokens.begin(), tokens.end());
    // The limit of 4094 leaves room for the two markers added below, making 4096, the largest
    // vocabulary the decoder accepts. The markers may not occur in the metadata, or they would
    // appear twice.
    const bool valid =
        tokens.size() <= 4094 && distinct.size() == tokens.size() && distinct.count("<tr>") &&
        distinct.count("</tr>") && !distinct.count("sos") && !distinct.count("eos") &&
        std::all_of(tokens.begin(), tokens.end(), [](const auto& t) { return t.size() <= 1024; });
    if (!valid) return fail("表格模型字符表无效");
    // Decoding relies on these positions: index 0 is skipped and the last index ends the sequence.
    tokens.insert(tokens.begin(), "sos");
    tokens.emplace_back("eos");
    return tokens;
}

core::Result<OcrTensor> prepare_table_model_input(const image::BgraImage& image) {
    const std::uint64_t w = image.width, h = image.height;
    // The limits on each side are tested first, so `w * h` is at most 10^12 and can't overflow.
    if (w < 1 || h < 1 || w > 1'000'000 || h > 1'000'000 || w * h > 32'000'000 ||
        image.pixels.size() != w * h * 4) {
        return fail("表格识别图像尺寸或 BGRA 长度无效");
    }
    const std::uint64_t longest = std::max(w, h);
    // A 1000 by 500 image becomes 488 by 244. The lower bound of 1 matters for extreme shapes:
    // 1000 by 1 would otherwise scale to a height of 0.
    const std::uint64_t scaled_w = std::max<std::uint64_t>(1, w * kSide / longest);
    const std::uint64_t scaled_h = std::max<std::uint64_t>(1, h * kSide / longest);
    const std::size_t plane = std::size_t{kSide} * kSide;
    OcrTensor tensor{{1, 3, kSide, kSide}, std::vector<float>(3 * plane, 0.0f)};
    // Blends a channel over a white background, so a fully transparent pixel reads as 255 whatever
    // colour it stores.
    const auto composite = [&](std::uint64_t y, std::uint64_t x, std::size_t channel) {
        const std::uint8_t* pixel = &image.pixels[(y * w + x) * 4];
        const float alpha = pixel[3] / 255.0f;
        return (1 - alpha) * 255.0f + pixel[channel] * alpha;
    };
    for (std::uint64_t r = 0; r < scaled_h; ++r) {
        // Maps the centre of a target pixel to source coordinates. When halving 976 rows to 488,
        // row 0 maps to 0.5 and mixes source rows 0 and 1 equally. The clamp keeps positions near
        // the border inside the image.
        const double y = std::clamp((static_cast<double>(r) + 0.5) * static_cast<double>(h) /
                                            static_cast<double>(scaled_h) -
                                        0.5,
                                    0.0, static_cast<double>(h - 1));
        const auto y0 = static_cast<std::uint64_t>(y);
        const std::uint64_t y1 = std::min(y0 + 1, h - 1);
        const auto fy = static_cast<float>(y - static_cast<double>(y0));
        for (std::uint64_t c = 0; c < scaled_w; ++c) {
            const double x = std::clamp((static_cast<double>(c) + 0.5) * static_cast<double>(w) /
                                                static_cast<double>(scaled_w) -
                                            0.5,
                                        0.0, static_cast<double>(w - 1));
            const auto x0 = static_cast<std::uint64_t>(x);
            const std::uint64_t x1 = std::min(x0 + 1, w - 1);
            const auto fx = static_cast<float>(x - static_cast<double>(x0));
            for (std::size_t i = 0; i < 3; ++i) {
                const float sample =
                    ((1 - fx) * composite(y0, x0, i) + fx * composite(y0, x1, i)) * (1 - fy) +
                    ((1 - fx) * composite(y1, x0, i) + fx * composite(y1, x1, i)) * fy;
                // Planes lie one after another, and a row takes `kSide` values even when the image
                // is narrower. Pixels outside the scaled image keep the tensor's initial 0, which
                // is a normalised value and not black.
                tensor.data[i * plane + r * kSide + c] = (sample / 255.0f - kMean[i]) / kStd[i];
            }
        }
    }
    return tensor;
}

// Pairs names and tensors by position and takes the tensors by value, so their shapes and data are
// moved, not copied. Names must be unique and non-empty.
core::Result<std::vector<TableModelOutput>>
collect_table_model_outputs(const std::vector<std::string>& names, std::vector<OcrTensor> tensors) {
    if (tensors.empty() || tensors.size() > 16 || names.size() != tensors.size())
        return fail("表格模型输出数量无效");
    std::vector<TableModelOutput> outputs;
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < tensors.size(); ++i) {
        const std::string& name = names[i];
        const bool repeated = std::any_of(outputs.begin(), outputs.end(),
                                          [&](const auto& o) { return o.name == name; });
        if (name.empty() || name.size() > 1024 || repeated) return fail("表格模型输出名称无效");
        if (tensors[i].shape.size() > 8) return fail("表格模型输出维数超过工作区预算");
        BRIVANTA_TRY(const std::uint64_t count, ocr_tensor_element_count(tensors[i].shape));
        // Once the shape agrees with the data actually held, later code can index by shape without
        // leaving the buffer.
        if (count != tensors[i].data.size()) return fail("表格模型输出 tensor 无效");
        total += count;
        if (total > 67'108'864) return fail("表格模型输出总量超过工作区预算");
        outputs.push_back({name, std::move(tensors[i].shape), std::move(tensors[i].data)});
    }
    return outputs;
}

// The result points into `outputs`, so that vector must outlive it and must not be changed
// meanwhile.
core::Result<TableModelOutputs>
read_table_model_outputs(const std::vector<TableModelOutput>& outputs,
                         std::size_t vocabulary_length) {
    // Two matches give null just like none, so an ambiguous model is refused instead of picking
    // the first. With a vocabulary of 8 entries, both outputs would end in 8 and be refused this
    // way.
    const auto unique = [&](std::uint64_t last) -> const TableModelOutput* {
        const TableModelOutput* found = nullptr;
        for (const auto& output : outputs) {
            if (output.shape.size() == 3 && output.shape[0] == 1 && output.shape[2] == last) {
                if (found) return nullptr;
                found = &output;
            }
        }
        return found;
    };
    const TableModelOutput* structure = unique(vocabulary_length);
    if (!structure) return fail("表格模型缺少唯一结构输出");
    const TableModelOutput* boxes = unique(8);
    if (!boxes) return fail("表格模型缺少唯一四角框输出");
    if (structure->shape[1] != boxes->shape[1]) return fail("表格模型结构与四角框序列不一致");
    return TableModelOutputs{structure, boxes};
}

// Validates both tensors against the vocabulary, then reduces each step to its most probable token
// until "eos" is reached.
core::Result<TableGrid> decode_table_structure_output(const TableModelOutput& structure,
                                                      const TableModelOutput& boxes,
                                                      const TableVocabulary& vocabulary,
                                                      std::uint32_t width, std::uint32_t height) {
    if (width < 1 || height < 1 || width > 1'000'000 || height > 1'000'000)
        return fail("表格结构图像尺寸无效");
    // Runs before the indexing below, which trusts that shape and data size agree. NaN and
    // infinity are refused here, so the comparisons that follow are well defined.
    for (const TableModelOutput* output : {&structure, &boxes}) {
        const auto count = element_count(output->shape);
        if (!count || *count < 1 || *count > 16'000'000 || *count != output->data.size() ||
            !std::all_of(output->data.begin(), output->data.end(),
                         [](float v) { return std::isfinite(v); })) {
            return fail("表格模型输出尺寸或数值无效");
        }
    }
    const std::size_t v = vocabulary.size();
    const bool agree = structure.shape.size() == 3 && boxes.shape.size() == 3 &&
                       structure.shape[0] == 1 && boxes.shape[0] == 1 && boxes.shape[2] == 8 &&
                       v >= 3 && v <= 4096 && structure.shape[1] <= 16'384 &&
                       structure.shape[1] == boxes.shape[1] && structure.shape[2] == v &&
                       vocabulary.front() == "sos" && vocabulary.back() == "eos" &&
                       std::all_of(vocabulary.begin(), vocabulary.end(), [](const std::string& t) {
                           return t.size() <= 1024 && t.find('\0') == std::string::npos;
                       });
    if (!agree) return fail("表格模型输出形状与字符表不匹配");
    std::vector<StructureToken> tokens;
    for (std::uint64_t t = 0; t < structure.shape[1]; ++t) {
        const float* row = &structure.data[t * v];
        std::size_t best = 0;
        for (std::size_t k = 0; k < v; ++k) {
            if (!(row[k] >= 0 && row[k] <= 1)) return fail("表格模型输出不是有效概率");
            // The strict comparison gives a tie to the lower index.
            if (row[k] > row[best]) best = k;
        }
        // Steps after the first "eos" are neither decoded nor checked for valid probabilities.
        if (best == v - 1) return decode_table_tokens(tokens, boxes, width, height);
        // The original step `t` is stored because skipped "sos" steps make a token's position in
        // the list differ from its row in the box tensor.
        if (best != 0) tokens.push_back({vocabulary[best], t, row[best]});
    }
    // Without "eos" the sequence counts as cut off, even if the tokens so far would form a
    // complete table.
    return fail("表格结构输出被截断，已回退到几何识别");
}

// Reads four x, y corner pairs and returns the upright rectangle around them. `step` must be below
// the box tensor's sequence length, as nothing here checks it.
core::Result<CellBox> table_cell_box(const TableModelOutput& boxes, std::uint64_t step,
                                     std::uint32_t width, std::uint32_t height) {
    // Both axes use the longer side, because the model input is a square to which the image was
    // fitted by that side. For a 1000 by 500 image, 0.25 means 250 pixels across as well as down.
    const float side = static_cast<float>(std::max(width, height));
    const float* values = &boxes.data[step * 8];
    CellBox box{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (std::size_t p = 0; p < 4; ++p) {
        const float x = std::clamp(values[2 * p] * side, 0.0f, static_cast<float>(width));
        const float y = std::clamp(values[2 * p + 1] * side, 0.0f, static_cast<float>(height));
        box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x), std::max(box.y1, y)};
    }
    // Corners wholly beyond one side of the image clamp to the same coordinate, so such a box also
    // fails here.
    if (box.x1 - box.x0 < 1 || box.y1 - box.y0 < 1) return fail("表格模型单元格缺少有效坐标");
    return box;
}

// Takes a copy because it sorts. An even count averages the middle pair: 1, 2, 4, 10 gives 3.
std::optional<float> median_value(std::vector<float> values) {
    if (values.empty()) return std::nullopt;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    if (values.size() % 2 == 1) return values[middle];
    return (values[middle - 1] + values[middle]) * 0.5f;
}

// Walks the tokens as a state machine: containers outside rows, cells inside rows, no nesting of
// rows or cells. Cells are placed as they are read; gaps and spans past the last row can be judged
// only once the row count is known.
core::Result<TableGrid> decode_table_tokens(const std::vector<StructureToken>& tokens,
                                            const TableModelOutput& boxes, std::uint32_t width,
                                            std::uint32_t height) {
    bool row_open = false, cell_open = false;
    // `rows` counts closed rows and so is also the index of the open one. `cursor` is the column
    // where the search for the next cell's slot begins.
    std::size_t rows = 0, cursor = 0;
    std::vector<std::string_view> containers;
    // A row-major map of taken slots. Row spans mark slots in later rows ahead of time, which is
    // how those rows learn to step around them.
    std::vector<std::uint8_t> occupied(kMaxRows * kMaxColumns, 0);
    std::vector<DecodedCell> cells;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string_view token = tokens[i].text;
        const bool idle = !row_open && !cell_open;
        if (token == "<tr>" && idle && rows < kMaxRows) {
            row_open = true;
            cursor = 0;
            continue;
        }
        if (token == "</tr>" && row_open && !cell_open) {
            row_open = false;
            ++rows;
            continue;
        }
        if (token == "</td>" && cell_open) {
            cell_open = false;
            continue;
        }
        // Containers are accepted only between rows and kept on a stack, so they must close in
        // reverse order. The stored names are views into `tokens`, which outlives the stack.
        if (idle && token.size() > 2 && token.front() == '<' && token.back() == '>') {
            const bool closing = token[1] == '/';
            const std::string_view name =
                token.substr(closing ? 2 : 1, token.size() - (closing ? 3 : 2));
            if (std::find(std::begin(kContainers), std::end(kContainers), name) !=
                std::end(kContainers)) {
                if (!closing) {
                    if (containers.size() >= 4 ||
                        std::find(containers.begin(), containers.end(), name) != containers.end()) {
                        return fail("表格结构包含嵌套或重复容器");
                    }
                    containers.push_back(name);
                } else {
                    if (containers.empty() || containers.back() != name)
                        return fail("表格结构容器没有正确闭合");
                    containers.pop_back();
                }
                continue;
            }
        }
        // The fourth character is tested so that a longer tag name starting with "td" is not taken
        // for a cell.
        const bool cell_start = token.starts_with("<td") &&
                                (token.size() == 3 || token[3] == '>' || is_space_at(token, 3));
        if (!cell_start || !row_open || cell_open) return fail("表格结构 token 顺序无效");
        // A cell with attributes can arrive in pieces: `<td`, ` colspan="2"` and `>` join into
        // `<td colspan="2">`. A piece containing `<` would begin another tag, so it ends the
        // attempt.
        std::string description(token);
        while (description.find('>') == std::string::npos) {
            if (i + 1 >= tokens.size()) return fail("表格单元格描述未闭合");
            const std::string& next = tokens[++i].text;
            if (next.find('<') != std::string::npos || description.size() + next.size() > 1024) {
                return fail("表格单元格描述无效");
            }
            description += next;
        }
        const std::size_t close = description.find('>');
        const std::string_view rest = std::string_view(description).substr(close + 1);
        if (!rest.empty() && rest != "</td>") return fail("表格单元格描述包含额外内容");
        // With nothing after `>`, the cell stays open until a separate `</td>`; the joined form
        // `<td></td>` is complete at once.
        cell_open = rest.empty();
        BRIVANTA_TRY(const Spans spans, read_span_attributes(trimmed(
                                            std::string_view(description).substr(3, close - 3))));
        const std::size_t r = rows;
        std::size_t c = cursor;
        // Steps over slots held by row spans from above. If column 0 is taken that way, the row's
        // first cell lands in column 1.
        while (c < kMaxColumns && occupied[r * kMaxColumns + c])
            ++c;
        cursor = c + spans.columns;
        if (r + spans.rows > kMaxRows || c + spans.columns > kMaxColumns ||
            cells.size() >= kMaxCells) {
            return fail("表格行列或单元格数量超过预算");
        }
        for (std::size_t y = r; y < r + spans.rows; ++y) {
            for (std::size_t x = c; x < c + spans.columns; ++x) {
                // Only the first slot was known to be free. With column 0 free and column 1 held
                // from above, a cell spanning two columns collides here.
                if (occupied[y * kMaxColumns + x]) return fail("表格合并单元格互相重叠");
                occupied[y * kMaxColumns + x] = 1;
            }
        }
        // The box is read at the step of the token that opened the description.
        std::size_t start_index = i;
        // The pieces joined above contain no `<`, so walking back stops at the token that opened
        // this cell and can't run past the start.
        while (!tokens[start_index].text.starts_with("<td"))
            --start_index;
        BRIVANTA_TRY(const CellBox box,
                     table_cell_box(boxes, tokens[start_index].step, width, height));
        cells.push_back({box, r, c, spans.rows, spans.columns, tokens[start_index].probability});
    }
    if (row_open || cell_open || !containers.empty() || rows < 1 || cells.empty())
        return fail("表格结构未完整闭合");
    std::size_t columns = 0;
    for (const auto& cell : cells)
        columns = std::max<std::size_t>(columns, cell.column + cell.column_span);
    // A row span may reach beyond the last closed row, which shows only now that `rows` is final.
    for (const auto& cell : cells) {
        if (cell.row + cell.row_span > rows) return fail("表格结构存在缺格或越界合并格");
    }
    // The rows must fill the full rectangle: a row with fewer slots than the widest one is an
    // error, not padded.
    for (std::size_t y = 0; y < rows; ++y) {
        for (std::size_t x = 0; x < columns; ++x) {
            if (!occupied[y * kMaxColumns + x]) return fail("表格结构存在缺格或越界合并格");
        }
    }
    BRIVANTA_TRY(auto row_edges, estimate_table_edges(cells, rows, true));
    BRIVANTA_TRY(auto column_edges, estimate_table_edges(cells, columns, false));
    // The grid is rated by its least certain cell.
    float score = 1.0f;
    for (const auto& cell : cells)
        score = std::min(score, cell.probability);
    // The borders go in before any cell, because the rectangles below are computed from the grid.
    // Cells thus take their extent from the shared borders and not from their own predicted boxes.
    TableGrid grid{row_edges, column_edges, {}, score, TableSource::StructureModel};
    for (const auto& cell : cells) {
        const auto rect =
            cell_rect_from_edges(grid, cell.row, cell.column, cell.row_span, cell.column_span);
        if (!rect) return fail("表格单元格边界无效");
        grid.cells.push_back({"", cell.row, cell.column, cell.row_span, cell.column_span, rect->x,
                              rect->y, rect->width, rect->height, cell.probability});
    }
    if (!validate_table_grid(grid)) return fail("表格模型候选未通过网格校验");
    return grid;
}

std::optional<std::vector<std::uint8_t>>
table_line_coverage_mask(std::size_t count,
                         const std::optional<std::vector<std::uint64_t>>& lines) {
    // A missing list means full coverage, whereas an empty list covers nothing.
    if (!lines) return std::vector<std::uint8_t>(count, 1);
    std::vector<std::uint8_t> mask(count, 0);
    for (std::size_t i = 0; i < lines->size(); ++i) {
        // Also refuses duplicates, since each index must exceed the one before: 2, 2 is as invalid
        // as 3, 2.
        if ((*lines)[i] >= count || (i > 0 && (*lines)[i] <= (*lines)[i - 1])) return std::nullopt;
        mask[(*lines)[i]] = 1;
    }
    return mask;
}

std::uint8_t compare_table_line_coverage(const std::optional<std::vector<std::uint64_t>>& reference,
                                         std::size_t count, bool reference_preferred,
                                         const CoverageCandidate& tested) {
    const auto mine = table_line_coverage_mask(count, reference);
    // The reference is tested first, so the tested candidate is kept when both lists are invalid.
    if (!mine) return 2;
    const auto theirs = table_line_coverage_mask(count, tested.lines);
    if (!theirs) return 2;
    // One line that only the tested candidate covers decides for it, even if it misses others:
    // reference 0, 1, 2 against tested 0, 3 gives 2. This pass must come first, so that the next
    // one finds only a reference covering a strict superset, such as 0, 1 against 0.
    for (std::size_t i = 0; i < count; ++i) {
        if ((*theirs)[i] && !(*mine)[i]) return 2;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if ((*mine)[i] && !(*theirs)[i]) return 0;
    }
    return reference_preferred && tested.kind == 0 ? 1 : 2;
}

} // namespace brivanta::ocr::ppocr
