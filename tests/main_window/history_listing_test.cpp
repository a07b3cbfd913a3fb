/*
 * Checks the list behind the history page: which items a filter and a search leave visible, how
 * the focus moves among them, and how deletion works in two stages. delete_chosen hides the items
 * and hands out a generation number; commit_deletions with that number then removes them, unless
 * undo_delete or a later delete came first. Focus moves and the choice of the next focus work on
 * the visible items, so the filter and search in force change their result.
 */
#include <gtest/gtest.h>

#include "main_window/state/history_listing.hpp"

namespace brivanta::main_window {
namespace {

using std::chrono::system_clock;

library::LibraryItem capture(const std::string& name) {
    return library::history_shot_to_item({"/h/" + name, 1, system_clock::time_point{}, {}, std::nullopt});
}

// Has neither an image nor text, because these tests look at the state alone: on_screen is what
// keeps a pin from being deleted.
library::LibraryItem pin(const std::string& id, library::PinItemState state) {
    library::LibraryItem item;
    item.key = "pin:" + id;
    item.kind = library::PinItem{id, {}, std::nullopt, false, state, std::nullopt};
    return item;
}

// visible() yields indexes into items(), so they are turned into keys at once; keys stay
// meaningful after the items are replaced or removed.
std::vector<std::string> visible_keys(const HistoryListing& listing) {
    std::vector<std::string> keys;
    for (const auto i : listing.visible()) keys.push_back(listing.items()[i].key);
    return keys;
}

class Listing : public ::testing::Test {
protected:
    // The order a, b, p, E.png, c matters: the focus tests count steps along it, and the pin sits
    // in the middle so that moves have to cross kinds.
    void SetUp() override {
        listing_.replace_items({capture("a"), capture("b"), pin("p", library::PinItemState::on_screen),
                                library::external_image_to_item("/x/E.png", 1, std::nullopt, {1, 1}), capture("c")});
    }
    HistoryListing listing_;
};

TEST_F(Listing, FiltersAdmitTheirKindsAndExternalImagesOnlyUnderAll) {
    EXPECT_EQ(visible_keys(listing_).size(), 5U);
    listing_.set_filter(LibraryFilter::captures);
    EXPECT_EQ(visible_keys(listing_), (std::vector<std::string>{"shot:/h/a", "shot:/h/b", "shot:/h/c"}));
    listing_.set_filter(LibraryFilter::pins);
    EXPECT_EQ(visible_keys(listing_), (std::vector<std::string>{"pin:p"}));
    listing_.set_filter(LibraryFilter::recordings);
    EXPECT_TRUE(visible_keys(listing_).empty());
    listing_.move_focus(1); // nothing visible: nothing happens
    EXPECT_FALSE(listing_.focused_key());
}

TEST_F(Listing, TheSearchNarrowsWhatTheFilterAdmitsAndMovesFollowIt) {
    struct Case {
        LibraryFilter filter;
        const char* search;
        std::vector<std::string> keys;
    };
    // A blank search admits everything, and case is ignored. The text searched covers the pixel
    // size as well as the file name, as "1×1 e.PNG" shows. The last two cases combine a search
    // that matches the external image with filters that do not admit it, so nothing is left.
    const std::vector<Case> cases = {
        {LibraryFilter::all, "  ", {"shot:/h/a", "shot:/h/b", "pin:p", "file:/x/E.png", "shot:/h/c"}},
        {LibraryFilter::all, "B", {"shot:/h/b"}},
        {LibraryFilter::all, "1×1 e.PNG", {"file:/x/E.png"}},
        {LibraryFilter::captures, "e.png", {}},
        {LibraryFilter::pins, "e.png", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search);
        listing_.set_filter(c.filter);
        listing_.set_search(c.search);
        EXPECT_EQ(visible_keys(listing_), c.keys);
    }
    listing_.set_filter(LibraryFilter::all);
    listing_.set_search("b");
    listing_.select("shot:/h/a"); // not visible: a move starts at the first visible item
    listing_.move_focus(1);
    EXPECT_EQ(listing_.focused_key(), "shot:/h/b");
    // Written by delete_chosen; the starting value has no meaning.
    std::uint64_t generation = 0;
    EXPECT_EQ(listing_.delete_chosen(generation), DeleteOutcome::deleted);
    // The search left one item, and that one now waits for its deletion, so it no longer counts as
    // visible.
    EXPECT_TRUE(visible_keys(listing_).empty());
    EXPECT_EQ(library_filter_label(LibraryFilter::recordings).en, "Recordings");
}

TEST_F(Listing, FocusMovesSaturatingAndStartsAtTheFirst) {
    struct Case {
        std::optional<std::string> from;
        std::int64_t step;
        std::string to;
    };
    // Without a focus the first item is taken whatever the step. From b at index 1, a step of −4
    // would land at −3 and stops at a. The INT64_MIN and INT64_MAX cases require the clamping to
    // work without overflowing when the step is added to an index.
    const std::vector<Case> cases = {
        {std::nullopt, INT64_MAX, "shot:/h/a"}, {"shot:/h/b", 1, "pin:p"},           {"shot:/h/b", -4, "shot:/h/a"},
        {"shot:/h/b", INT64_MIN, "shot:/h/a"},  {"shot:/h/b", INT64_MAX, "shot:/h/c"}, {"shot:/h/c", 2, "shot:/h/c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        listing_.select(c.from);
        listing_.move_focus(c.step);
        EXPECT_EQ(listing_.focused_key(), c.to);
        // A move replaces the selection with the item it reaches; it does not extend it.
        EXPECT_EQ(listing_.selection(), (std::vector<std::string>{c.to}));
    }
}

TEST_F(Listing, DeleteFocusesTheNextThenThePreviousAndHidesTheItem) {
    std::uint64_t generation = 0;
    listing_.select("shot:/h/c");
    EXPECT_EQ(listing_.delete_chosen(generation), DeleteOutcome::deleted);
    EXPECT_EQ(listing_.focused_key(), "file:/x/E.png"); // the last one: the previous gets the focus
    // Narrows the list to captures, where c is already hidden by the pending delete. The
    // neighbours are now a and b, with no pin between them.
    listing_.set_filter(LibraryFilter::captures);
    EXPECT_EQ(visible_keys(listing_), (std::vector<std::string>{"shot:/h/a", "shot:/h/b"}));
    listing_.select("shot:/h/a");
    EXPECT_EQ(listing_.delete_chosen(generation), DeleteOutcome::deleted);
    EXPECT_EQ(listing_.focused_key(), "shot:/h/b");
    // No select is needed here: the delete before has moved the focus and the selection to b.
    EXPECT_EQ(listing_.delete_chosen(generation), DeleteOutcome::deleted);
    EXPECT_FALSE(listing_.focused_key()); // the only visible one: no focus left
}

TEST_F(Listing, OnScreenPinsStay) {
    std::uint64_t generation = 0;
    listing_.select("pin:p");
    EXPECT_EQ(listing_.delete_chosen(generation), DeleteOutcome::pin_on_screen);
    EXPECT_TRUE(listing_.deletions().pending().empty());
    // The pin is still selected from above, so the selection is the pin, a and c. The delete
    // leaves the pin out and takes the other two, and the outcome is still deleted.
    listing_.toggle("shot:/h/a");
    listing_.toggle("shot:/h/c");
    EXPECT_EQ(listing_.delete_chosen(generation), DeleteOutcome::deleted);
    EXPECT_EQ(listing_.deletions().pending().size(), 2U);
    EXPECT_EQ(visible_keys(listing_), (std::vector<std::string>{"shot:/h/b", "pin:p", "file:/x/E.png"}));

    // With several pins selected and all of them on the screen there is nothing to delete, and the
    // outcome differs from the one for a single pin.
    HistoryListing pins_only;
    pins_only.replace_items({pin("p", library::PinItemState::on_screen), pin("q", library::PinItemState::on_screen)});
    pins_only.select("pin:p");
    pins_only.toggle("pin:q");
    EXPECT_EQ(pins_only.delete_chosen(generation), DeleteOutcome::selected_pins_on_screen);
}

// Undo within the wait brings every item back; a second Delete within the wait carries both
// out with its own wait, and the first wait's end then does nothing.
TEST_F(Listing, UndoAndCommitFollowTheLatestGeneration) {
    std::uint64_t first = 0, second = 0;
    listing_.select("shot:/h/a");
    listing_.delete_chosen(first);
    listing_.select("shot:/h/c");
    listing_.delete_chosen(second);
    // Brings back a and c together, although they were deleted in two steps, and focuses c, the
    // item of the latest delete.
    listing_.undo_delete();
    EXPECT_EQ(listing_.focused_key(), "shot:/h/c");
    EXPECT_EQ(visible_keys(listing_).size(), 5U);

    listing_.select("shot:/h/a");
    listing_.delete_chosen(first);
    listing_.select("shot:/h/b");
    listing_.delete_chosen(second);
    // The second delete made this number stale, so the call returns nothing and leaves both items
    // waiting.
    EXPECT_TRUE(listing_.commit_deletions(first).empty());
    EXPECT_EQ(listing_.deletions().pending().size(), 2U);
    // The commit returns the items in the order they were deleted, so that the caller can carry
    // them out.
    const auto committed = listing_.commit_deletions(second);
    ASSERT_EQ(committed.size(), 2U);
    EXPECT_EQ(committed[0].key, "shot:/h/a");
    EXPECT_EQ(committed[1].key, "shot:/h/b");
    // Deleting had hidden the items but left them in the list; the commit takes them out, 5 − 2 =
    // 3.
    EXPECT_EQ(listing_.items().size(), 3U);
    EXPECT_TRUE(listing_.deletions().pending().empty());
}

}  // namespace
}  // namespace brivanta::main_window
