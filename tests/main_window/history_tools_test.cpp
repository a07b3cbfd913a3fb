/*
 * Checks how a tool of the history page gets its items. Rules that work on counts alone decide
 * whether a pick fits and what hint is shown; HistoryTools then either runs the chosen tool at
 * once or enters a pick mode that edits the selection of the HistoryListing passed to each call.
 * Finishing keeps that selection, while cancelling restores the one from before. Further tests
 * cover the open menu, clicks with Ctrl and Shift, and turning items into file paths.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "main_window/state/history_pick.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::main_window {
namespace {

using K = HistoryToolKind;
using std::chrono::system_clock;

library::LibraryItem capture(const std::string& name) {
    return library::history_shot_to_item({"/h/" + name, 1, system_clock::time_point{}, {}, std::nullopt});
}

// A pin holds either text or an image here, never both, so text alone decides whether the image
// tools accept it.
library::LibraryItem pin(const std::string& id, library::PinItemState state, bool text) {
    library::LibraryItem item;
    item.key = "pin:" + id;
    item.kind = library::PinItem{id, {}, text ? std::nullopt : std::optional<std::string>("a.png"), text, state, std::nullopt};
    return item;
}

// The path is all these tests need, as the key "rec:" plus the path comes from it. One take gives
// one entry, so front() is valid.
library::LibraryItem recording(const std::string& name) {
    recording::RecordingItem take;
    take.path = "/v/" + name;
    std::vector<library::LibraryItem> items;
    library::make_recording_entries(std::span(&take, 1), items);
    return items.front();
}

// The hint each menu entry shows for a pick of i images and r recordings ("" when it fits
// without one; "=" + text when it fits and names the images it uses).
std::string hint(K kind, std::size_t images, std::size_t recordings) {
    const auto check = check_history_tool_pick(kind, images, recordings);
    if (!pick_fits(check)) return describe_history_tool_pick(check).en;
    // has_other_items is set when the pick fits although it also holds items the tool leaves out.
    // One image and one recording give "=1 images" for the PDF tool.
    return std::get<PickFits>(check).has_other_items ? "=" + std::to_string(images) + " images" : "";
}

TEST(HistoryToolRules, EachToolsHintFollowsThePick) {
    struct Case {
        std::size_t images, recordings;
        std::vector<std::pair<K, std::string>> hints;
    };
    // In the mixed pick of 1 image and 1 recording, view fails because it counts items of either
    // kind and finds 2, while collage counts images and finds 1 of the 2 it needs. PDF and batch
    // are content with the one image.
    const std::vector<Case> cases = {
        // Nothing picked: the single-item tools still name their rule; the menu draws them enabled.
        {0, 0, {{K::view, "Pick 1 item"}, {K::compare, "Pick 2 images"}, {K::gif, "Pick 1 recording"}}},
        {3, 0, {{K::compare, "Pick 2 images"}, {K::edit, "Pick 1 image"}, {K::split, "Pick 1 image"}, {K::measure, "Pick 1 image"},
                {K::barcode, "Pick 1 image"}, {K::collage, ""}, {K::pdf, ""}, {K::batch, ""}, {K::gif, "Pick 1 recording"}}},
        {1, 1, {{K::collage, "At least 2 images"}, {K::pdf, "=1 images"}, {K::batch, "=1 images"}, {K::view, "Pick 1 item"}}},
        {0, 1, {{K::view, ""}, {K::gif, ""}, {K::pin, "At least 1 images"}}},
        {2, 0, {{K::compare, ""}, {K::gif, "Pick 1 recording"}}},
    };
    for (const auto& c : cases)
        for (const auto& [kind, expected] : c.hints)
            EXPECT_EQ(hint(kind, c.images, c.recordings), expected) << history_tool(kind).id_suffix << " " << c.images << "/" << c.recordings;
    // A lower and an upper bound that are equal read as an exact number, not as a range.
    EXPECT_EQ(describe_history_tool_pick(PickCountOutOfRange{2, 2}).zh, "选 2 张图片");
}

TEST(HistoryToolRules, QuickToolsAndAcceptance) {
    // The arguments are images, then recordings. A single image offers edit and view, but
    // recordings picked beside it leave just pin. Compare is offered for two images and gone again
    // at five, where PDF and batch appear.
    EXPECT_EQ(history_quick_tools(0, 1), (std::vector{K::view, K::gif}));
    EXPECT_TRUE(history_quick_tools(0, 2).empty());
    EXPECT_EQ(history_quick_tools(1, 0), (std::vector{K::pin, K::edit, K::view}));
    EXPECT_EQ(history_quick_tools(1, 3), (std::vector{K::pin}));
    EXPECT_EQ(history_quick_tools(2, 1), (std::vector{K::compare, K::collage}));
    EXPECT_EQ(history_quick_tools(5, 0), (std::vector{K::collage, K::pdf, K::batch}));
    // A closed text pin has no image for any of these tools to work on.
    const auto text = pin("t", library::PinItemState::closed, true);
    for (const auto kind : {K::view, K::pin, K::edit, K::gif}) EXPECT_FALSE(history_tool_accepts_item(kind, text));
    // Outside a pick there is no tool to object, so even the text pin is accepted.
    EXPECT_TRUE(history_tool_accepts_item(K::none, text));
    EXPECT_TRUE(history_tool_accepts_item(K::view, recording("r.mp4")));
    EXPECT_FALSE(history_tool_accepts_item(K::pin, recording("r.mp4")));
    EXPECT_TRUE(history_tool_accepts_item(K::compare, pin("p", library::PinItemState::on_screen, false)));
}

// The listing and the tools are separate objects that the tests use together: tools_ remembers the
// pick and the earlier selection, and listing_ holds the selection in force.
class Picking : public ::testing::Test {
protected:
    void SetUp() override {
        listing_.replace_items({capture("a"), capture("b"), capture("c"), recording("r.mp4"),
                                pin("p", library::PinItemState::on_screen, false), pin("t", library::PinItemState::closed, true)});
    }
    void pick(std::vector<std::string> keys) {
        // Copied out before keys is moved from in the next line. The last key gets the focus, and
        // no keys means no focus.
        auto focus = keys.empty() ? std::nullopt : std::optional(keys.back());
        listing_.set_selection(std::move(keys), std::move(focus));
    }
    HistoryListing listing_;
    HistoryTools tools_;
};

TEST_F(Picking, CompareWithThreeImagesKeepsTwoAndAThirdReplacesTheSecond) {
    pick({"shot:/h/a", "shot:/h/b", "shot:/h/c"});
    // False means that the tool does not run yet. Pick mode starts instead, with the selection cut
    // to the first two, the most that compare takes.
    EXPECT_FALSE(tools_.choose(K::compare, listing_));
    ASSERT_TRUE(tools_.pick());
    EXPECT_EQ(listing_.selection(), (std::vector<std::string>{"shot:/h/a", "shot:/h/b"}));
    // The pick is already full, so the new image takes the place of the last one and the first
    // stays.
    tools_.toggle_pick("shot:/h/c", listing_);
    EXPECT_EQ(listing_.selection(), (std::vector<std::string>{"shot:/h/a", "shot:/h/c"}));
    EXPECT_EQ(listing_.focused_key(), "shot:/h/c");
    tools_.toggle_pick("rec:/v/r.mp4", listing_); // not accepted: nothing happens
    EXPECT_EQ(listing_.selection().size(), 2U);
    // Returns the tool to run and ends pick mode. Unlike cancel, it does not bring the earlier
    // selection back.
    EXPECT_EQ(tools_.finish(listing_), K::compare);
    EXPECT_FALSE(tools_.pick());
    EXPECT_EQ(listing_.selection(), (std::vector<std::string>{"shot:/h/a", "shot:/h/c"})); // the pick stays
}

TEST_F(Picking, AFittingPickRunsAtOnceAndCancelGivesTheSelectionBack) {
    pick({"shot:/h/a", "shot:/h/b"});
    EXPECT_TRUE(tools_.choose(K::collage, listing_));
    EXPECT_FALSE(tools_.pick());

    // The selection of a and b is remembered before it is emptied, because neither is a recording.
    // The escape below gives it back.
    EXPECT_FALSE(tools_.choose(K::gif, listing_)); // no recording picked: pick mode, empty
    EXPECT_TRUE(listing_.selection().empty());
    tools_.toggle_pick("shot:/h/a", listing_);
    EXPECT_TRUE(listing_.selection().empty());
    // An empty result leaves pick mode on, so the user can go on picking.
    EXPECT_FALSE(tools_.finish(listing_)); // the rule does not fit yet
    tools_.toggle_pick("rec:/v/r.mp4", listing_);
    EXPECT_EQ(listing_.selection(), (std::vector<std::string>{"rec:/v/r.mp4"}));
    // Opens a menu on top of the pick, so that there are two layers for escape to close one by
    // one.
    tools_.toggle_menu(HistoryMenuPlacement::header);
    EXPECT_TRUE(tools_.escape(listing_)); // first the menu
    EXPECT_TRUE(tools_.pick());
    EXPECT_TRUE(tools_.escape(listing_)); // then the pick
    EXPECT_EQ(listing_.selection(), (std::vector<std::string>{"shot:/h/a", "shot:/h/b"}));
    EXPECT_EQ(listing_.focused_key(), "shot:/h/b");
    // With no menu and no pick left, false tells the caller that escape had nothing to do here.
    EXPECT_FALSE(tools_.escape(listing_));
}

TEST_F(Picking, SelectAllKeepsWhatThePicksToolAcceptsUpToItsLimit) {
    pick({});
    tools_.select_all(listing_);
    // Outside a pick no tool limits the choice, so all six items are taken, the text pin and the
    // recording included.
    EXPECT_EQ(listing_.selection().size(), 6U);
    EXPECT_EQ(listing_.focused_key(), "shot:/h/a");
    pick({});
    EXPECT_FALSE(tools_.choose(K::edit, listing_));
    tools_.select_all(listing_);
    // Edit takes one image, so the selection stops at the first one in list order.
    EXPECT_EQ(listing_.selection(), (std::vector<std::string>{"shot:/h/a"}));
    // Ends the edit pick before the next tool is chosen, and restores the empty selection from
    // before it.
    tools_.cancel(listing_);
    EXPECT_FALSE(tools_.choose(K::pin, listing_));
    tools_.select_all(listing_);
    // Images and the image pin; neither the recording nor the text pin.
    EXPECT_EQ(listing_.selection(), (std::vector<std::string>{"shot:/h/a", "shot:/h/b", "shot:/h/c", "pin:p"}));
}

TEST_F(Picking, MenusToggleAndReplaceEachOther) {
    tools_.toggle_menu(HistoryMenuPlacement::header);
    tools_.toggle_menu(HistoryMenuPlacement::new_menu);
    EXPECT_EQ(tools_.open_menu(), HistoryMenuPlacement::new_menu);
    // The same placement a second time closes the menu; a different one, as above, replaces it.
    tools_.toggle_menu(HistoryMenuPlacement::new_menu);
    EXPECT_EQ(tools_.open_menu(), HistoryMenuPlacement::none);
}

TEST(HistoryListingClicks, CtrlAndShiftClicksFollowTheFocus) {
    HistoryListing listing;
    listing.replace_items({capture("a"), capture("b"), capture("c"), capture("d")});
    // Nothing is selected, but b has the focus, as after moving there without a click.
    listing.set_selection({}, "shot:/h/b");
    listing.toggle("shot:/h/d"); // the focused item joins first
    EXPECT_EQ(listing.selection(), (std::vector<std::string>{"shot:/h/b", "shot:/h/d"}));
    // Taking the focused item out moves the focus to what is still selected. When the last key
    // goes, the focus goes with it.
    listing.toggle("shot:/h/d");
    EXPECT_EQ(listing.focused_key(), "shot:/h/b");
    listing.toggle("shot:/h/b");
    EXPECT_TRUE(listing.selection().empty());
    EXPECT_FALSE(listing.focused_key());

    listing.select("shot:/h/c");
    EXPECT_TRUE(listing.select_range("shot:/h/a"));
    EXPECT_EQ(listing.selection(), (std::vector<std::string>{"shot:/h/a", "shot:/h/b", "shot:/h/c"}));
    // The range runs upwards from c to a, yet the selection is in list order. The focus stays at c
    // as the fixed end, so another Shift click would start from the same place.
    EXPECT_EQ(listing.focused_key(), "shot:/h/c");
    listing.set_filter(LibraryFilter::recordings); // the focus hidden: no range
    EXPECT_FALSE(listing.select_range("shot:/h/a"));
}

TEST(HistoryImagePaths, AMissingFileStopsWithTheItemsTitle) {
    testing::TempDataDir dir;
    const auto present = dir.path() / "shot.png";
    // The temporary stream is closed at the end of this statement, so the file exists before its
    // path is looked up.
    std::ofstream(present) << "x";
    const auto here = library::external_image_to_item(present, 1, std::nullopt, {1, 1});
    const auto gone = library::external_image_to_item(dir.path() / "gone.png", 1, std::nullopt, {1, 1});
    const auto take = recording("r.mp4");
    // The recording has no image file and is passed over without an error, so two items give one
    // path.
    const library::LibraryItem* items[] = {&here, &take};
    const auto paths = library_items_image_paths(items, dir.path());
    ASSERT_TRUE(paths);
    EXPECT_EQ(*paths, (std::vector{present}));
    const library::LibraryItem* with_gone[] = {&here, &gone};
    const auto failed = library_items_image_paths(with_gone, dir.path());
    // One missing file fails the whole call, even though the first item was found, so no tool
    // starts with part of the pick.
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message().en, "The image file for \"" + library::library_item_title(gone).en + "\" is missing");
}

}  // namespace
}  // namespace brivanta::main_window
