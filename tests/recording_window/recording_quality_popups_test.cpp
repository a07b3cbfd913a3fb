/*
 * Checks the texts and rows of the two quality popups: the list of candidates, and the advanced
 * panel with its source line, target line and mode chips. The functions build plain data from the
 * state passed in, so experiments, preset, chosen candidate and draft decide which rows appear and
 * what is checked. Texts follow the interface language at the moment of the call. For the chips an
 * id is turned into a choice, the choice is applied to a draft, and the mode is read back.
 */
#include <gtest/gtest.h>

#include "recording_window/recording_quality_popups.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::recording_window {
namespace {

// Each test starts in English, and Chinese is put back afterwards because the language is shared
// with the other tests of the process.
class RecordingQualityPopups : public ::testing::Test {
protected:
    void SetUp() override { settings::resolve_ui_language(settings::UiLanguage::english); }
    void TearDown() override { settings::resolve_ui_language(settings::UiLanguage::chinese); }
};

// The order of the rows is kept, so comparing the ids also checks the order in which they are
// shown.
std::vector<std::string> ids_of(const QualityCandidatesPopup& popup) {
    std::vector<std::string> ids;
    for (const auto& row : popup.rows) ids.push_back(row.id);
    return ids;
}

TEST_F(RecordingQualityPopups, WithGifOnlyTheCurrentSettingsShowAndAnEarlierCandidateIsIgnored) {
    // The values are experiments, preset, chosen candidate, the advanced switch and whether a
    // report exists. Candidate 4 was chosen earlier but does not apply to a GIF, so the current
    // settings are the checked row.
    const auto popup = quality_candidates_popup({true, Preset::gif, 4, true, false});
    EXPECT_EQ(ids_of(popup), (std::vector<std::string>{"rec-quality-current", "rec-quality-advanced"}));
    EXPECT_TRUE(popup.rows[0].checked);
    EXPECT_FALSE(popup.rows[1].checked);  // the switch is on, but not for a GIF
    EXPECT_EQ(popup.description, "GIF uses current settings. Quality candidates apply to MP4 only.");
}

TEST_F(RecordingQualityPopups, AnMp4OffersTheFourCandidatesAndTheReportRowOnlyWithAReport) {
    // Candidate 5 is the motion row. The loop below also makes sure that no other row is checked
    // with it.
    const auto without = quality_candidates_popup({true, Preset::high_quality_mp4, 5, false, false});
    EXPECT_EQ(ids_of(without), (std::vector<std::string>{"rec-quality-current", "rec-quality-text_detail",
                                                         "rec-quality-scrolling", "rec-quality-motion",
                                                         "rec-quality-small_file", "rec-quality-advanced"}));
    for (const auto& row : without.rows) EXPECT_EQ(row.checked, row.id == "rec-quality-motion") << row.id;
    EXPECT_EQ(without.description, "Candidate: 0.20 bits/pixel and peak VBR; compare motion, throughput and file size");
    const auto with = quality_candidates_popup({true, Preset::high_quality_mp4, 5, false, true});
    EXPECT_EQ(with.rows.back().id, "rec-quality-encoding-info");
    // Without experiments nothing but the current settings.
    EXPECT_EQ(ids_of(quality_candidates_popup({false, Preset::compact_mp4, 5, true, true})),
              (std::vector<std::string>{"rec-quality-current"}));
}

TEST_F(RecordingQualityPopups, CandidateLabelsAndIds) {
    struct Case {
        std::uint8_t candidate;
        const char* label;
    };
    // Numbers 0 to 2 are the presets' own profiles, 3 to 6 the test candidates, and 7 the current
    // settings. The value 7 is an ordinary choice here, so it must not be treated as out of range.
    const Case cases[] = {{0, "HQ MP4"}, {1, "Compact MP4"}, {2, "GIF"}, {3, "Text detail (test)"},
                          {6, "Small file (test)"}, {7, "Use current settings"}};
    for (const auto& c : cases) EXPECT_EQ(quality_candidate_label(c.candidate), c.label) << int(c.candidate);
    EXPECT_EQ(quality_candidate_description(1), quality_candidate_description(7));
    EXPECT_EQ(quality_candidate_of("rec-quality-text_detail"), 3);
    EXPECT_EQ(quality_candidate_of("rec-quality-current"), 7);
    EXPECT_FALSE(quality_candidate_of("rec-quality-current_hq"));  // the presets' own are not offered
}

TEST_F(RecordingQualityPopups, TheSourceLineNamesTheCropOfAnOddRegion) {
    struct Case {
        core::DesktopRect region;
        const char* en;
        const char* zh;
    };
    // An odd side loses one pixel at the right or bottom: 1001×601 becomes 1000×600. If either
    // side is cropped both amounts are named, even a 0. A width of 1 would leave nothing after the
    // crop, so that region is refused although its height would do.
    const Case cases[] = {
        {{10, 20, 1001, 601}, "Cropped source extent 1000×600 · 24 FPS; selection 1001×601, cropping 1 px from right and 1 px from bottom",
         "裁边后的有效源范围 1000×600 · 24 FPS；选区 1001×601，右裁 1、底裁 1 像素"},
        {{0, 0, 640, 361}, "Cropped source extent 640×360 · 24 FPS; selection 640×361, cropping 0 px from right and 1 px from bottom",
         "裁边后的有效源范围 640×360 · 24 FPS；选区 640×361，右裁 0、底裁 1 像素"},
        {{0, 0, 640, 360}, "Cropped source extent 640×360 · 24 FPS", "裁边后的有效源范围 640×360 · 24 FPS"},
        {{0, 0, 1, 100}, "Selection cannot be recorded: The recording area is too small; select at least 2×2 pixels",
         "选区暂不可录制：录屏区域太小，请至少选择 2×2 像素"},
    };
    for (const auto& c : cases) {
        // The language is set before each call because the line is composed on the spot; a line
        // made earlier would keep its old language.
        settings::resolve_ui_language(settings::UiLanguage::english);
        EXPECT_EQ(advanced_quality_source_line(c.region, 24), c.en);
        settings::resolve_ui_language(settings::UiLanguage::chinese);
        EXPECT_EQ(advanced_quality_source_line(c.region, 24), c.zh);
    }
}

TEST_F(RecordingQualityPopups, TheTargetLineFollowsTheSwitchTheCompositionAndTheDraft) {
    RecordingQualityDraft explicit_size;
    explicit_size.enabled = true;
    explicit_size.size = SetMode::set;
    explicit_size.texts[0] = "960";
    explicit_size.texts[1] = "540";
    RecordingQualityDraft inherited;
    inherited.enabled = true;
    RecordingQualityDraft invalid = explicit_size;
    // The last character is a capital letter O, not a zero. The width stays valid, so the height
    // alone makes this draft fail.
    invalid.texts[1] = "54O";
    struct Case {
        bool active;
        bool composing;
        const RecordingQualityDraft* draft;
        const char* starts;
    };
    // The state is looked at before the draft: a valid size is not resolved while the panel is
    // inactive or text is still being composed. The inherited case shows the cropped source,
    // 1000×600 out of 1001×601.
    const Case cases[] = {
        {false, false, &explicit_size, "This draft's target request is not applied"},
        {true, true, &explicit_size, "Finish text composition to resolve the target request"},
        {true, false, &explicit_size, "Resolved target request (Explicit): 960×540 · 30 FPS"},
        {true, false, &inherited, "Resolved target request (Inherit source extent): 1000×600 · 30 FPS"},
        {true, false, &invalid, "Advanced request is not yet valid: "},
    };
    for (const auto& c : cases) {
        const auto line = advanced_quality_target_line({c.active, c.composing, c.draft, Preset::compact_mp4, {0, 0, 1001, 601}, 30});
        // Only the start is compared, since the line for an invalid draft goes on with the reason.
        EXPECT_TRUE(line.starts_with(c.starts)) << line;
    }
    settings::resolve_ui_language(settings::UiLanguage::chinese);
    EXPECT_EQ(advanced_quality_target_line({true, false, &explicit_size, Preset::compact_mp4, {0, 0, 1001, 601}, 30}),
              "已解析目标请求（显式设置）：960×540 · 30 FPS");
}

TEST_F(RecordingQualityPopups, EveryChipSetsItsSettingToTheModeItShows) {
    // Each chip of every row, chosen on a fresh draft, leaves its setting in the chip's mode and
    // every other setting as it was.
    for (const auto& row : quality_request_rows())
        for (const auto& chip : row.chips) {
            const auto choice = quality_mode_choice_of(chip.id);
            ASSERT_TRUE(choice) << chip.id;
            EXPECT_EQ(choice->setting, row.setting) << chip.id;
            // A new draft for each chip keeps a mode set by an earlier chip from hiding a wrong
            // one.
            RecordingQualityDraft draft;
            set_quality_setting_mode(draft, *choice);
            EXPECT_EQ(quality_setting_mode(draft, row.setting), chip.mode) << chip.id;
            for (const auto& other : quality_request_rows()) {
                if (other.setting == row.setting) continue;
                // The expected value is read from an untouched draft, so the test does not depend
                // on which mode each setting starts in.
                EXPECT_EQ(quality_setting_mode(draft, other.setting), quality_setting_mode({}, other.setting)) << chip.id;
            }
        }
    EXPECT_EQ(quality_setting_mode({}, QualitySetting::rate), 2);  // rate control starts at inherit
    // The size can be inherited or set but not cleared, so no such id is recognised.
    EXPECT_FALSE(quality_mode_choice_of("rec-quality-size-clear"));
}

}  // namespace
}  // namespace brivanta::recording_window
