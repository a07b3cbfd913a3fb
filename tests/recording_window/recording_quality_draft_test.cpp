/*
 * Follows the advanced quality settings from typed text to a request the encoder side has
 * accepted. The draft holds a mode and a text per field; explicit numbers are parsed without
 * rounding, become overrides, and are then combined with the region, the frame rate and the
 * candidate's base plan. A value that breaks a rule is refused with its reason and never adjusted.
 * RecordingQualityEditor owns a draft and tracks which input rows are active, and it keeps the
 * resolved text for as long as its key stays the same.
 */
#include <gtest/gtest.h>

#include "recording_window/recording_quality_draft.hpp"
#include "recording_window/recording_quality_editor.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::recording_window {
namespace {

// The label is put in front of each parse error so that the message names its field, with ": " in
// English and "：" in Chinese.
const core::BilingualText kLabel{"平均码率", "Mean bitrate"};

// Returns "ok" for an accepted value, so a case that should have been refused fails with a
// readable text instead of asking a successful result for its error.
std::string english_error(const core::Result<std::uint32_t>& parsed) {
    return parsed ? std::string("ok") : parsed.error().message().en;
}

// A decimal is stored as an integer in units of its last allowed place: "2.5" with six places
// becomes 2,500,000, and "4000" with three becomes 4,000,000.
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
    // The limits come from the 32-bit result. With six places 4294.967295 is the largest number
    // that fits, and one more unit is refused instead of wrapping round. Length is checked before
    // range: 65 ones give the length error, while 40 nines pass it and fail on range, although
    // they would overflow 64 bits too. A leading zero is harmless, so "050" is 50. A bare point
    // needs digits on both sides.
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
        // A negative places value selects the integer parser. Both parsers return the same result
        // type, so one set of checks serves all cases.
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
    // The order of the texts is width, height, mean, speed, peak, buffer and GOP. Mean and peak
    // are typed in units of a million, the buffer in thousands.
    draft.texts = {"960", "540", "2.5", "70", "not a number", "4000", "60"};
    return draft;
}

TEST(RecordingQualityDraft, OnlyRowsSetAreReadAndTheFirstBadFieldIsNamed) {
    auto draft = enabled_draft();
    // Speed and GOP keep their inherit mode here, so their texts "70" and "60" have no effect: the
    // mode decides, not the presence of a text.
    draft.size = SetMode::set;
    draft.mean = SetMode::set;
    draft.peak = ClearableMode::clear;  // its invalid text is not looked at
    draft.buffer = ClearableMode::set;
    draft.rate = RateControl::peak_vbr;
    auto overrides = quality_overrides_from_draft(draft, Preset::high_quality_mp4, true);
    ASSERT_TRUE(overrides) << overrides.error().message().en;
    // There are two levels of success: a failed result means a refused draft, while a good result
    // with an empty optional means that no request is made.
    ASSERT_TRUE(overrides->has_value());
    QualityOverrides expected;
    expected.size_set = true;
    expected.target_width = 960;
    expected.target_height = 540;
    expected.mean_bps = 2'500'000;
    expected.rate = RateControl::peak_vbr;
    // Clear and Inherit are different answers: one removes the limit, the other leaves the base
    // plan's value in place.
    expected.peak_bps = Clear{};
    expected.buffer_bits = 4'000'000u;
    expected.gop_frames = Inherit{};
    EXPECT_EQ(**overrides, expected);

    // Width and height are now both wrong, and the width must be the one reported. An empty text
    // in a set row is an error; it does not fall back to inherit.
    draft.texts[0].clear();
    draft.texts[1] = "x";
    const auto refused = quality_overrides_from_draft(draft, Preset::high_quality_mp4, true);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().en,
              "Target width: An explicit value requires 1–64 ASCII characters; it was not adjusted");
    // Experiments off or the GIF preset: no request at all, whatever the draft holds.
    for (const auto& [preset, experiments] : {std::pair{Preset::gif, true}, std::pair{Preset::compact_mp4, false}}) {
        // The draft still holds the two bad texts, yet this succeeds, because nothing is parsed
        // when no request can apply.
        const auto none = quality_overrides_from_draft(draft, preset, experiments);
        ASSERT_TRUE(none);
        EXPECT_FALSE(none->has_value());
    }
}

TEST(RecordingQualityEditor, RowsFollowTheirModesOnlyWhileThePanelIsAvailable) {
    RecordingQualityEditor editor;
    // This is a reference into the editor, so the assignments below change its draft directly. The
    // row mask follows only when update_rows is called.
    auto& draft = editor.draft();
    draft.enabled = true;
    draft.speed = SetMode::set;
    draft.peak = ClearableMode::clear;
    draft.gop = ClearableMode::set;
    // Each row has one bit: speed is bit 3 and GOP is bit 6, so the mask is 8 + 64 = 72. Peak is
    // set to clear, which needs no text input, and so has no bit.
    const std::uint8_t speed_and_gop = (1u << 3) | (1u << 6);
    EXPECT_FALSE(advanced_quality_available(WindowPhase::ready, false, Preset::compact_mp4));
    EXPECT_FALSE(advanced_quality_available(WindowPhase::recording, true, Preset::compact_mp4));
    EXPECT_FALSE(advanced_quality_available(WindowPhase::ready, true, Preset::gif));
    EXPECT_FALSE(editor.active(advanced_quality_available(WindowPhase::ready, false, Preset::compact_mp4)));
    // update_rows returns the rows that changed, while row_mask holds those now active. Starting
    // from an empty mask the two are equal.
    EXPECT_EQ(editor.update_rows(true), speed_and_gop);
    EXPECT_EQ(editor.row_mask(), speed_and_gop);
    // The GIF preset disables them; back to MP4 brings exactly the same rows back, texts kept.
    draft.texts[3] = "55";
    // Switching off returns the same two bits, because both rows change again, this time to
    // inactive.
    EXPECT_EQ(editor.update_rows(false), speed_and_gop);
    EXPECT_EQ(editor.row_mask(), 0);
    EXPECT_EQ(editor.update_rows(true), speed_and_gop);
    EXPECT_EQ(editor.draft().texts[3], "55");
    // Only the row whose state changes is told.
    draft.mean = SetMode::set;
    // Speed and GOP were active already, so the result is just the mean's bit.
    EXPECT_EQ(editor.update_rows(true), 1u << 2);
    // reset returns every row that was active, 72 + 4 = 76, so the caller can update them all, and
    // it empties the draft too.
    EXPECT_EQ(editor.reset(), speed_and_gop | (1u << 2));
    EXPECT_EQ(editor.draft(), RecordingQualityDraft{});
    EXPECT_EQ(editor.row_mask(), 0);
}

TEST(RecordingQualityEditor, TheResolvedTextStaysOnlyForTheSameKey) {
    RecordingQualityEditor editor;
    const QualityResolutionKey key{{10, 20, 640, 360}, 30, Preset::compact_mp4, 1, true};
    // set_resolved takes no key, so the key has to be given first; the text then belongs to the
    // key given last. Repeating the same key keeps the text, and a change of the preset alone
    // drops it.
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

namespace brivanta::recording_window {
namespace {

// Null pointers mean that the field is left alone. The height is read only together with a width,
// so a case gives both or neither.
struct DraftRequestCase {
    const char* name;
    core::DesktopRect region;
    std::uint32_t fps;
    const char* width;  // the typed target size; none: the size switch off
    const char* height;
    const char* gop;  // the typed maximum GOP frames; none: inherit
    const char* peak;  // the typed peak bitrate; none: inherit
    const char* error;  // English; none: accepted
};

TEST(RecordingQualityDraftRequest, TheSizeIsResolvedAgainstTheRegionAndTheRequestCheckedByTheEngine) {
    // The region of 1281×721 is cropped to 1280×720 before targets are compared with it, so 1280
    // is accepted and 1282 is too wide. A region starting at 2,147,483,000 with a width of 1000
    // ends past the largest signed 32-bit coordinate, 2,147,483,647. At 30 FPS the 60-second
    // budget is 30 × 60 = 1800 frames, so 1801 is refused.
    const DraftRequestCase cases[] = {
        {"no size", {0, 0, 1281, 721}, 30, nullptr, nullptr, nullptr, nullptr, nullptr},
        {"a smaller even size", {0, 0, 1281, 721}, 30, "640", "360", nullptr, nullptr, nullptr},
        {"the even source size itself", {0, 0, 1281, 721}, 30, "1280", "720", nullptr, nullptr, nullptr},
        {"an odd target", {0, 0, 1281, 721}, 30, "641", "360", nullptr, nullptr,
         "Resize source and target dimensions must already be even; they were not cropped"},
        {"wider than the source", {0, 0, 1281, 721}, 30, "1282", "360", nullptr, nullptr,
         "Recording resize supports downsampling on each axis only; the target was not adjusted"},
        {"a target below 2 × 2", {0, 0, 1281, 721}, 30, "0", "360", nullptr, nullptr,
         "The recording area is too small; select at least 2×2 pixels"},
        {"a region beyond the coordinate range", {2'147'483'000, 0, 1000, 720}, 30, nullptr, nullptr, nullptr, nullptr,
         "Recording area exceeds the physical coordinate range"},
        {"an unsupported rate", {0, 0, 1281, 721}, 25, nullptr, nullptr, nullptr, nullptr,
         "Choose a supported recording frame rate"},
        {"a GOP within 60 s", {0, 0, 1281, 721}, 30, nullptr, nullptr, "1800", nullptr, nullptr},
        {"a GOP beyond 60 s", {0, 0, 1281, 721}, 30, nullptr, nullptr, "1801", nullptr,
         "The maximum GOP frame count must be positive and within the 60-second experiment budget; it was not adjusted"},
        // 30 × 1280 × 720 × 0.07 = 1,935,360 bit/s is the inherited mean.
        {"a peak below the mean", {0, 0, 1281, 721}, 30, nullptr, nullptr, nullptr, "1.935359",
         "Peak bitrate must be at least the average and at most 160 Mbps; it was not adjusted"},
        {"a peak equal to the mean", {0, 0, 1281, 721}, 30, nullptr, nullptr, nullptr, "1.93536", nullptr},
    };
    for (const auto& c : cases) {
        RecordingQualityDraft draft;
        draft.enabled = true;
        if (c.width) {
            draft.size = SetMode::set;
            draft.texts[0] = c.width;
            draft.texts[1] = c.height;
        }
        if (c.gop) draft.gop = ClearableMode::set, draft.texts[6] = c.gop;
        if (c.peak) draft.peak = ClearableMode::set, draft.texts[4] = c.peak;
        RecordingOptions options;
        options.fps = c.fps;
        options.preset = Preset::compact_mp4;
        const auto built = build_quality_request_from_draft(draft, c.region, options, kCurrentSettingsCandidate, true);
        if (c.error) {
            ASSERT_FALSE(built) << c.name;
            EXPECT_EQ(built.error().message().en, c.error) << c.name;
            // A refused request holds no plan, so the checks below must be skipped.
            continue;
        }
        ASSERT_TRUE(built) << c.name << ": " << built.error().message().en;
        ASSERT_TRUE(built->has_value()) << c.name;
        const auto& plan = (*built)->prepared.plan;
        EXPECT_EQ(plan.profile, recording::QualityProfile::current_compact) << c.name;
        // Without a typed size the plan takes the cropped source, 1280×720, not the selected
        // 1281×721.
        EXPECT_EQ(plan.width, c.width ? std::stoul(c.width) : 1280u) << c.name;
        EXPECT_EQ(plan.height, c.height ? std::stoul(c.height) : 720u) << c.name;
        EXPECT_EQ((*built)->size_set, c.width != nullptr) << c.name;
        // A typed size gives a resize request even when it equals the cropped source, as in the
        // 1280×720 case.
        EXPECT_EQ((*built)->resize.has_value(), c.width != nullptr) << c.name;
    }
}

TEST(RecordingQualityDraftRequest, TheCandidatesBasePlanTakesTheOverrides) {
    RecordingQualityDraft draft;
    draft.enabled = true;
    draft.size = SetMode::set;
    // The blank texts are allowed because their rows stay at inherit and are not read.
    draft.texts = {"640", "360", "2", "", "", "", ""};
    draft.mean = SetMode::set;
    RecordingOptions options;
    options.preset = Preset::high_quality_mp4;
    const core::DesktopRect region{10, 20, 1281, 721};
    const auto built = build_quality_request_from_draft(draft, region, options, 3, true);  // text detail
    ASSERT_TRUE(built && *built) << built.error().message().en;
    const auto& request = **built;
    EXPECT_EQ(request.target_width, 640u);
    EXPECT_EQ(request.target_height, 360u);
    ASSERT_TRUE(request.resize);
    // The six numbers are the selection, its even crop and the target, in that order.
    EXPECT_EQ(*request.resize, (recording::ResizeRequest{1281, 721, 1280, 720, 640, 360}));
    const auto& plan = request.prepared.plan;
    EXPECT_EQ(plan.profile, recording::QualityProfile::text_detail);
    EXPECT_TRUE(plan.experimental);
    // The mean comes from the typed "2", whereas peak and buffer are still derived from the
    // candidate's base at the target size, not from this override.
    EXPECT_EQ(plan.bitrate_bps, 2'000'000u);
    // The base of 30 × 640 × 360 × 0.16 = 1,105,920 bit/s still sets the peak (twice) and the
    // two-second buffer.
    EXPECT_EQ(plan.parameters.max_bitrate_bps, 2'211'840u);
    EXPECT_EQ(plan.parameters.buffer_bits, 2'211'840u);
    EXPECT_EQ(plan.parameters.quality_vs_speed, 100u);
    EXPECT_TRUE(request.prepared.any_request);

    // A mean above the inherited peak is refused rather than the peak raised.
    draft.texts[2] = "2.3";
    // The typed 2.3 is 2,300,000 bit/s against an inherited peak of 2,211,840; the earlier
    // 2,000,000 was still below it.
    const auto refused = build_quality_request_from_draft(draft, region, options, 3, true);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().en, "Peak bitrate must be at least the average and at most 160 Mbps; it was not adjusted");

    // "Use current settings" is the preset's own profile.
    EXPECT_EQ(quality_candidate_profile(kCurrentSettingsCandidate, Preset::high_quality_mp4),
              recording::QualityProfile::current_high_quality);
    EXPECT_EQ(quality_candidate_profile(kCurrentSettingsCandidate, Preset::compact_mp4), recording::QualityProfile::current_compact);
    // A real candidate replaces the preset's profile: 6 gives small_file although the preset is
    // compact.
    EXPECT_EQ(quality_candidate_profile(6, Preset::compact_mp4), recording::QualityProfile::small_file);
}

}  // namespace
}  // namespace brivanta::recording_window
