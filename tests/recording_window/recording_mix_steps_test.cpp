/*
 * Covers the arithmetic of stepping a recording level, the wording of the delay choices, the
 * conditions under which the recording window accepts a step, and the tickets that tie a job to
 * its files. The window tests start from a recording.json in a temporary directory and read it
 * back, so they cover storage as well as the value in memory. Tickets are compared with the slot's
 * present generation and with both paths.
 */
#include <gtest/gtest.h>

#include "recording_window/job_ticket.hpp"
#include "recording_window/recording_control.hpp"
#include "recording_window/recording_mix_steps.hpp"
#include "settings/ui_language.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::recording_window {
namespace {

TEST(RecordingMixSteps, EachStepMovesOneLevelWithinItsBounds) {
    struct Case {
        RecordingMix from;
        MixSource source;
        MixStep step;
        RecordingMix to;
    };
    // A step is 25 and the range is 0 to 400, so 390 up stops at 400 and 10 down stops at 0.
    // Levels are capped before the step: 450 becomes 400, then 375. Unmuting restores a fixed
    // level, 200 for the microphone and 100 for the system, not the one held before muting.
    const Case cases[] = {
        {{100, 0}, MixSource::microphone, MixStep::mute_toggle, {100, 200}},
        {{100, 200}, MixSource::microphone, MixStep::mute_toggle, {100, 0}},
        {{0, 35}, MixSource::system, MixStep::mute_toggle, {100, 35}},
        {{390, 35}, MixSource::system, MixStep::up, {400, 35}},
        {{10, 35}, MixSource::system, MixStep::down, {0, 35}},
        {{450, 35}, MixSource::system, MixStep::down, {375, 35}},
        // The other level is capped too, though it is not the one stepped.
        {{60, 999}, MixSource::system, MixStep::up, {85, 400}},
        {{60, 130}, MixSource::microphone, MixStep::down, {60, 105}},
    };
    for (const auto& c : cases) {
        const RecordingMix got = step_mix_level(c.from, c.source, c.step);
        EXPECT_EQ(got, c.to) << c.from.system << "/" << c.from.microphone << " step " << int(c.step) << " → "
                             << got.system << "/" << got.microphone;
    }
}

TEST(RecordingMixSteps, TheDelayLabelNamesTheSecondsInTheInterfaceLanguage) {
    // The label takes only the seconds and reads the language from shared state, so the language
    // must be set before each group of checks.
    settings::resolve_ui_language(settings::UiLanguage::chinese);
    EXPECT_EQ(delay_choice_label(0), "不延迟");
    EXPECT_EQ(delay_choice_label(3), "3 秒");
    settings::resolve_ui_language(settings::UiLanguage::english);
    EXPECT_EQ(delay_choice_label(0), "No delay");
    EXPECT_EQ(delay_choice_label(10), "10s");
}

RecordingControlSetup mix_setup(const testing::TempDataDir& dir, bool experimental) {
    RecordingControlSetup setup{{0, 0, 64, 48}, dir.path(), {}, {}};
    setup.experimental_media = experimental;
    return setup;
}

TEST(RecordingMixSteps, TheWindowStepsOnlyATickedSourceWithExperimentsOnAndAnMp4Preset) {
    testing::TempDataDir dir;
    // Only the microphone is ticked, and it starts at 50 so that one step up gives 75.
    testing::write_file(dir.path() / "recording.json",
                        R"({"microphone":true,"system_audio":false,"initial_mix":{"system":100,"microphone":50}})");
    {
        // The scope ends this control before the next one opens the same directory. Its refused
        // step must leave the stored 50 alone, or the 75 expected below would not come out.
        RecordingControl off(mix_setup(dir, false));
        EXPECT_FALSE(off.step_mix_gain(MixSource::microphone, MixStep::up));
    }
    RecordingControl control(mix_setup(dir, true));
    EXPECT_FALSE(control.step_mix_gain(MixSource::system, MixStep::up));  // not ticked
    EXPECT_TRUE(control.step_mix_gain(MixSource::microphone, MixStep::up));
    EXPECT_EQ(control.options().initial_mix, (RecordingMix{100, 75}));
    // Stored, so the next window starts from it.
    EXPECT_EQ(load_recording_options(dir.path()).initial_mix, (RecordingMix{100, 75}));
    // The preset alone blocks the step here, since the microphone stays ticked and experiments
    // stay on.
    control.choose_option(PresetChoice{Preset::gif});
    EXPECT_FALSE(control.step_mix_gain(MixSource::microphone, MixStep::up));
    control.choose_option(PresetChoice{Preset::compact_mp4});
    // Nothing changes at the top, so nothing is saved.
    for (int i = 0; i < 20; ++i) control.step_mix_gain(MixSource::microphone, MixStep::up);
    EXPECT_FALSE(control.step_mix_gain(MixSource::microphone, MixStep::up));
    EXPECT_EQ(control.options().initial_mix.microphone, 400u);
}

TEST(JobTicket, ATicketMatchesOnlyItsOwnGenerationAndPaths) {
    JobSlot slot;
    const JobTicket ticket = make_job_ticket(slot, "/rec/Take.mp4", "/out/Clips/a.mp4");
    struct Case {
        std::optional<std::filesystem::path> source;
        std::optional<std::filesystem::path> target;
        bool matches;
    };
    // Paths are compared element by element, so a doubled slash is equal. A missing source or
    // target matches nothing.
    const Case cases[] = {
        {"/rec/Take.mp4", "/out/Clips/a.mp4", true},
        {"/rec//Take.mp4", "/out//Clips/a.mp4", true},  // separators do not matter
        {"/rec/Take.mp4", "/out/clips/a.mp4", false},   // letter case does
        {"/rec/take.mp4", "/out/Clips/a.mp4", false},
        {std::nullopt, "/out/Clips/a.mp4", false},
        {"/rec/Take.mp4", std::nullopt, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(job_ticket_matches(slot, ticket, c.source, c.target), c.matches)
            << (c.source ? c.source->string() : "none") << " → " << (c.target ? c.target->string() : "none");
    // Renewing the slot outdates tickets made earlier, even for the same paths; a ticket made
    // afterwards matches again.
    slot.renew();
    EXPECT_FALSE(job_ticket_matches(slot, ticket, "/rec/Take.mp4", "/out/Clips/a.mp4"));
    EXPECT_TRUE(job_ticket_matches(slot, make_job_ticket(slot, "/rec/Take.mp4", "/out/Clips/a.mp4"), "/rec/Take.mp4",
                                   "/out/Clips/a.mp4"));
}

}  // namespace
}  // namespace brivanta::recording_window
