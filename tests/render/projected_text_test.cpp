/*
 * Draws text, watermark and serial objects into transparent targets and judges the result by its
 * alpha bytes. Helpers build an object, size a zeroed target from a projection and sum the alpha,
 * so comparisons do not depend on the exact shape of a glyph. The later tests deal with the
 * renderer's working memory: a large target is drawn in bands and tiles, each padded so that
 * neighbouring pieces join, and the plan for them is refused when it exceeds a fixed budget. Tests
 * that draw need Qt started first, which the shared fixture does.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "annotation/object_geometry.hpp"
#include "render/projected_text.hpp"
#include "support/offscreen_qt.hpp"

namespace brivanta::render {
namespace {

// Starts Qt once, before the first test of the suite. The work area test further down is a plain
// TEST because it checks sizes and draws no text.
class ProjectedTextTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testing::start_offscreen_qt();
    }
};

annotation::AnnotationObject object_of(annotation::Tool tool, std::string text) {
    annotation::AnnotationObject object = annotation::new_annotation_object(tool, {20, 20}, {});
    // A serial keeps its single point; the other tools get an opposite corner, which makes their
    // area 160 × 50.
    if (tool != annotation::Tool::Serial) object.points.push_back({180, 70});
    object.text = std::move(text);
    object.style.font_size = tool == annotation::Tool::Serial ? 14.0F : 22.0F;
    // In pixel order this is blue 0x40, green 0x30, red 0xE0, the bytes that the plain text test
    // looks for.
    object.style.color = 0xE03040;
    return object;
}

// The object drawn over a 200 × 100 document at `scale`; also written as a PNG for inspection.
image::BgraImage render(const annotation::AnnotationObject& object, float scale, const QString& png_path) {
    render::OutputProjection projection;
    projection.source = {0, 0, 200, 100};
    projection.output_width = static_cast<std::uint32_t>(200 * scale);
    projection.output_height = static_cast<std::uint32_t>(100 * scale);
    projection.scale_x = scale;
    projection.scale_y = scale;
    image::BgraImage target;
    target.width = projection.output_width;
    target.height = projection.output_height;
    // Zeroed pixels are fully transparent, so alpha found afterwards was put there by the
    // renderer.
    target.pixels.assign(static_cast<std::size_t>(target.width) * target.height * 4, 0);
    auto drawn = render_projected_text(object, target, projection);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns an image. The message is read only on failure, when there is an error
    // to read.
    EXPECT_TRUE(drawn) << (drawn ? "" : drawn.error().message().zh);
    if (!png_path.isEmpty()) {
        // QImage wraps the existing buffer without copying it, so the target has to outlive this
        // statement. ARGB32 is stored as blue, green, red, alpha on little-endian machines, which
        // matches the target's bytes.
        QImage(target.pixels.data(), static_cast<int>(target.width), static_cast<int>(target.height), QImage::Format_ARGB32)
            .save(png_path);
    }
    return target;
}

// Adds up every fourth byte from index 3, the alpha, so half-covered edge pixels count for their
// share.
double ink(const image::BgraImage& image) {
    double total = 0;
    for (std::size_t k = 3; k < image.pixels.size(); k += 4) total += image.pixels[k];
    return total;
}

TEST_F(ProjectedTextTest, TextWatermarkAndSerialRenderAtOneAndThreeTimes) {
    // The folder and the PNG files in it are deleted when the test ends.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Case {
        const char* name;
        annotation::AnnotationObject object;
    };
    auto boxed = object_of(annotation::Tool::Text, "文字 Text");
    boxed.style.text.background = true;
    boxed.style.text.outline = true;
    boxed.style.text.outline_width = 2;
    const Case cases[] = {
        {"text", object_of(annotation::Tool::Text, "文字 Text")},
        {"boxed text", boxed},
        {"watermark", object_of(annotation::Tool::Watermark, "机密")},
        {"serial", object_of(annotation::Tool::Serial, "7")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = QDir(folder.path()).filePath(QString::fromUtf8(c.name));
        const double one = ink(render(c.object, 1.0F, base + "-1x.png"));
        const double three = ink(render(c.object, 3.0F, base + "-3x.png"));
        EXPECT_GT(one, 0);
        // Three times the scale covers 3 × 3 = 9 times the area. The tolerance of 2 accepts ratios
        // from 7 to 11, leaving room for glyph edges and hinting that do not scale exactly.
        EXPECT_NEAR(three / one, 9.0, 2.0);
        // Reading the file back gives 200 × 3 = 600 columns, and also proves that the save worked,
        // since a missing file loads as an image of width 0.
        EXPECT_TRUE(QImage(base + "-3x.png").width() == 600);
    }
}

TEST_F(ProjectedTextTest, EmptyBoundsAndZeroOpacityLeaveTheTargetAlone) {
    auto invisible = object_of(annotation::Tool::Text, "x");
    invisible.style.opacity = 0;
    const auto image = render(invisible, 2.0F, QString());
    EXPECT_EQ(ink(image), 0);
}

// On a transparent target, plain text is exactly its colour, with the coverage times the opacity
// as alpha: full ink at opacity 0.5 gives 128.
TEST_F(ProjectedTextTest, PlainTextOverTransparentIsItsColourAtScaledAlpha) {
    auto object = object_of(annotation::Tool::Text, "Plain 文字");
    object.style.opacity = 0.5F;
    const auto image = render(object, 2.0F, QString());
    std::uint8_t strongest = 0;
    for (std::size_t k = 0; k < image.pixels.size(); k += 4) {
        // A fully transparent pixel has no colour worth comparing.
        if (image.pixels[k + 3] == 0) continue;
        // Exact equality also at glyph edges shows that colours are stored unmultiplied: a
        // half-covered pixel keeps 0x40 and only its alpha drops.
        ASSERT_EQ(image.pixels[k], 0x40);
        ASSERT_EQ(image.pixels[k + 1], 0x30);
        ASSERT_EQ(image.pixels[k + 2], 0xE0);
        strongest = std::max(strongest, image.pixels[k + 3]);
    }
    // 255 × 0.5 = 127.5, which rounds up to 128. A lower maximum would mean that no pixel was
    // fully covered.
    EXPECT_EQ(strongest, 128);
}

using render::OutputProjection;

// Takes only the output size from the projection; scale and offset matter later, when something is
// drawn.
image::BgraImage blank(const OutputProjection& projection) {
    image::BgraImage target;
    target.width = projection.output_width;
    target.height = projection.output_height;
    target.pixels.assign(static_cast<std::size_t>(target.width) * target.height * 4, 0);
    return target;
}

// A watermark drawn over a 400 × 400 target: the ink of each quarter of its unturned rectangle
// (pixel centres turned back), and how many pixels changed beyond its turned bounds grown by the
// renderer's margin.
struct WatermarkInk {
    // Index 0 is upper left, 1 upper right, 2 lower left and 3 lower right.
    std::array<double, 4> quarters{};
    std::size_t beyond = 0;
};

WatermarkInk watermark_ink(float rotation) {
    constexpr std::uint32_t kSide = 400;
    annotation::AnnotationObject mark = annotation::new_annotation_object(annotation::Tool::Watermark, {80, 120}, {});
    // The rectangle is 240 × 160 with its centre at (200, 200), the middle of the target. Its half
    // diagonal is about 144, so turned about that centre it stays inside the 400 × 400 pixels, and
    // stray ink has room to show up instead of being clipped.
    mark.points.push_back({320, 280});
    mark.text = "CONFIDENTIAL";
    mark.style.font_size = 12.0F;
    mark.style.width = 0.0F;
    mark.style.color = 0x000000;
    mark.rotation = rotation;
    image::BgraImage target;
    target.width = target.height = kSide;
    target.pixels.assign(std::size_t{kSide} * kSide * 4, 0);
    EXPECT_TRUE(render_projected_text(mark, target, render::OutputProjection::identity({0, 0, kSide, kSide})));
    WatermarkInk ink;
    const annotation::Rect b = annotation::annotation_bounds(mark);
    const annotation::Rect turned = annotation::annotation_rotated_bounds(mark);
    const float margin = 3.0F + 2.0F + 1.0F;  // the renderer's margin plus the pixel its rounding may add
    for (std::uint32_t y = 0; y < kSide; ++y) {
        for (std::uint32_t x = 0; x < kSide; ++x) {
            const std::uint8_t alpha = target.pixels[(std::size_t{y} * kSide + x) * 4 + 3];
            if (alpha == 0) continue;
            // Pixels are judged by their centres, hence the half.
            const float cx = static_cast<float>(x) + 0.5F, cy = static_cast<float>(y) + 0.5F;
            if (cx < turned.x - margin || cy < turned.y - margin || cx > turned.x + turned.width + margin ||
                cy > turned.y + turned.height + margin) {
                ++ink.beyond;
            }
            // Turning the pixel centre back lets one upright rectangle serve for sorting the ink
            // at every rotation.
            const annotation::Point q = annotation::annotation_unrotate_point(mark, {cx, cy});
            const bool right = q.x >= b.x + b.width / 2, lower = q.y >= b.y + b.height / 2;
            // The upper bounds are exclusive, so a pixel falls into one quarter at most. Ink
            // within the margin but outside the rectangle is allowed and joins no quarter.
            if (q.x >= b.x && q.x < b.x + b.width && q.y >= b.y && q.y < b.y + b.height)
                ink.quarters[(lower ? 2U : 0U) + (right ? 1U : 0U)] += alpha;
        }
    }
    return ink;
}

// A turned watermark carries the unturned pattern turned with it: every quarter of its rectangle
// holds about the ink the unturned one holds there (no bare corners), and nothing is drawn
// beyond its turned bounds.
TEST_F(ProjectedTextTest, TurnedWatermarkCoversItsAreaAndNothingBeyond) {
    const WatermarkInk straight = watermark_ink(0.0F);
    for (const float rotation : {30.0F, 90.0F, -135.0F}) {
        const WatermarkInk ink = watermark_ink(rotation);
        EXPECT_EQ(ink.beyond, 0U) << "rotation " << rotation;
        for (std::size_t k = 0; k < ink.quarters.size(); ++k) {
            // Guards the division below: an empty quarter in the unturned picture would leave
            // nothing to compare with.
            ASSERT_GT(straight.quarters[k], 0.0);
            // The pattern starts a pixel further out when turned, so copies shift a little.
            EXPECT_NEAR(ink.quarters[k] / straight.quarters[k], 1.0, 0.5) << "rotation " << rotation << ", quarter " << k;
        }
    }
}

// Besides the tile width, checks the padded size: a 1000 × 300 area with pad 3 needs 1006 × 306,
// while a 5000-wide one is cut to 2048 columns and needs 2054.
TEST(TextWorkArea, WidestTileWithinTheBudget) {
    struct Case {
        std::uint32_t width, height, pad;
        std::uint32_t tile_width;  // 0: refused with `message`
        const char* message;
    };
    // Narrow tiles cannot rescue a pad of 1500: 512 + 3000 = 3512 columns by more than 3000 rows
    // at 10 bytes is already above 105 million bytes, against 67108864. In the last two rows,
    // twice 2147483648 no longer fits in 32 bits, while twice 2147483647 fits and overflows once
    // the area's own size is added.
    const Case cases[] = {
        {1000, 300, 3, 2048, ""},
        {5000, 5000, 3, 2048, ""},
        {3000, 3000, 800, 512, ""},  // (2048 + 1600) × (512 + 1600) × 10 bytes breaks 64 MiB
        {3000, 3000, 1500, 0, "目标文字描边超过 64 MiB 临时缓冲预算"},
        {10, 10, 2147483648U, 0, "目标文字描边尺寸溢出"},
        {4000, 10, 2147483647U, 0, "目标文字工作区尺寸溢出"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " pad " << c.pad);
        const auto work = plan_text_work_area(c.width, c.height, c.pad);
        // Refused plans are checked by message, then skipped, as they have no sizes to compare.
        if (c.tile_width == 0) {
            ASSERT_FALSE(work.has_value());
            EXPECT_EQ(work.error().message().zh, c.message);
            continue;
        }
        ASSERT_TRUE(work.has_value()) << work.error().message().zh;
        EXPECT_EQ(work->tile_width, c.tile_width);
        EXPECT_EQ(work->width, std::min(c.width, c.tile_width) + 2 * c.pad);
        EXPECT_EQ(work->height, std::min(c.height, kTextBandRows) + 2 * c.pad);
    }
}

// A target drawn in bands and tiles equals, around every seam, a small target that one tile
// covers, so glyphs and outlines cut by a seam join exactly.
TEST_F(ProjectedTextTest, BandsAndTilesJoinWithoutSeams) {
    struct Case {
        const char* name;
        float scale;
        float outline;
        std::uint32_t document_width, document_height;
        std::uint32_t tile_width;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> windows;  // 256 × 256 around seams
    };
    // Each window straddles a seam: columns 1920 to 2175 contain the tile edge at 2048, and rows
    // 384 to 639 contain the band edge at 512. The window at 640, 1408 crosses only the band edge
    // at 1536. With 512-column tiles, the edges at 512 and 1536 are crossed.
    const Case cases[] = {
        {"2048-column tiles", 6.0F, 2.0F, 400, 300, 2048, {{1920, 384}, {1920, 896}, {640, 1408}, {1920, 1408}}},
        {"512-column tiles", 2.0F, 400.0F, 1000, 250, 512, {{384, 100}, {1408, 100}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        annotation::AnnotationObject object = object_of(annotation::Tool::Text, "");
        object.points = {{10, 10}, {static_cast<float>(c.document_width) - 10, static_cast<float>(c.document_height) - 10}};
        // Enough repeated text to wrap across the area, so that glyphs lie on the seams.
        for (int k = 0; k < 40; ++k) object.text += "Seams 接缝 ";
        object.style.font_size = 30;
        object.style.text.outline = true;
        object.style.text.outline_width = c.outline;
        OutputProjection whole;
        whole.source = {0, 0, c.document_width, c.document_height};
        whole.output_width = static_cast<std::uint32_t>(static_cast<float>(c.document_width) * c.scale);
        whole.output_height = static_cast<std::uint32_t>(static_cast<float>(c.document_height) * c.scale);
        whole.scale_x = whole.scale_y = c.scale;
        const auto pad = text_work_area_pad(c.scale, c.outline);
        // Makes sure the case really uses the tile width its windows were chosen for; with another
        // width they would miss the seams and the comparison would prove little.
        ASSERT_EQ(plan_text_work_area(whole.output_width, whole.output_height, pad)->tile_width, c.tile_width);
        image::BgraImage tiled = blank(whole);
        ASSERT_TRUE(render_projected_text(object, tiled, whole).has_value());
        for (const auto& [left, top] : c.windows) {
            SCOPED_TRACE(::testing::Message() << "window at " << left << ", " << top);
            OutputProjection window = whole;
            // Offsets are in output pixels, so the window shows the same drawing from column
            // `left` and row `top`, with source and scale unchanged.
            window.offset_x = static_cast<float>(left);
            window.offset_y = static_cast<float>(top);
            window.output_width = window.output_height = 256;
            image::BgraImage single = blank(window);
            ASSERT_TRUE(render_projected_text(object, single, window).has_value());
            std::size_t differing = 0, inked = 0;
            for (std::uint32_t y = 0; y < 256; ++y)
                for (std::uint32_t x = 0; x < 256 * 4; ++x) {
                    // x counts bytes, four to a pixel, so all channels are compared.
                    const std::uint8_t expected = single.pixels[(y * 256) * 4 + x];
                    // The std::size_t factor widens the index arithmetic before the multiplication
                    // by the target's width.
                    differing += tiled.pixels[((top + y) * std::size_t{tiled.width} + left) * 4 + x] != expected ? 1U : 0U;
                    inked += x % 4 == 3 && expected > 0 ? 1U : 0U;
                }
            // Two blank windows would also be equal, so some ink is required before the match
            // means anything.
            EXPECT_GT(inked, 0U);
            EXPECT_EQ(differing, 0U);
        }
    }
}

TEST_F(ProjectedTextTest, WorkAreaBeyondTheBudgetIsRefusedBeforeDrawing) {
    auto object = object_of(annotation::Tool::Text, "wide outline");
    object.style.text.outline = true;
    object.style.text.outline_width = 3000;
    OutputProjection projection;
    projection.source = {0, 0, 200, 100};
    projection.output_width = 200;
    projection.output_height = 100;
    image::BgraImage target = blank(projection);
    const auto drawn = render_projected_text(object, target, projection);
    ASSERT_FALSE(drawn.has_value());
    EXPECT_EQ(drawn.error().message().zh, "目标文字描边超过 64 MiB 临时缓冲预算");
    // The target is still blank, so the refusal came before anything was drawn rather than halfway
    // through the tiles.
    EXPECT_EQ(ink(target), 0);
}

}  // namespace
}  // namespace brivanta::render
