/*
 * Tests the image-to-PDF writer from four sides: the exact bytes of a one-page file, the rendering
 * of a two-page file by outside tools, the page geometry on its own, and the refusals, which must
 * leave no file. test_picture supplies the pixels, and flattened works out how a half-transparent
 * sample looks on white paper. The rendering test needs qpdf, pdfinfo and pdftoppm to be
 * installed, because run starts them through a shell and a non-zero exit fails the test. Tests
 * that write files make their own temporary directory, so they share no state.
 */
#include "image/pdf/writer.hpp"

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::image {
namespace {

namespace fs = std::filesystem;

// A picture with no symmetry: colour follows x and y differently, the left columns half
// transparent and one corner fully transparent.
BgraImage test_picture(std::uint32_t width, std::uint32_t height) {
    BgraImage image;
    image.width = width;
    image.height = height;
    // Four bytes per pixel with no row padding, so pixel (x, y) starts at (y * width + x) * 4.
    // Starting the product with size_t keeps it out of 32-bit arithmetic.
    image.pixels.resize(std::size_t{width} * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            auto* p = &image.pixels[(std::size_t{y} * width + x) * 4];
            // Bytes run blue, green, red, alpha. The casts let a ramp wrap: at x = 90 green is 270
            // - 256 = 14.
            p[0] = static_cast<std::uint8_t>(y * 5);
            p[1] = static_cast<std::uint8_t>(x * 3);
            p[2] = static_cast<std::uint8_t>(255 - x);
            // The x < 10 test must come first: for widths under 5, width - 5 would wrap around,
            // but there every x is already below 10. At 100 × 50 the clear corner is columns 95 to
            // 99 of rows 0 to 4.
            p[3] = x < 10 ? 128 : (x >= width - 5 && y < 5 ? 0 : 255);
        }
    }
    return image;
}

// Runs a shell command and returns its stdout and stderr together, so that a failure message shows
// what the tool complained about.
std::string run(const std::string& command) {
    std::string out;
    std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    char buffer[4096];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, got);
    // The output is read to its end before pclose waits for the exit status. EXPECT is used
    // because ASSERT cannot return from a function that yields a value.
    EXPECT_EQ(::pclose(pipe), 0) << command << "\n" << out;
    return out;
}

// Composites one channel onto white; the 127 rounds to the nearest integer. For c = 0 and a = 128:
// (0 + 255 * 127 + 127) / 255 = 127.
std::uint8_t flattened(std::uint8_t c, std::uint8_t a) { return static_cast<std::uint8_t>((c * a + 255 * (255 - a) + 127) / 255); }

TEST(PdfWriter, OnePageHasTheExactByteLayout) {
    testing::TempDataDir dir;
    const auto output = dir.path() / "one.pdf";
    // At 72 dpi one pixel is one point, so without a margin the page measures 100 × 50 points.
    const auto written = write_images_pdf(std::vector{test_picture(100, 50)}, {PdfPageMode::FitImage, 72.0, 0.0}, {},
                                          output, {}, {});
    ASSERT_TRUE(written) << written.error().message().en;
    EXPECT_EQ(written->pages, 1u);
    const std::string pdf = testing::read_file(output);
    EXPECT_EQ(written->bytes, pdf.size());
    EXPECT_EQ(pdf.substr(0, 15), "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    // The header takes 15 bytes and the catalog object 49, which puts the page tree at offset 64.
    EXPECT_EQ(pdf.substr(15, 49), "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    const std::string tree = "2 0 obj\n<< /Type /Pages /Kids [3 0 R ] /Count 1 >>\nendobj\n3 0 obj\n";
    EXPECT_EQ(pdf.substr(64, tree.size()), tree);
    EXPECT_NE(pdf.find("/MediaBox [0 0 100.000000 50.000000] /Resources << /ProcSet [/PDF /ImageC] /XObject << "
                       "/Im0 5 0 R >> >> /Contents 4 0 R >>\nendobj\n"),
              std::string::npos);
    // The matrix stretches the unit square in which PDF draws an image to 100 × 50 points. /Length
    // counts these bytes including the newline after Q.
    const std::string content = "q\n100.000000 0 0 50.000000 0.000000 0.000000 cm\n/Im0 Do\nQ\n";
    EXPECT_NE(pdf.find("4 0 obj\n<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                       "endstream\nendobj\n"),
              std::string::npos);
    // 100 × 50 × 3 = 15000: the samples are RGB, and alpha takes no space in the stream.
    EXPECT_NE(pdf.find("/Width 100 /Height 50 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Length 15000 >>\nstream\n"),
              std::string::npos);
    // The table: six entries, each pointing at its object, and startxref at the table.
    const auto xref = pdf.rfind("xref\n0 6\n0000000000 65535 f \n");
    ASSERT_NE(xref, std::string::npos);
    for (std::size_t object = 1; object <= 5; ++object) {
        // "xref\n0 6\n" is 9 bytes and each entry is 20, entry 0 being the free one, so object 1
        // is listed at xref + 29.
        const auto line = pdf.substr(xref + 9 + 20 * object, 20);
        ASSERT_TRUE(std::regex_match(line, std::regex("[0-9]{10} 00000 n \n"))) << line;
        // Offsets count from the start of the file. Eight characters hold the object header only
        // while the number has one digit.
        EXPECT_EQ(pdf.substr(std::stoull(line.substr(0, 10)), 8), std::to_string(object) + " 0 obj\n");
    }
    EXPECT_TRUE(pdf.ends_with("trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n"));
}

// The file passes qpdf's check, pdfinfo sees every page, and poppler's rendering equals the
// source composited onto white. Poppler smooths images it scales by less than 4, so the page is
// rendered at 4 × 72 dpi, where each sample becomes a 4 × 4 block, and one pixel inside each
// block is compared.
TEST(PdfWriter, ToolsAcceptTheFileAndRenderTheSource) {
    testing::TempDataDir dir;
    const auto output = dir.path() / "pages.pdf";
    // The two sizes differ, so a swapped page would already fail on the PPM header: 240 × 160
    // against 120 × 280.
    const std::vector images = {test_picture(60, 40), test_picture(30, 70)};
    ASSERT_TRUE(write_images_pdf(images, {PdfPageMode::FitImage, 72.0, 0.0}, {}, output, {}, {}));
    run("qpdf --check '" + output.string() + "'");
    const auto info = run("pdfinfo '" + output.string() + "'");
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
    EXPECT_TRUE(std::regex_search(info, std::regex("PDF version: +1\\.4"))) << info;
    for (std::size_t page = 1; page <= 2; ++page) {
        const auto& source = images[page - 1];
        const auto stem = dir.path() / ("page" + std::to_string(page));
        // With -singlefile pdftoppm adds no page number, so the result is the stem plus ".ppm".
        run("pdftoppm -r 288 -f " + std::to_string(page) + " -l " + std::to_string(page) + " -singlefile '" +
            output.string() + "' '" + stem.string() + "'");
        const std::string ppm = testing::read_file(stem.string() + ".ppm");
        const std::size_t width = 4 * source.width;
        const std::string head = "P6\n" + std::to_string(width) + " " + std::to_string(4 * source.height) + "\n255\n";
        // The offsets below are computed from these dimensions, so header and length must match
        // before any sample is read.
        ASSERT_TRUE(ppm.starts_with(head)) << ppm.substr(0, 20);
        ASSERT_EQ(ppm.size(), head.size() + width * 4 * source.height * 3);
        int worst = 0;
        for (std::size_t i = 0; i < std::size_t{source.width} * source.height; ++i) {
            const auto* p = &source.pixels[i * 4];
            const std::size_t x = i % source.width;
            const std::size_t y = i / source.width;
            // Picks row 1, column 1 of the 4 × 4 block. For x = 2, y = 1 and width 240 that is (5
            // * 240 + 9) * 3 = 3627 bytes past the header.
            const std::size_t at = head.size() + ((4 * y + 1) * width + 4 * x + 1) * 3;
            // PPM stores red first, the source blue first, hence the reversed indices.
            const std::uint8_t expected[3] = {flattened(p[2], p[3]), flattened(p[1], p[3]), flattened(p[0], p[3])};
            // char may be signed, so the rendered byte is cast to 0–255 before subtracting.
            for (std::size_t c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(static_cast<std::uint8_t>(ppm[at + c]) - expected[c]));
        }
        EXPECT_LE(worst, 2) << "page " << page;
    }
}

TEST(PdfWriter, PagePlans) {
    struct Case {
        const char* name;
        std::uint32_t width, height;
        PdfPageOptions options;
        const char* error;  // nullptr: planned
        // In points; not read for cases that expect an error.
        double page_width = 0, image_width = 0, image_x = 0;
    };
    // Margins are in millimetres and apply on both sides: 10 mm is 720 / 25.4 = 28.35 points. One
    // pixel at 9600 dpi is 72 / 9600 = 0.0075 points, under the 3-point minimum until margins are
    // added. A4 is 210 mm wide, so two margins of 110 mm leave nothing. In the landscape case the
    // square fills the page height of 595.28 points and has 123.31 points free on either side.
    const Case cases[] = {
        {"72 dpi", 100, 50, {PdfPageMode::FitImage, 72, 0}, nullptr, 100, 100, 0},
        {"144 dpi with 10 mm", 100, 50, {PdfPageMode::FitImage, 144, 10}, nullptr, 50 + 2 * 720 / 25.4, 50, 720 / 25.4},
        {"9600 dpi too small a page", 1, 1, {PdfPageMode::FitImage, 9600, 0}, "PDF page sides must be 3–14400 points; adjust DPI or margins", 0, 0, 0},
        {"9600 dpi with margins", 1, 1, {PdfPageMode::FitImage, 9600, 10}, nullptr, 0.0075 + 2 * 720 / 25.4, 0.0075, 720 / 25.4},
        {"dpi 0", 10, 10, {PdfPageMode::FitImage, 0, 0}, "PDF image DPI must be 1–9600", 0, 0, 0},
        {"negative margin", 10, 10, {PdfPageMode::FitImage, 72, -1}, "Invalid image dimensions or PDF margin", 0, 0, 0},
        {"no width", 0, 10, {PdfPageMode::FitImage, 72, 0}, "Invalid image dimensions or PDF margin", 0, 0, 0},
        {"A4 margins too wide", 10, 10, {PdfPageMode::A4Portrait, 72, 110}, "PDF margins leave no space for the image", 0, 0, 0},
        // 10 mm of usable width: a wide image is enlarged to that strip and centred.
        {"A4 strip", 200, 100, {PdfPageMode::A4Portrait, 72, 100}, nullptr, 595.2755905511812, 720 / 25.4, 100 * 72 / 25.4},
        {"A4 landscape", 100, 100, {PdfPageMode::A4Landscape, 72, 0}, nullptr, 841.8897637795276, 595.2755905511812,
         (841.8897637795276 - 595.2755905511812) / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto plan = plan_pdf_page(c.width, c.height, c.options);
        if (c.error) {
            ASSERT_FALSE(plan);
            EXPECT_EQ(plan.error().message().en, c.error);
            continue;
        }
        ASSERT_TRUE(plan) << plan.error().message().en;
        EXPECT_NEAR(plan->page_width, c.page_width, 1e-9);
        EXPECT_NEAR(plan->image_width, c.image_width, 1e-9);
        EXPECT_NEAR(plan->image_x, c.image_x, 1e-9);
        // The expected value comes from the plan's own heights, so vertical centring is checked
        // for each accepted case without a column in the table.
        EXPECT_NEAR(plan->image_y, (plan->page_height - plan->image_height) / 2, 1e-9);
    }
}

TEST(PdfWriter, RefusalsLeaveNoFile) {
    testing::TempDataDir dir;
    const std::vector one = {test_picture(8, 8)};
    // Returns the English message after checking that the directory is still empty. Calls to it
    // must therefore come before anything below writes a file there.
    const auto refused = [&](const fs::path& output, std::span<const BgraImage> images, const PdfLimits& limits,
                             std::vector<fs::path> sources, const core::CancelToken& cancel) {
        const auto written = write_images_pdf(images, {}, limits, output, sources, cancel);
        EXPECT_FALSE(written);
        EXPECT_TRUE(fs::is_empty(dir.path()));
        return written ? std::string() : written.error().message().en;
    };
    EXPECT_EQ(refused(dir.path() / "report.pdfx", one, {}, {}, {}), "Use a .pdf extension");
    EXPECT_EQ(refused(dir.path() / "report", one, {}, {}, {}), "Use a .pdf extension");
    // The upper-case extension is accepted, and the source is recognised although its name differs
    // in case.
    EXPECT_EQ(refused(dir.path() / "Shot.PDF", one, {}, {dir.path() / "shot.pdf"}, {}),
              "Save to a new PDF to preserve the source");
    EXPECT_EQ(refused(dir.path() / (std::string(241, 'a') + ".pdf"), one, {}, {}, {}), "PDF file name is too long");
    EXPECT_EQ(refused(dir.path() / "missing" / "a.pdf", one, {}, {}, {}).empty(), false);
    const std::vector many(129, test_picture(1, 1));
    EXPECT_EQ(refused(dir.path() / "a.pdf", many, {}, {}, {}), "PDF image list is empty or exceeds the page limit");
    EXPECT_EQ(refused(dir.path() / "a.pdf", {}, {}, {}, {}), "PDF image list is empty or exceeds the page limit");
    // Here the limit itself is out of range, so the call is refused although it has only one
    // image.
    EXPECT_EQ(refused(dir.path() / "a.pdf", one, {.max_pages = 129}, {}, {}),
              "Invalid PDF limits; at most 128 pages and 128 MiB");
    const std::vector two = {test_picture(8, 8), test_picture(8, 8)};
    // Each picture has 64 pixels and would fit alone; the sum of 128 does not.
    EXPECT_EQ(refused(dir.path() / "a.pdf", two, {.max_total_pixels = 100}, {}, {}), "PDF inputs exceed the total pixel limit");
    // The samples take only 8 × 8 × 3 = 192 bytes, so this refusal depends on the rest of the file
    // being counted too.
    EXPECT_EQ(refused(dir.path() / "a.pdf", one, {.max_output_bytes = 500}, {}, {}),
              "PDF exceeds its byte limit or dimensions overflow");
    core::CancelSource cancel;
    cancel.cancel_and_drop();
    // The message is not compared; the checks inside refused are the test.
    refused(dir.path() / "a.pdf", one, {}, {}, cancel.token());

    // The planned size is exact: a limit of exactly that size passes, one byte less does not.
    const auto fits = write_images_pdf(one, {}, {}, dir.path() / "fits.pdf", {}, {});
    ASSERT_TRUE(fits);
    // The name must be free again for the next write, whose file then serves as the existing one
    // in the last check.
    fs::remove(dir.path() / "fits.pdf");
    EXPECT_TRUE(write_images_pdf(one, {}, {.max_output_bytes = fits->bytes}, dir.path() / "fits.pdf", {}, {}));
    // Uses a new name, so that the size and not an existing file causes the refusal.
    EXPECT_FALSE(write_images_pdf(one, {}, {.max_output_bytes = fits->bytes - 1}, dir.path() / "b.pdf", {}, {}));
    // An existing file is never replaced.
    EXPECT_FALSE(write_images_pdf(one, {}, {}, dir.path() / "fits.pdf", {}, {}));
}

}  // namespace
}  // namespace brivanta::image
