#include <gtest/gtest.h>

#include "ocr/ppocr/engine.hpp"
#include "ocr/text_fixture.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::ocr {
namespace {

ppocr::BgraView view_of(const image::BgraImage& image) {
    return {image.pixels.data(), image.pixels.size(), image.width, image.height};
}

TEST(LocalEngine, ReadsEnglishAndChineseLines) {
    testing::TempDataDir data;
    data.set_as_environment();
    auto fixture = render_text_fixture("Brivanta 2026\n中文测试 第二行", 800, 260, 56, FixtureBackground::Opaque);
    ASSERT_TRUE(fixture) << fixture.error().message().zh;
    OcrCancelToken token;
    auto result = ppocr::recognize_text_local(view_of(*fixture), OcrProfile::Tiny, token);
    ASSERT_TRUE(result) << result.error().message().zh;
    EXPECT_EQ(result->text, "Brivanta 2026\n中文测试第二行");
}

}  // namespace
}  // namespace brivanta::ocr
