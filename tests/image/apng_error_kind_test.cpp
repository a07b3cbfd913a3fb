/*
 * Checks how an APNG error becomes an outcome code and a text for the interface. Playback states
 * map to a code of their own with an empty message, while real failures share the Message outcome
 * and carry the text that the error itself displays. The interface language is state shared by all
 * tests here, so each test sets it before it picks a text from a pair.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <system_error>

#include "image/apng/error_kind.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::image {
namespace {

using image::ApngError;
using settings::UiLanguage;

TEST(ApngErrorKind, PlaybackStatesGiveTheirCodeInEitherLanguage) {
    struct Case {
        const char* name;
        ApngError error;
        ApngOutcome outcome;
    };
    const Case cases[] = {
        {"cancelled", {image::ApngCancelled{}}, ApngOutcome::Cancelled},
        {"needs restart", {image::ApngNeedsRestart{}}, ApngOutcome::NeedsRestart},
        {"waiting for slots",
         {image::ApngWaitingForFrameSlots{}},
         ApngOutcome::WaitingForFrameSlots},
    };
    for (const auto language : {UiLanguage::chinese, UiLanguage::english}) {
        settings::resolve_ui_language(language);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const auto kind = map_image_error_kind(c.error);
            EXPECT_EQ(kind.outcome, c.outcome);
            // Equality with a default pair means both halves are empty, not just the one for the
            // current language.
            EXPECT_EQ(kind.message, core::BilingualText{});
        }
    }
}

TEST(ApngErrorKind, FailuresCarryTheTextTheErrorDisplays) {
    settings::resolve_ui_language(UiLanguage::english);
    // The expected text is taken from the error code itself, because the wording of ENOENT differs
    // between platforms.
    const std::error_code io_error(ENOENT, std::generic_category());
    struct Case {
        const char* name;
        ApngError error;
        // An owning string is needed here, since io_error.message() returns a temporary.
        std::string text;
    };
    const Case cases[] = {
        {"decoder", {image::ApngDecoderError{"PNG: IDAT CRC mismatch"}}, "PNG: IDAT CRC mismatch"},
        {"unsupported",
         {image::ApngUnsupported{{"APNG: interlaced frames", "APNG: interlaced frames"}}},
         "APNG: interlaced frames"},
        {"rejected", {image::ApngRejected{{"APNG: canvas over budget", "APNG: canvas over budget"}}}, "APNG: canvas over budget"},
        {"io", {image::ApngIoError{io_error}}, io_error.message()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The text is read twice, straight from the error and again through the mapped kind, so
        // the two routes cannot drift apart.
        EXPECT_EQ(settings::pick_ui_text_pair(image::apng_error_text(c.error)), c.text);
        const auto kind = map_image_error_kind(c.error);
        EXPECT_EQ(kind.outcome, ApngOutcome::Message);
        EXPECT_EQ(settings::pick_ui_text_pair(kind.message), c.text);
    }
}

TEST(ApngErrorKind, PlaybackStateTextsFollowTheInterfaceLanguage) {
    struct Case {
        ApngError error;
        const char* zh;
        const char* en;
    };
    const Case cases[] = {
        {{image::ApngWaitingForFrameSlots{}}, "等待APNG交付帧释放", "Waiting for APNG frame slots"},
        {{image::ApngCancelled{}}, "APNG读取已取消", "APNG reading canceled"},
        {{image::ApngNeedsRestart{}}, "APNG来源需要重启", "APNG source needs a restart"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.en);
        // The language is switched between two picks from the same error, which shows that the
        // choice is made when the text is picked and not when the error is built.
        settings::resolve_ui_language(UiLanguage::chinese);
        EXPECT_EQ(settings::pick_ui_text_pair(image::apng_error_text(c.error)), c.zh);
        settings::resolve_ui_language(UiLanguage::english);
        EXPECT_EQ(settings::pick_ui_text_pair(image::apng_error_text(c.error)), c.en);
    }
}

} // namespace
} // namespace brivanta::image
