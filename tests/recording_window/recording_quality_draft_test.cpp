#include <gtest/gtest.h>

#include "recording_window/recording_quality_draft.hpp"
#include "recording_window/recording_quality_editor.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::recording_window {
namespace {

const core::BilingualText kLabel{"平均码率", "Mean bitrate"};

std::string english_error(const core::Result<std::uint32_t>& parsed) {
    return parsed ? std::string("ok") : parsed.error().message().en;
}

TEST(RecordingQualityDraft, ExplicitNumbersAreTakenExactlyOrRefusedWithTheirReason) {
    const std::string digits = "Mean bitrate: Use ASCII decimal digits without signs, whitespace, exponents or commas";
    const std::string length = "Mean bitrate: An explicit value requires 1–64 ASCII characters; it was not adjusted";
    const std::string range = "Mean bitrate: The value exceeds the request integer range; it was not adjusted";
    struct Case {
        std::string text;
        int places;  // -1: an integer
        std::optional<std::uint32_t> value;
        std::string error;
    };
    const Case cases[] = {
        {"2.5", 6, 2'500'000, ""},
        {"2.500000", 6, 2'500'000, ""},
        {"2.5000001", 6, {}, "Mean bitrate: At most 6 decimal places are allowed; it was not rounded"},
        {"2.", 6, {}, digits},
        {".5", 6, {}, digits},
        {"1.2.3", 6, {}, digits},
        {"4294.967295", 6, 4'294'967'295u, ""},
        {"4294.967296", 6, {}, range},
        {"4000", 3, 4'000'000, ""},
        {"0.001", 3, 1, ""},
        {"0.0001", 3, {}, "Mean bitrate: At most 3 decimal places are allowed; it was not rounded"},
        {"050", -1, 50, ""},
        {"+50", -1, {}, digits},
        {"5e1", -1, {}, digits},
        {"5,0", -1, {}, digits},
        {"50 ", -1, {}, digits},
        {"", -1, {}, length},
        {std::string(65, '1'), -1, {}, length},
        {"4294967295", -1, 4'294'967'295u, ""},
        {"4294967296", -1, {}, range},
        {std::string(40, '9'), -1, {}, range},
    };
    for (const auto& c : cases) {
        const auto parsed = c.places < 0 ? parse_explicit_integer(c.text, kLabel)
                                         : parse_explicit_decimal(c.text, static_cast<std::uint32_t>(c.places), kLabel);
        if (c.value) {
            ASSERT_TRUE(parsed) << c.text << ": " << english_error(parsed);
            EXPECT_EQ(*parsed, *c.value) << c.text;
        } else {
            EXPECT_EQ(english_error(parsed), c.error) << c.text;
        }
    }
    const auto seven = parse_explicit_decimal("1.2345678", 6, kLabel);
    ASSERT_FALSE(seven);
    EXPECT_EQ(seven.error().message().zh, "平均码率：最多允许 6 位小数，未自动取整");
}

RecordingQualityDraft enabled_draft() {
    RecordingQualityDraft draft;
    draft.enabled = true;
    draft.texts = {"960", "540", "2.5", "70", "not a number", "4000", "60"};
    return draft;
}

TEST(RecordingQualityDraft, OnlyRowsSetAreReadAndTheFirstBadFieldIsNamed) {
    auto draft = enabled_draft();
    draft.size = SetMode::set;
    draft.mean = SetMode::set;
    draft.peak = ClearableMode::clear;  // its invalid text is not looked at
    draft.buffer = ClearableMode::set;
    draft.rate = RateControl::peak_vbr;
    auto overrides = quality_overrides_from_draft(draft, Preset::high_quality_mp4, true);
    ASSERT_TRUE(overrides) << overrides.error().message().en;
    ASSERT_TRUE(overrides->has_value());
    QualityOverrides expected;
    expected.size_set = true;
    expected.target_width = 960;
    expected.target_height = 540;
    expected.mean_bps = 2'500'000;
    expected.rate = RateControl::peak_vbr;
    expected.peak_bps = Clear{};
    expected.buffer_bits = 4'000'000u;
    expected.gop_frames = Inherit{};
    EXPECT_EQ(**overrides, expected);

    draft.texts[0].clear();
    draft.texts[1] = "x";
    const auto refused = quality_overrides_from_draft(draft, Preset::high_quality_mp4, true);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().en,
              "Target width: An explicit value requires 1–64 ASCII characters; it was not adjusted");
    // Experiments off or the GIF preset: no request at all, whatever the draft holds.
    for (const auto& [preset, experiments] : {std::pair{Preset::gif, true}, std::pair{Preset::compact_mp4, false}}) {
        const auto none = quality_overrides_from_draft(draft, preset, experiments);
        ASSERT_TRUE(none);
        EXPECT_FALSE(none->has_value());
    }
}

TEST(RecordingQualityEditor, RowsFollowTheirModesOnlyWhileThePanelIsAvailable) {
    RecordingQualityEditor editor;
    auto& draft = editor.draft();
    draft.enabled = true;
    draft.speed = SetMode::set;
    draft.peak = ClearableMode::clear;
    draft.gop = ClearableMode::set;
    const std::uint8_t speed_and_gop = (1u << 3) | (1u << 6);
    EXPECT_FALSE(advanced_quality_available(WindowPhase::ready, false, Preset::compact_mp4));
    EXPECT_FALSE(advanced_quality_available(WindowPhase::recording, true, Preset::compact_mp4));
    EXPECT_FALSE(advanced_quality_available(WindowPhase::ready, true, Preset::gif));
    EXPECT_FALSE(editor.active(advanced_quality_available(WindowPhase::ready, false, Preset::compact_mp4)));
    EXPECT_EQ(editor.update_rows(true), speed_and_gop);
    EXPECT_EQ(editor.row_mask(), speed_and_gop);
    // The GIF preset disables them; back to MP4 brings exactly the same rows back, texts kept.
    draft.texts[3] = "55";
    EXPECT_EQ(editor.update_rows(false), speed_and_gop);
    EXPECT_EQ(editor.row_mask(), 0);
    EXPECT_EQ(editor.update_rows(true), speed_and_gop);
    EXPECT_EQ(editor.draft().texts[3], "55");
    // Only the row whose state changes is told.
    draft.mean = SetMode::set;
    EXPECT_EQ(editor.update_rows(true), 1u << 2);
    EXPECT_EQ(editor.reset(), speed_and_gop | (1u << 2));
    EXPECT_EQ(editor.draft(), RecordingQualityDraft{});
    EXPECT_EQ(editor.row_mask(), 0);
}

TEST(RecordingQualityEditor, TheResolvedTextStaysOnlyForTheSameKey) {
    RecordingQualityEditor editor;
    const QualityResolutionKey key{{10, 20, 640, 360}, 30, Preset::compact_mp4, 1, true};
    editor.invalidate_resolution(key);
    editor.set_resolved("640×360 · 2.5 Mbps");
    editor.invalidate_resolution(key);
    EXPECT_EQ(editor.resolved(), "640×360 · 2.5 Mbps");
    auto other = key;
    other.preset = Preset::high_quality_mp4;
    editor.invalidate_resolution(other);
    EXPECT_FALSE(editor.resolved());
}

}  // namespace
}  // namespace brivanta::recording_window
