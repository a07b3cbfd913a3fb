/*
 * Builds a PDF in memory from a list of BGRA images, one page per image, and saves it as a new
 * file. Each page's object texts are formatted twice: a planning pass adds up the exact file
 * length and fixes the cross-reference offset, then a writing pass fills a buffer reserved at that
 * length, and the two results are compared. Object numbers follow from position (catalog 1, page
 * tree 2, then three per image from 3), so objects must be appended in that order for the recorded
 * offsets to match their numbers.
 */
#include "image/pdf/writer.hpp"

#include <cmath>
#include <new>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/display_text.hpp"
#include "core/file_io/atomic_write.hpp"
#include "image/codecs/flatten.hpp"
#include "image/file_output.hpp"

namespace brivanta::image {

namespace {

using core::Error;

// 210 by 297 mm in points: 210 * 72 / 25.4 gives 595.27…
constexpr double kA4Short = 595.2755905511812;
constexpr double kA4Long = 841.8897637795276;
constexpr std::uint64_t kMaxOutputBytes = 134'217'728;
constexpr std::uint64_t kMaxPages = 128;
constexpr std::size_t kMaxProtectedPaths = 128;
constexpr std::uint32_t kMaxSide = 65'535;
constexpr std::size_t kMaxNameUnits = 240;
constexpr std::string_view kHeader = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
constexpr std::string_view kCatalog = "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
constexpr std::string_view kImageTail = "\nendstream\nendobj\n";
// Ten offset digits, a space, five generation digits, a space, the letter, a space and a newline
// make 20. Planning multiplies by this, so the lines formatted later must keep that width.
constexpr std::uint64_t kXrefLineBytes = 20;

Error invalid(std::string zh, std::string en) { return Error::bad_input({std::move(zh), std::move(en)}); }

// Also returned when the written size differs from the planned one.
Error byte_limit() {
    return Error::budget({"PDF 超过输出字节预算或尺寸溢出", "PDF exceeds its byte limit or dimensions overflow"});
}

Error no_memory() { return Error::io({"没有足够内存生成 PDF", "Not enough memory to create the PDF"}); }

Result<void> check_cancel(const core::CancelToken& cancel) { return cancel.check(); }

// The object texts of one page, formatted once for planning and again for writing.
struct PageTexts {
    std::string page;
    std::string content;
    std::string image_header;
};

// Image `index` owns objects 3 * index + 3 (page), + 4 (content) and + 5 (image), so the second
// image gets 6, 7 and 8. Both passes must call this with the same plan, since the planned lengths
// hold only if the texts come out identical.
PageTexts page_texts(std::size_t index, const BgraImage& image, const PdfPagePlan& plan) {
    const auto page_object = 3 * index + 3;
    // An image is drawn into a unit square, which `cm` scales to the planned size and moves to the
    // lower-left corner. Fixed notation matters because PDF numbers have no exponent form.
    const std::string content = fmt::format("q\n{:.6f} 0 0 {:.6f} {:.6f} {:.6f} cm\n/Im0 Do\nQ\n", plan.image_width,
                                            plan.image_height, plan.image_x, plan.image_y);
    // The content's /Length includes its last newline, so `endstream` follows directly. The image
    // header stops after `stream`; the samples and `kImageTail` complete that object.
    return {
        fmt::format("{} 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {:.6f} {:.6f}] /Resources << /ProcSet "
                    "[/PDF /ImageC] /XObject << /Im0 {} 0 R >> >> /Contents {} 0 R >>\nendobj\n",
                    page_object, plan.page_width, plan.page_height, page_object + 2, page_object + 1),
        fmt::format("{} 0 obj\n<< /Length {} >>\nstream\n{}endstream\nendobj\n", page_object + 1, content.size(), content),
        fmt::format("{} 0 obj\n<< /Type /XObject /Subtype /Image /Width {} /Height {} /ColorSpace /DeviceRGB "
                    "/BitsPerComponent 8 /Length {} >>\nstream\n",
                    page_object + 2, image.width, image.height, std::uint64_t{image.width} * image.height * 3),
    };
}

// The step of three picks out the page objects: two images list `3 0 R 6 0 R`.
std::string page_tree(std::size_t pages) {
    std::string text = "2 0 obj\n<< /Type /Pages /Kids [";
    for (std::size_t i = 0; i < pages; ++i) fmt::format_to(std::back_inserter(text), "{} 0 R ", 3 * i + 3);
    fmt::format_to(std::back_inserter(text), "] /Count {} >>\nendobj\n", pages);
    return text;
}

std::string trailer(std::uint64_t entries, std::uint64_t xref_offset) {
    return fmt::format("trailer\n<< /Size {} /Root 1 0 R >>\nstartxref\n{}\n%%EOF\n", entries, xref_offset);
}

// Adds to the planned size, refusing an overflow or a size above the limit.
Result<void> grow(std::uint64_t& total, std::uint64_t amount, std::uint64_t limit) {
    // The builtin stores the wrapped sum even on overflow, so `total` is meaningless after an
    // error. Reaching the limit exactly is allowed.
    if (__builtin_add_overflow(total, amount, &total) || total > limit) return byte_limit();
    return core::ok();
}

Result<void> check_image(const BgraImage& image, std::uint64_t max_pixels) {
    // Widened before multiplying because the side limits are tested only afterwards.
    const std::uint64_t pixels = std::uint64_t{image.width} * image.height;
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide ||
        pixels > max_pixels || !image.has_consistent_size())
        return invalid("PDF 图片尺寸或像素数据无效", "Invalid PDF image size or pixel data");
    return core::ok();
}

// Appends to a buffer owned by the caller, which must outlive this object. Offsets are kept in
// order of recording, so entry n belongs to object n + 1.
class PdfOutput {
public:
    explicit PdfOutput(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    void append(std::string_view text) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        bytes_.insert(bytes_.end(), bytes, bytes + text.size());
    }
    // One object's text, its offset recorded for the cross-reference table.
    void record_pdf_object(std::string_view text) {
        offsets_.push_back(bytes_.size());
        append(text);
    }
    void record_start() { offsets_.push_back(bytes_.size()); }
    std::uint64_t size() const { return bytes_.size(); }
    const std::vector<std::uint64_t>& offsets() const { return offsets_; }
    std::vector<std::uint8_t>& bytes() { return bytes_; }
    void reserve_offsets(std::size_t count) { offsets_.reserve(count); }

private:
    std::vector<std::uint8_t>& bytes_;
    std::vector<std::uint64_t> offsets_;
};

// One image's rows as R, G, B over white.
Result<void> append_samples(PdfOutput& out, const BgraImage& image, const core::CancelToken& cancel) {
    const std::size_t row_bytes = std::size_t{image.width} * 4;
    auto& bytes = out.bytes();
    const auto start = bytes.size();
    for (std::uint32_t y = 0; y < image.height; ++y) {
        // A cancel here leaves a partial image in the buffer; the caller returns at once and drops
        // it.
        BRIVANTA_TRY_VOID(check_cancel(cancel));
        const auto* row = image.pixels.data() + y * row_bytes;
        const auto at = bytes.size();
        bytes.resize(at + std::size_t{image.width} * 3);
        // Taken after the resize, which could move the storage.
        std::uint8_t* rgb = bytes.data() + at;
        for (std::uint32_t x = 0; x < image.width; ++x, row += 4, rgb += 3) {
            // Most captures are opaque: no compositing to do.
            if (row[3] == 255) {
                rgb[0] = row[2];
                rgb[1] = row[1];
                rgb[2] = row[0];
                continue;
            }
            rgb[0] = flatten_channel(row[2], row[3]);
            rgb[1] = flatten_channel(row[1], row[3]);
            rgb[2] = flatten_channel(row[0], row[3]);
        }
    }
    // The image header has already declared this length, so the samples must match it.
    if (bytes.size() - start != std::uint64_t{image.width} * image.height * 3) return byte_limit();
    return core::ok();
}

// Counts the UTF-16 length of UTF-8 text without converting it. Continuation bytes add nothing,
// and a lead byte from 0xF0 starts a four-byte character that needs a surrogate pair, so it counts
// 2.
std::size_t utf16_units(std::string_view text) {
    std::size_t units = 0;
    for (const char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

}  // namespace

// FitImage derives the page from the image, while the A4 modes derive the image from the page.
// Both then share the page limits, the smallest drawable size and the centring.
Result<PdfPagePlan> plan_pdf_page(std::uint32_t width, std::uint32_t height, const PdfPageOptions& options) {
    if (width < 1 || height < 1 || !std::isfinite(options.margin_mm) || options.margin_mm < 0)
        return invalid("图片尺寸或 PDF 边距无效", "Invalid image dimensions or PDF margin");
    // Negative zero passes the sign check above and becomes plain zero here. A margin of 25.4 mm
    // gives 72 points.
    const double margin = (options.margin_mm == 0 ? 0.0 : options.margin_mm) * 72.0 / 25.4;
    PdfPagePlan plan;
    if (options.mode == PdfPageMode::FitImage) {
        if (!std::isfinite(options.dpi) || options.dpi < 1 || options.dpi > 9600)
            return invalid("PDF 图像 DPI 必须为 1–9600", "PDF image DPI must be 1–9600");
        // 1920 pixels at 96 DPI become 1440 points; a 25.4 mm margin then makes the page 1584
        // wide.
        plan.image_width = width * 72.0 / options.dpi;
        plan.image_height = height * 72.0 / options.dpi;
        plan.page_width = plan.image_width + 2 * margin;
        plan.page_height = plan.image_height + 2 * margin;
    } else {
        const bool portrait = options.mode == PdfPageMode::A4Portrait;
        plan.page_width = portrait ? kA4Short : kA4Long;
        plan.page_height = portrait ? kA4Long : kA4Short;
    }
    // At 96 DPI without a margin, this admits image sides from 4 pixels (3 points) to 19200 pixels
    // (14400 points).
    const auto side_ok = [](double side) { return std::isfinite(side) && side >= 3 && side <= 14'400; };
    if (!side_ok(plan.page_width) || !side_ok(plan.page_height))
        return invalid("PDF 页边长必须为 3–14400 点，请调整 DPI 或边距", "PDF page sides must be 3–14400 points; adjust DPI or margins");
    const double usable_width = plan.page_width - 2 * margin;
    const double usable_height = plan.page_height - 2 * margin;
    // Negated comparisons also refuse NaN. On portrait A4 a 110 mm margin takes about 624 of the
    // 595 points and fails here.
    if (!(usable_width > 0) || !(usable_height > 0))
        return invalid("PDF 边距没有留下可用图像区域", "PDF margins leave no space for the image");
    if (options.mode != PdfPageMode::FitImage) {
        const double across = usable_width / width;
        const double down = usable_height / height;
        // The smaller ratio keeps both sides inside the usable area. A 1000 x 500 image on
        // portrait A4 without a margin has ratios of about 0.595 and 1.684, so it is drawn at
        // about 595 x 298 points.
        const double scale = std::isnan(across) ? down : std::min(across, down);
        plan.image_width = width * scale;
        plan.image_height = height * scale;
    }
    // The lower bound is the smallest value that six decimals can print, so no accepted size is
    // written as zero.
    const auto area_ok = [](double side) { return std::isfinite(side) && side >= 0.000001; };
    if (!area_ok(plan.image_width) || !area_ok(plan.image_height))
        return invalid("PDF 图像绘制区域过小", "PDF image area is too small");
    // In FitImage mode the leftover space is twice the margin, so halving it gives the margin
    // back.
    plan.image_x = (plan.page_width - plan.image_width) * 0.5;
    plan.image_y = (plan.page_height - plan.image_height) * 0.5;
    return plan;
}

Result<void> check_pdf_output_path(const std::filesystem::path& output) {
    const auto name = output.filename().string();
    const auto extension = output.extension().string();
    // The size includes the dot and is tested first, which keeps the three indexes in range.
    // Setting bit 0x20 folds ASCII capitals to lower case.
    if (extension.size() != 4 || (extension[1] | 0x20) != 'p' || (extension[2] | 0x20) != 'd' || (extension[3] | 0x20) != 'f')
        return invalid("请使用 .pdf 扩展名", "Use a .pdf extension");
    // Refuses a name that `display_text` would alter.
    if (core::display_text(name) != name || output.stem().empty()) return invalid("PDF 文件名无效", "Invalid PDF file name");
    if (utf16_units(name) > kMaxNameUnits) return invalid("PDF 文件名过长", "PDF file name is too long");
    std::error_code error;
    const auto absolute = std::filesystem::absolute(output, error);
    if (error) return Error::from_errno(error.value(), {"解析 PDF 保存路径", "resolving the PDF path"});
    // A path that is its own parent is a root, which names no file.
    if (!absolute.has_parent_path() || absolute.parent_path() == absolute)
        return invalid("PDF 保存目录无效", "Invalid PDF output folder");
    return check_output_folder(absolute.parent_path());
}

Result<PdfWritten> write_images_pdf(std::span<const BgraImage> images, const PdfPageOptions& options,
                                    const PdfLimits& limits, const std::filesystem::path& output,
                                    std::span<const std::filesystem::path> protected_sources,
                                    const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_cancel(cancel));
    // Run before the costly work, and again just before saving because the folder can change in
    // between.
    BRIVANTA_TRY_VOID(check_pdf_output_path(output));
    if (protected_sources.size() > kMaxProtectedPaths)
        return invalid("原片保护路径过多", "Too many protected source paths");
    std::error_code error;
    const auto absolute_output = std::filesystem::absolute(output, error);
    for (const auto& source : protected_sources) {
        BRIVANTA_TRY_VOID(check_cancel(cancel));
        // Made absolute so that a relative source and an absolute output can be compared.
        const auto absolute_source = std::filesystem::absolute(source, error);
        if (paths_equal_ignoring_case(absolute_source, absolute_output))
            return invalid("请另存为新 PDF，保留原片", "Save to a new PDF to preserve the source");
    }
    BRIVANTA_TRY_VOID(check_cancel(cancel));
    // Callers can lower the byte and page limits but not raise them past the constants. The pixel
    // limit has no ceiling of its own, though the byte limit still bounds it at three bytes per
    // pixel.
    if (limits.max_total_pixels == 0 || limits.max_output_bytes < 1 || limits.max_output_bytes > kMaxOutputBytes ||
        limits.max_pages < 1 || limits.max_pages > kMaxPages)
        return invalid("PDF 预算无效，最多 128 页及 128 MiB", "Invalid PDF limits; at most 128 pages and 128 MiB");
    if (images.empty() || images.size() > limits.max_pages)
        return invalid("PDF 图片列表为空或超过页数上限", "PDF image list is empty or exceeds the page limit");
    const std::uint64_t limit = limits.max_output_bytes;
    std::uint64_t total = kHeader.size() + kCatalog.size();
    if (total > limit) return byte_limit();

    // Planning: every length is known before anything is written.
    std::vector<PdfPagePlan> plans;
    plans.reserve(images.size());
    std::uint64_t pixels = 0;
    std::size_t widest_row = 0;
    for (std::size_t i = 0; i < images.size(); ++i) {
        BRIVANTA_TRY_VOID(check_cancel(cancel));
        const auto& image = images[i];
        BRIVANTA_TRY_VOID(check_image(image, limits.max_total_pixels));
        // The sum cannot overflow: at most 128 images get here, each below 2^32 pixels after
        // `check_image`.
        pixels += std::uint64_t{image.width} * image.height;
        if (pixels > limits.max_total_pixels)
            return invalid("PDF 输入合计超过像素预算", "PDF inputs exceed the total pixel limit");
        BRIVANTA_TRY(const auto plan, plan_pdf_page(image.width, image.height, options));
        plans.push_back(plan);
        // Formatted only to be measured; keeping the plan is enough to produce the same texts
        // again.
        const auto texts = page_texts(i, image, plan);
        BRIVANTA_TRY_VOID(grow(total, texts.page.size() + texts.content.size() + texts.image_header.size(), limit));
        BRIVANTA_TRY_VOID(grow(total, std::uint64_t{image.width} * image.height * 3, limit));
        BRIVANTA_TRY_VOID(grow(total, kImageTail.size(), limit));
        widest_row = std::max<std::size_t>(widest_row, std::size_t{image.width} * 4);
    }
    const auto tree = page_tree(images.size());
    BRIVANTA_TRY_VOID(grow(total, tree.size(), limit));
    // Everything before the table is now counted. The tree is added last here but written second,
    // which leaves the sum unchanged.
    const std::uint64_t xref_offset = total;
    // Three objects per image, plus the free entry 0, the catalog and the page tree: one image
    // gives 6.
    const std::uint64_t entries = 3 * images.size() + 3;
    const auto xref_head = fmt::format("xref\n0 {}\n", entries);
    BRIVANTA_TRY_VOID(grow(total, xref_head.size(), limit));
    BRIVANTA_TRY_VOID(grow(total, kXrefLineBytes * entries, limit));
    const auto tail = trailer(entries, xref_offset);
    BRIVANTA_TRY_VOID(grow(total, tail.size(), limit));

    std::vector<std::uint8_t> bytes;
    PdfOutput out(bytes);
    try {
        // Reserving the whole size up front lets the appends below run without reallocating, and
        // turns a failed allocation into an error result.
        bytes.reserve(static_cast<std::size_t>(total));
        out.reserve_offsets(static_cast<std::size_t>(entries));
    } catch (const std::bad_alloc&) {
        return no_memory();
    }
    out.append(kHeader);
    out.record_pdf_object(kCatalog);
    out.record_pdf_object(tree);
    for (std::size_t i = 0; i < images.size(); ++i) {
        BRIVANTA_TRY_VOID(check_cancel(cancel));
        const auto texts = page_texts(i, images[i], plans[i]);
        out.record_pdf_object(texts.page);
        out.record_pdf_object(texts.content);
        // Only the header records an offset, because the samples and tail belong to the same
        // object.
        out.record_pdf_object(texts.image_header);
        BRIVANTA_TRY_VOID(append_samples(out, images[i], cancel));
        out.append(kImageTail);
    }
    // Checked before the table is written, since `startxref` and every table line depend on it.
    // Entry 0 has no recorded offset, hence the minus one.
    if (out.size() != xref_offset || out.offsets().size() != entries - 1) return byte_limit();
    out.append(xref_head);
    // Entry 0 heads the list of free objects, with generation 65535 as the format requires.
    out.append("0000000000 65535 f \n");
    for (const auto offset : out.offsets()) {
        BRIVANTA_TRY_VOID(check_cancel(cancel));
        // The byte limit has nine digits, so an offset always fits the ten-digit field and the
        // line stays 20 bytes.
        out.append(fmt::format("{:010} 00000 n \n", offset));
    }
    out.append(tail);
    if (out.size() != total) return byte_limit();

    BRIVANTA_TRY_VOID(check_cancel(cancel));
    BRIVANTA_TRY_VOID(check_pdf_output_path(output));
    const auto written = core::write_file_atomically(bytes, output, {.replace = core::ReplaceExisting::Forbid}, cancel);
    // If the write failed and the token is cancelled, the cancellation is reported instead of the
    // writer's own error.
    if (!written && cancel.is_cancelled()) return cancel.check().error();
    if (!written) return std::unexpected(written.error());
    if (!*written) return cancel.check().error();
    return PdfWritten{output, images.size(), total};
}

}  // namespace brivanta::image
