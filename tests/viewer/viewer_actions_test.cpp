/*
 * Checks which viewer actions is_action_enabled allows for a given set of ActionFacts. One test
 * compares the complete enabled set with a table of states, so an action wrongly switched on fails
 * just like one wrongly switched off. The other varies only the two folder-neighbour facts on a
 * ready image. Both expected and actual sets are built by walking the enum in the same order,
 * which lets plain vector equality compare them.
 */
#include "viewer/viewer_actions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace brivanta::viewer {
namespace {

using enum ViewerAction;

std::vector<ViewerAction> all_actions() {
    std::vector<ViewerAction> all;
    // The walk includes Continue and relies on it being the last enumerator, with no gaps before
    // it; an action added after it would go untested until this bound moves.
    for (std::uint8_t code = 0; code <= static_cast<std::uint8_t>(Continue); ++code) all.push_back(static_cast<ViewerAction>(code));
    return all;
}

std::vector<ViewerAction> enabled(const ActionFacts& facts) {
    std::vector<ViewerAction> out;
    for (const ViewerAction action : all_actions())
        if (is_action_enabled(facts, action)) out.push_back(action);
    return out;
}

// Facts not named here keep their defaults, so a state in the table turns on only what it lists.
constexpr ActionFacts kReady{.shown = true, .full_pixels = true, .identified = true, .has_path = true,
                             .has_previous = true, .has_next = true};

TEST(ViewerActions, EachStateEnablesExactlyItsActions) {
    struct Case {
        const char* name;
        ActionFacts facts;
        std::vector<ViewerAction> want;
    };
    // Expected in every state of the table except the open dialog, whose empty list is written
    // without with() for that reason.
    const std::vector<ViewerAction> always{Open, Recent, More, Properties, Retry, CancelLoad, BrowsePages, Restart};
    // Merges the extras into the shared list in enum order, so a row may name its actions in any
    // order and a repeated name counts once.
    const auto with = [&](std::vector<ViewerAction> extra) {
        std::vector<ViewerAction> out;
        for (const ViewerAction a : all_actions())
            if (std::ranges::find(always, a) != always.end() || std::ranges::find(extra, a) != extra.end()) out.push_back(a);
        return out;
    };
    // Previous and Next are expected only in the kReady row, because the other rows leave
    // has_previous and has_next unset.
    const Case cases[] = {
        {"nothing open", {}, with({FullScreen, PlayPause, NextFrame, Continue})},
        {"a still image ready", kReady,
         with({Previous, Next, Fit, ActualSize, FullScreen, RotateLeft, RotateRight, PixelGrid, PickColor, Edit, Crop, Ocr, Pin,
               Tools, Copy, DragFile, SvgRasterSize, CopyPath, CopyFile, Rename, Recycle, Reveal, PlayPause, NextFrame,
               Continue})},
        {"a sampled preview: no hand-over, no rotation, no grid",
         {.shown = true, .identified = true, .has_path = true},
         with({Fit, ActualSize, FullScreen, DragFile, SvgRasterSize, CopyPath, CopyFile, Rename, Recycle, Reveal, PlayPause,
               NextFrame, Continue})},
        {"loading the next file over a shown one",
         {.shown = true, .full_pixels = true, .loading = true, .identified = true, .has_path = true},
         with({Fit, ActualSize, FullScreen, RotateLeft, RotateRight, PixelGrid, PickColor, CopyPath, Reveal, PlayPause,
               NextFrame, Continue})},
        {"a file operation runs",
         {.shown = true, .full_pixels = true, .operation_pending = true, .identified = true, .has_path = true},
         with({Fit, ActualSize, FullScreen, RotateLeft, RotateRight, PixelGrid, PickColor, DragFile, CopyPath, CopyFile,
               Reveal, PlayPause, NextFrame, Continue})},
        {"embedded and dragging out",
         {.shown = true, .full_pixels = true, .identified = true, .embedded = true, .has_path = true, .dragging_out = true},
         with({Fit, ActualSize, RotateLeft, RotateRight, PixelGrid, PickColor, Edit, Crop, Ocr, Pin, Copy, SvgRasterSize,
               CopyPath, CopyFile, Rename, Recycle, Reveal, PlayPause, NextFrame, Continue})},
        {"a stopped animation keeps only Restart of its controls",
         {.shown = true, .full_pixels = true, .identified = true, .has_path = true, .animation = true, .animation_stopped = true},
         with({Fit, ActualSize, FullScreen, PixelGrid, PickColor, Edit, Crop, Ocr, Pin, Tools, Copy, DragFile, SvgRasterSize,
               CopyPath, CopyFile, Rename, Recycle, Reveal})},
        {"a dialog refuses everything", {.dialog_open = true, .shown = true, .full_pixels = true}, {}},
    };
    for (const auto& c : cases) {
        // Adds the state's name to a failure message, since all rows share one EXPECT_EQ.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(enabled(c.facts), c.want);
    }
}

TEST(ViewerActions, PreviousAndNextFollowThePlaceInTheFolderWithoutWrapping) {
    struct Case {
        bool previous, next;
    };
    // The case with both neighbours present is covered by kReady in the table above; {false,
    // false} is a file with no neighbour on either side.
    for (const Case c : {Case{false, true}, Case{true, false}, Case{false, false}}) {
        ActionFacts facts = kReady;
        facts.has_previous = c.previous;
        facts.has_next = c.next;
        EXPECT_EQ(is_action_enabled(facts, Previous), c.previous);
        EXPECT_EQ(is_action_enabled(facts, Next), c.next);
    }
}

}  // namespace
}  // namespace brivanta::viewer
