/*
 * These tests pass a control's id and a TooltipInput describing the window's state to
 * control_tooltip, and compare the exact text it returns, or nullopt where a control has no tip.
 * The wording also follows the interface language, which is shared state outside the input. Each
 * test therefore sets English first, because another may have left Chinese behind. The two-line
 * layout is checked by its numbers, without opening a window.
 */
#include <gtest/gtest.h>

#include "recording_window/recording_tooltips.hpp"
#include "recording_window/tip_bubble_layout.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::recording_window {
namespace {

TEST(RecordingTooltips, EachControlSaysWhatItDoesNow) {
    settings::resolve_ui_language(settings::UiLanguage::english);
    TooltipInput ready;
    ready.delay = 3;
    TooltipInput recording;
    recording.phase = WindowPhase::recording;
    // Each flag turns one control to its other wording: Resume, Close markup and Show markup. The
    // delay keeps its default here, which is why the same chip reads Off for this input and 3s for
    // the other.
    recording.paused = true;
    recording.drawing = true;
    recording.markup_hidden = true;
    struct Case {
        std::string_view id;
        // The rows refer to the inputs instead of copying them, so the inputs must be declared
        // before the table and outlive it.
        const TooltipInput& in;
        std::optional<std::string> tip;
    };
    const Case cases[] = {
        {"rec-delay", ready, "Start delay · 3s"},
        {"rec-delay", recording, "Start delay · Off"},
        {"rec-record", ready, "Start recording · F9"},
        {"rec-record", recording, "Stop recording · F9"},
        {"rec-pause", recording, "Resume · F10"},
        {"rec-draw", recording, "Close markup · Esc"},
        {"rec-eye", ready, "Hide markup · also hidden in the video"},
        {"rec-eye", recording, "Show markup"},
        {"rec-close", ready, "Close · Esc"},
        {"rec-close", recording, "Stop and close · kept in history"},
        {"rec-audio", ready, "Sound"},
        {"rec-input", ready, "Show keys and mouse"},
        {"rec-timer", ready, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(control_tooltip(c.id, c.in), c.tip) << c.id;
    // The record button has a third wording besides start and stop: during the countdown the same
    // key cancels it.
    TooltipInput countdown;
    countdown.phase = WindowPhase::countdown;
    EXPECT_EQ(control_tooltip("rec-record", countdown), "Cancel countdown · F9");
    settings::resolve_ui_language(settings::UiLanguage::chinese);
    EXPECT_EQ(control_tooltip("rec-delay", ready), "延迟开始 · 3 秒");
}

TEST(RecordingTooltips, AnOddRegionAddsItsCropNoteOnASecondLine) {
    settings::resolve_ui_language(settings::UiLanguage::english);
    TooltipInput odd;
    // One cropped side is enough to bring the note, which then names both sides, including the
    // zero. A default input has no crop and keeps the plain one-line label.
    odd.crop_right = 1;
    EXPECT_EQ(control_tooltip("rec-preset", odd),
              "Format\nCrop right 1 px / bottom 0 px; selection and origin unchanged.");
    EXPECT_EQ(control_tooltip("rec-preset", TooltipInput{}), "Format");
    odd.quality = "Motion (test)";
    EXPECT_EQ(control_tooltip("rec-preset", odd),
              "Format; quality: Motion (test)\nCrop right 1 px / bottom 0 px; selection and origin unchanged.");
    // Two lines share one width, within the tip's limit.
    const auto m = bubble_metrics(1);
    // The wider line decides the shared width, but 600 is held to 404, and the bubble adds 16 to
    // make 420. The height is two lines of 16 plus 11, so 43.
    const auto two = layout_two_line_tip(m, 40, 600, 16);
    EXPECT_EQ(two.text_width, 404);
    EXPECT_EQ(two.width, 420);
    EXPECT_EQ(two.height, 2 * 16 + 1 + 10);
}

TEST(RecordingTooltips, TheFinishedBarsControlsSayWhatTheyDoToTheTake) {
    settings::resolve_ui_language(settings::UiLanguage::english);
    TooltipInput idle;
    idle.phase = WindowPhase::finished;
    // Copying idle carries the finished phase over. Playing and GIF conversion can both be set in
    // one input because each button's tip follows its own flag.
    TooltipInput busy = idle;
    busy.playing = true;
    busy.gif_running = true;
    busy.finished_file = "/home/u/Videos/Lumetra/rec 1.mp4";
    TooltipInput bare = idle;
    bare.finished_file = "take.mp4";
    struct Case {
        std::string_view id;
        const TooltipInput& in;
        std::optional<std::string> tip;
    };
    const Case cases[] = {
        {"preview-play", idle, "Play · Space"},
        {"preview-play", busy, "Pause · Space"},
        {"preview-gif", idle, "Convert to GIF"},
        {"preview-gif", busy, "Cancel GIF conversion"},
        // The folder on one line, the file's name on the next; a bare name stays whole.
        {"preview-info", busy, "/home/u/Videos/Lumetra\nrec 1.mp4"},
        {"preview-info", bare, "take.mp4"},
        {"preview-info", idle, "Recording info"},
        {"preview-save", idle, "Save · Ctrl+S"},
        {"preview-copy", idle, "Copy file · Ctrl+C"},
        {"preview-history", idle, "Recording history"},
        {"preview-rerecord", idle, "Record again · deletes this one"},
        {"preview-retry", idle, "Reopen this recording's preview"},
        {"rec-close", idle, "Done · Enter"},
        {"rec-record", idle, std::nullopt},
    };
    // Without a file the info button falls back to its general label, and the record button has no
    // tip once the take is finished.
    for (const auto& c : cases) EXPECT_EQ(control_tooltip(c.id, c.in), c.tip) << c.id;
    settings::resolve_ui_language(settings::UiLanguage::chinese);
    EXPECT_EQ(control_tooltip("preview-history", idle), "录屏历史");
}

}  // namespace
}  // namespace brivanta::recording_window
