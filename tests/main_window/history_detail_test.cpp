/*
 * Checks what the detail pane derives from a HistoryListing: a hint when nothing is focused, one
 * item with its rows and actions, or a summary of several. The fixture loads one item of each
 * relevant kind, and a test then moves the selection or focus and asks for the content again, so
 * the listing is the one shared state. The image and recording counts read the same listing. The
 * last test covers the width rule that decides whether the pane has room, which needs no listing.
 */
#include <gtest/gtest.h>

#include "main_window/state/history_detail.hpp"
#include "main_window/state/history_pick.hpp"

namespace brivanta::main_window {
namespace {

using std::chrono::system_clock;

// The path gives the item its key, "shot:/h/" plus the name, which the tests select by. The pixel
// size is filled in afterwards because the Size row is checked against it.
library::LibraryItem capture(const std::string& name) {
    auto item = library::history_shot_to_item({"/h/" + name, 1, system_clock::time_point{}, {}, std::nullopt});
    item.pixel_size = library::PixelSize{640, 360};
    return item;
}

// The key is built by hand and has to keep the "pin:" prefix, since the tests look pins up by it.
// Whether image is set decides if the pin counts as an image further down.
library::LibraryItem pin(const std::string& id, library::PinItemState state, std::optional<std::string> image, bool text) {
    library::LibraryItem item;
    item.key = "pin:" + id;
    item.kind = library::PinItem{id, "Work", std::move(image), text, state, std::nullopt};
    return item;
}

// Goes through make_recording_entries, so the key and title come from the real conversion. It
// appends to the vector it is given, and one take yields the one entry that front() returns.
library::LibraryItem recording(const std::string& name, std::optional<std::chrono::nanoseconds> duration) {
    recording::RecordingItem take;
    take.path = "/v/" + name;
    take.file_name = name;
    take.duration = duration;
    take.size_bytes = 4096;
    std::vector<library::LibraryItem> items;
    library::make_recording_entries(std::span(&take, 1), items);
    return items.front();
}

std::vector<std::string> labels(const DetailItem& detail) {
    std::vector<std::string> out;
    for (const auto& property : detail.properties) out.push_back(property.label.en);
    return out;
}

// A label that is not there gives an empty string, so a missing row shows up as a failed
// comparison and the end iterator is never dereferenced.
std::string value_of(const DetailItem& detail, const std::string& label) {
    const auto found = std::ranges::find(detail.properties, label, [](const DetailProperty& p) { return p.label.en; });
    return found == detail.properties.end() ? "" : found->value.en;
}

class Detail : public ::testing::Test {
protected:
    void SetUp() override {
        listing_.replace_items({capture("a.png"), recording("r.mp4", std::chrono::seconds(75)),
                                recording("silent.mp4", std::nullopt),
                                pin("shown", library::PinItemState::on_screen, "asset.png", false),
                                pin("text", library::PinItemState::closed, std::nullopt, true),
                                library::external_image_to_item("/x/E.png", 10, std::nullopt, {3, 2})});
    }
    // Selecting a single key also focuses it, which is what makes the content a DetailItem. If it
    // is something else, the expectation reports the key first and std::get then throws, which
    // ends the test.
    DetailItem focused(const std::string& key) {
        listing_.select(key);
        auto content = history_detail_content(listing_);
        EXPECT_TRUE(std::holds_alternative<DetailItem>(content)) << key;
        return std::get<DetailItem>(content);
    }
    HistoryListing listing_;
};

TEST_F(Detail, NothingFocusedShowsTheHint) {
    EXPECT_TRUE(std::holds_alternative<DetailHint>(history_detail_content(listing_)));
}

TEST_F(Detail, EachKindOffersItsActionsPropertiesAndDeleteLabel) {
    using A = DetailAction;
    struct Case {
        std::string key;
        std::vector<A> actions;
        std::vector<std::string> properties;
        std::optional<std::string> delete_label;
        bool note;
    };
    // The actions are compared in order as well as by content. A closed text pin can be restored
    // but has no image to copy, edit or view, while a gallery image from elsewhere gets the same
    // actions as a capture and a delete label that says the file is kept.
    const std::vector<Case> cases = {
        {"shot:/h/a.png", {A::pin, A::copy_image, A::edit, A::view_image, A::reveal}, {"Type", "Time", "Size", "File size", "File"}, "Delete", false},
        {"rec:/v/r.mp4", {A::play_here, A::open_in_system_app, A::copy_file, A::reveal}, {"Type", "Time", "Length", "File size", "File"},
         "Delete (to Recycle Bin)", false},
        // No duration, no Length row.
        {"rec:/v/silent.mp4", {A::play_here, A::open_in_system_app, A::copy_file, A::reveal}, {"Type", "Time", "File size", "File"},
         "Delete (to Recycle Bin)", false},
        // On the screen: a note in place of Restore and no way to delete it from here.
        {"pin:shown", {}, {"Type", "State", "Group"}, std::nullopt, true},
        {"pin:text", {A::restore}, {"Type", "State", "Group"}, "Delete", false},
        {"file:/x/E.png", {A::pin, A::copy_image, A::edit, A::view_image, A::reveal}, {"Type", "Size", "File size", "File"},
         "Remove from gallery (keeps file)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const auto detail = focused(c.key);
        EXPECT_EQ(detail.actions, c.actions);
        auto properties = labels(detail);
        // The time row depends on the local zone of the machine: it is present wherever the
        // epoch converts, which it does here.
        std::erase(properties, std::string("Time"));
        // Time is taken out of both lists, so the comparison covers the presence and order of the
        // other rows.
        auto expected = c.properties;
        std::erase(expected, std::string("Time"));
        EXPECT_EQ(properties, expected);
        // Reduces the optional bilingual label to an optional English string. An empty optional on
        // both sides means that no delete is offered.
        EXPECT_EQ(detail.delete_label ? std::optional(detail.delete_label->en) : std::nullopt, c.delete_label);
        EXPECT_EQ(detail.on_screen_note, c.note);
    }
    // The row shows the file name alone, not the whole path "/v/r.mp4".
    EXPECT_EQ(value_of(focused("rec:/v/r.mp4"), "File"), "r.mp4");
    EXPECT_EQ(value_of(focused("shot:/h/a.png"), "Size"), "640 × 360");
    EXPECT_EQ(value_of(focused("pin:text"), "State"), "Closed, restorable");
    EXPECT_EQ(value_of(focused("pin:text"), "Group"), "Work");
}

TEST_F(Detail, ASummaryCountsOnlyKeysThatResolveAndListsEightRows) {
    listing_.select("shot:/h/a.png");
    // The listing accepts a key that belongs to no item, so a selection can outlive what it points
    // to. The summary has to look each key up and leave such keys out.
    listing_.toggle("gone");
    auto content = history_detail_content(listing_);
    // Two keys selected, one gone: a summary of one item.
    ASSERT_TRUE(std::holds_alternative<DetailSummary>(content));
    EXPECT_EQ(std::get<DetailSummary>(content).count, 1U);
    EXPECT_EQ(std::get<DetailSummary>(content).rows.size(), 1U);

    std::vector<library::LibraryItem> many;
    // 9 captures, 1 recording and 1 text pin make 11 items. The summary lists 8 of them and
    // reports the remaining 11 − 8 = 3 as more.
    for (int i = 0; i < 9; ++i) many.push_back(capture(std::to_string(i) + ".png"));
    many.push_back(recording("r.mp4", std::nullopt));
    many.push_back(pin("text", library::PinItemState::closed, std::nullopt, true));
    listing_.replace_items(many);
    // Drops the focus too. A toggle lets a focused item join the selection first, which would
    // disturb the order checked below.
    listing_.select(std::nullopt);
    for (const auto& item : many) listing_.toggle(item.key);
    content = history_detail_content(listing_);
    // Refers into content, so content must not be assigned again while summary is in use.
    const auto& summary = std::get<DetailSummary>(content);
    EXPECT_EQ(summary.count, 11U);
    EXPECT_EQ(summary.rows.size(), 8U);
    EXPECT_EQ(summary.more, 3U);
    EXPECT_EQ(summary.rows.front()->key, "shot:/h/0.png"); // selection order
    // The text pin counts as neither an image nor a recording.
    EXPECT_EQ(summary.images, 9U);
    EXPECT_EQ(summary.recordings, 1U);
}

TEST_F(Detail, CountsFallBackToTheFocusedItemAndImagePinsCount) {
    listing_.select(std::nullopt);
    // PickCounts holds the images first and the recordings second.
    EXPECT_EQ(count_selected_images_and_recordings(listing_), (PickCounts{0, 0}));
    listing_.set_selection({}, "pin:shown"); // nothing selected, the image pin focused
    EXPECT_EQ(count_selected_images_and_recordings(listing_), (PickCounts{1, 0}));
    listing_.select("pin:text"); // a text pin selected counts as neither
    EXPECT_EQ(count_selected_images_and_recordings(listing_), (PickCounts{0, 0}));
}

TEST(DetailRoom, ThePaneNeedsFiveHundredSixtyPixelsBesideIt) {
    // Content width = window − navigation − 76, never below 160; the pane's 300 px leave the room.
    EXPECT_FLOAT_EQ(history_content_width(1120, 148), 896);
    // 300 − 148 − 76 would leave 76, so the lower bound of 160 applies.
    EXPECT_FLOAT_EQ(history_content_width(300, 148), 160);
    // 860 − 300 leaves exactly 560, which still fits; 859.5 leaves 559.5, which does not.
    EXPECT_TRUE(history_detail_fits(860));
    EXPECT_FALSE(history_detail_fits(859.5f));
}

}  // namespace
}  // namespace brivanta::main_window
