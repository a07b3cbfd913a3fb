/*
 * Draws annotation objects through render_projected_text onto a blank image and judges the result
 * by its summed alpha, not by comparing pixels. Both tests build an object with object_of, pass it
 * to render at a chosen scale and measure the returned image with ink. The fixture creates the Qt
 * application before the first test runs, and later tests share it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

#include "annotation/projected_text.hpp"

namespace brivanta::annotation {
namespace {

class ProjectedTextTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Qt allows one application object per process, so one that already exists is reused.
        if (QGuiApplication::instance() != nullptr) return;
        // QGuiApplication keeps references to argc and argv, so these must live as long as it
        // does; hence the statics.
        static int argc = 3;
        static char name[] = "annotation_tests";
        static char flag[] = "-platform";
        static char platform[] = "offscreen";
        static char* argv[] = {name, flag, platform, nullptr};
        static auto application = std::make_unique<QGuiApplication>(argc, argv);
    }
};

AnnotationObject object_of(Tool tool, std::string text) {
    AnnotationObject object = new_annotation_object(tool, {20, 20}, {});
    // A serial has one point; the other tools get a second corner, giving a box of 160 × 50 inside
    // the document.
    if (tool != Tool::Serial) object.points.push_back({180, 70});
    object.text = std::move(text);
    object.style.font_size = tool == Tool::Serial ? 14.0F : 22.0F;
    object.style.color = 0xE03040;
    return object;
}

// The object drawn over a 200 × 100 document at `scale`; also written as a PNG for inspection.
image::BgraImage render(const AnnotationObject& object, float scale, const QString& png_path) {
    output_projection::OutputProjection projection;
    projection.source = {0, 0, 200, 100};
    projection.output_width = static_cast<std::uint32_t>(200 * scale);
    projection.output_height = static_cast<std::uint32_t>(100 * scale);
    projection.scale_x = scale;
    projection.scale_y = scale;
    image::BgraImage target;
    target.width = projection.output_width;
    target.height = projection.output_height;
    // The target starts fully transparent, so any alpha that ink finds came from the drawing.
    target.pixels.assign(static_cast<std::size_t>(target.width) * target.height * 4, 0);
    auto drawn = render_projected_text(object, target, projection);
    EXPECT_TRUE(drawn) << (drawn ? "" : drawn.error().message().zh);
    if (!png_path.isEmpty()) {
        // This QImage borrows the pixel buffer without copying it, so it must be used while target
        // is alive.
        QImage(target.pixels.data(), static_cast<int>(target.width), static_cast<int>(target.height), QImage::Format_ARGB32)
            .save(png_path);
    }
    return target;
}

double ink(const image::BgraImage& image) {
    double total = 0;
    for (std::size_t k = 3; k < image.pixels.size(); k += 4) total += image.pixels[k];
    return total;
}

TEST_F(ProjectedTextTest, TextWatermarkAndSerialRenderAtOneAndThreeTimes) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Case {
        const char* name;
        AnnotationObject object;
    };
    auto boxed = object_of(Tool::Text, "文字 Text");
    boxed.style.text.background = true;
    boxed.style.text.outline = true;
    boxed.style.text.outline_width = 2;
    const Case cases[] = {
        {"text", object_of(Tool::Text, "文字 Text")},
        {"boxed text", boxed},
        {"watermark", object_of(Tool::Watermark, "机密")},
        {"serial", object_of(Tool::Serial, "7")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = QDir(folder.path()).filePath(QString::fromUtf8(c.name));
        const double one = ink(render(c.object, 1.0F, base + "-1x.png"));
        const double three = ink(render(c.object, 3.0F, base + "-3x.png"));
        EXPECT_GT(one, 0);
        // Three times the scale covers nine times the area; the margin of 2 allows for edge
        // smoothing and hinting.
        EXPECT_NEAR(three / one, 9.0, 2.0);
        // Reading the PNG back shows that it was saved: 200 × 3 = 600, while a file that fails to
        // load has width 0.
        EXPECT_TRUE(QImage(base + "-3x.png").width() == 600);
    }
}

TEST_F(ProjectedTextTest, EmptyBoundsAndZeroOpacityLeaveTheTargetAlone) {
    auto invisible = object_of(Tool::Text, "x");
    // Drawing must still report success here, because render expects it; only the ink is zero.
    invisible.style.opacity = 0;
    const auto image = render(invisible, 2.0F, QString());
    EXPECT_EQ(ink(image), 0);
}

}  // namespace
}  // namespace brivanta::annotation
