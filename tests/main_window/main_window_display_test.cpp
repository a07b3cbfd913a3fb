/*
 * Runs the main window and the QR generator window on a live X display, feeding them key events,
 * direct view calls and a drag from a second client. Before a test body runs, the fixture fills a
 * temporary data folder with three history shots; most tests then open a window, wait for its
 * listing and act on it. Results are read back between turns of the event loop, as view state, as
 * the texts of a fresh render, or from the disk. The fixture's view helpers go through one stored
 * window handle, so a window has to be open before they are used.
 */
#include "main_window/main_window.hpp"

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "../ui/display_fixture.hpp"
#include "../ui/element_tree.hpp"
#include "image/png/save.hpp"
#include "library/history_store.hpp"
#include "main_window/main_window_handover.hpp"
#include "main_window/main_window_view.hpp"
#include "main_window/qr_generator_window.hpp"
#include "recording/recording_library_model.hpp"
#include "recording/recording_staging.hpp"
#include "settings/ui_language.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::main_window {
namespace {

namespace fs = std::filesystem;

using ui::testing::collect_texts;

// Another program dragging onto a window, speaking XDND (version 5) from a window of its own on a
// connection of its own, on a thread of its own: the target asks for the data while it handles the
// drop, and that thread answers. `accepted` is what the target's status said about the drag.
struct XdndOutcome {
    bool accepted = false;
    // True once XdndFinished has arrived. It stays false for a refused drag, because that message
    // is awaited only after a drop was sent.
    bool finished = false;
};

// Plays the whole source side in one blocking call: enter, position, wait for the status, then
// either drop and wait for the finish, or leave. The two waits are limited to about five seconds
// apiece, so a silent target costs roughly ten seconds at worst; the caller's limit has to be
// longer than that. Without a connection both flags come back false.
XdndOutcome xdnd_drop(std::uint32_t target, int root_x, int root_y, const std::string& type, const std::string& data) {
    XdndOutcome outcome;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return outcome;
    // Asks the server to create the atom if it doesn't exist yet (second argument 0), so the
    // offered type always has a name to send. A missing reply becomes XCB_ATOM_NONE. XCB hands
    // over the reply's memory, hence the free.
    const auto atom = [c](const char* name) {
        auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        free(reply);
        return value;
    };
    const xcb_atom_t selection = atom("XdndSelection"), enter = atom("XdndEnter"), position = atom("XdndPosition"),
                     status = atom("XdndStatus"), drop = atom("XdndDrop"), finished = atom("XdndFinished"),
                     leave = atom("XdndLeave"), copy = atom("XdndActionCopy"), offered = atom(type.c_str());
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t source = xcb_generate_id(c);
    // This window is never mapped. It only gives the source an identity: it owns the selection,
    // its id goes into the drag messages, and the target's answers come back to it.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, source, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      screen->root_visual, 0, nullptr);
    // Ownership has to be in place before the drag is announced, since the server passes a request
    // for the drag data to whoever owns XdndSelection at that moment.
    xcb_set_selection_owner(c, source, selection, XCB_CURRENT_TIME);
    // Slot 0 carries the source window in every message of this side, and `rest` fills slots 1 to
    // 4. The flush matters because XCB buffers requests: without it the target might not see the
    // message while this thread waits for an answer.
    const auto send = [&](xcb_atom_t kind, std::array<std::uint32_t, 4> rest) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = target;
        message.type = kind;
        message.data.data32[0] = source;
        for (std::size_t i = 0; i < rest.size(); ++i) message.data.data32[i + 1] = rest[i];
        xcb_send_event(c, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(c);
    };
    // The target may ask for the data at any time (a drag over it, the drop).
    const auto answer_request = [&](xcb_generic_event_t* event) {
        // The mask drops the top bit, which the server sets on events that came through SendEvent,
        // so a sent event and a server-made one compare alike.
        if ((event->response_type & 0x7f) != XCB_SELECTION_REQUEST) return;
        const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request->time;
        notify.requestor = request->requestor;
        notify.selection = request->selection;
        notify.target = request->target;
        notify.property = XCB_ATOM_NONE;
        // A request for another type than the offered one is refused by leaving the property at
        // XCB_ATOM_NONE. For the offered type the bytes are written to the requestor's property
        // before the notify goes out, because the notify tells the target that it may read them.
        if (request->target == offered) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, request->property, offered, 8,
                                static_cast<std::uint32_t>(data.size()), data.data());
            notify.property = request->property;
        }
        xcb_send_event(c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
        xcb_flush(c);
    };
    // Events until `done` says so or five seconds pass.
    const auto await = [&](const std::function<bool(xcb_generic_event_t*)>& done) {
        // The 50 ms poll is a pause with early wake-up, and its result isn't needed: the queue is
        // drained either way. That also picks up events XCB had already read from the socket, for
        // which poll would report nothing, and it lets the deadline be checked again in a quiet
        // spell.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
            (void)poll(&fd, 1, 50);
            while (auto* event = xcb_poll_for_event(c)) {
                // Data requests are answered here, before `done` looks at the event, because the
                // target may need the data before it sends the status or the finish being waited
                // for. `done` must not keep the pointer, as the event is freed right after it
                // returns.
                answer_request(event);
                const bool over = done(event);
                free(event);
                if (over) return true;
            }
        }
        return false;
    };
    const auto client_message = [](xcb_generic_event_t* event, xcb_atom_t kind) -> const xcb_client_message_event_t* {
        // Yields null for another event or another message type, so callers can use the result
        // both as the test and as the message. The target's answers arrive through SendEvent and
        // carry the top bit, which is why it is masked here too.
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return nullptr;
        const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
        return message->type == kind ? message : nullptr;
    };
    // The top byte of slot 1 is the protocol version, so 5 becomes 0x05000000. Its lowest bit is
    // clear, which says that the types are listed in the message itself; one is offered and the
    // two remaining places are 0.
    send(enter, {5u << 24, offered, 0, 0});
    // The pointer position is packed as x in the high and y in the low 16 bits, in root
    // coordinates: x 300 and y 200 give 0x012C00C8. Both must be non-negative and fit their half,
    // or y would spill into x.
    send(position, {0, (static_cast<std::uint32_t>(root_x) << 16) | static_cast<std::uint32_t>(root_y), XCB_CURRENT_TIME, copy});
    (void)await([&](xcb_generic_event_t* event) {
        const auto* answer = client_message(event, status);
        // Bit 0 of slot 1 is the target's yes or no. A refusal ends the wait just as an acceptance
        // does; if no status comes in time, the flag stays false and the drag is withdrawn like a
        // refused one.
        if (answer) outcome.accepted = (answer->data.data32[1] & 1) != 0;
        return answer != nullptr;
    });
    if (!outcome.accepted) {
        send(leave, {0, 0, 0, 0});
    } else {
        send(drop, {0, XCB_CURRENT_TIME, 0, 0});
        outcome.finished =
            await([&](xcb_generic_event_t* event) { return client_message(event, finished) != nullptr; });
    }
    xcb_disconnect(c);
    return outcome;
}

// GoogleTest builds a new fixture for each test, so the folders and the seeded shots are not
// shared between tests. with_view() and texts() reach the window through handle_, which open()
// sets; a test that needs other services opens the window itself and must set handle_ too.
class MainWindowTest : public ui::testing::UiDisplayTest {
protected:
    void SetUp() override {
        UiDisplayTest::SetUp();
        // The expected texts are English, so the language is fixed before a window draws its first
        // text.
        settings::resolve_ui_language(settings::UiLanguage::english);
        const settings::SettingsPlaces places{data_.path(), data_.path() / "quick"};
        auto on = settings::load_settings(places);
        // The switch is saved under the same places that save_history_shot is given below, so the
        // setting is on disk before the first shot is stored.
        on.history = true;
        ASSERT_TRUE(settings::save_settings(places, on));
        // The widths differ so that a search by size can single out one shot: 40×30, 60×30 and
        // 80×30. Tests that count items start from these three.
        for (std::uint32_t side : {40u, 60u, 80u}) {
            image::BgraImage image{std::vector<std::uint8_t>(side * 30 * 4, 0), 0, side, 30};
            // One step is one pixel of four bytes in B, G, R, A order; the 40-wide image has 4800
            // bytes and so 1200 steps. Alpha is set to 255 because the buffer starts at zero,
            // which would be fully transparent.
            for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
                image.pixels[i] = 200;     // blue
                image.pixels[i + 1] = 40;  // green
                image.pixels[i + 2] = 10;  // red
                image.pixels[i + 3] = 255;
            }
            ASSERT_TRUE(library::save_history_shot(places, image));
        }
    }

    // Stores the handle before returning, so the view helpers work from here on. The reference
    // points to a window held by the app and must not be used after the window is closed.
    ui::Window& open(MainPage page) {
        auto handle = open_main_window(*app_, {data_.path(), runtime_.path(), runtime_.path() / "trash", {}}, page);
        EXPECT_TRUE(handle) << handle.error().message().en;
        handle_ = *handle;
        return *app_->window(*handle);
    }

    // Reads the view between turns of the event loop.
    template <class Fn>
    auto with_view(Fn&& fn) {
        // Both return types are plain auto, so a reference returned by `fn` is copied and the
        // value stays good after the turn ends. A pointer into the view would not be protected
        // this way; compare it inside `fn` instead, as the thumbnail check does.
        auto result = app_->update_root<MainWindowView>(handle_, [&](MainWindowView& view, ui::Window&) { return fn(view); });
        EXPECT_TRUE(result);
        return *result;
    }

    // Every text of the page as it would be drawn now.
    std::vector<std::string> texts() {
        // Rendering anew shows a state change without waiting for the next frame. It also counts
        // as one more render for the view, which the recording test uses to check that the player
        // isn't requested again. The list stays empty if the view isn't reached.
        std::vector<std::string> shown;
        (void)app_->update_root<MainWindowView>(handle_, [&](MainWindowView& v, ui::Window& w) { collect_texts(v.render(w), shown); });
        return shown;
    }

    // Sends a named key without typed text and runs the loop for a moment, so the effect can be
    // checked on return. Input that should enter characters is posted directly by the tests, with
    // the text as the event's second value.
    void key(ui::Window& window, std::string name, ui::Modifiers modifiers = {}) {
        window.post_input(ui::KeyDownEvent{std::move(name), "", modifiers, false}, 7);
        spin(50);
    }

    // Counts directory entries on disk, independently of what the view lists, so the two can be
    // compared while a deletion is pending. The iterator throws if the folder doesn't exist.
    std::size_t history_files() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(library::history_folder(data_.path())),
                                                      fs::directory_iterator()));
    }

    ::brivanta::testing::TempDataDir data_;
    ::brivanta::testing::TempDataDir runtime_;
    // Replaced when a test opens a second window, after which the helpers speak to the newer one.
    ui::WindowHandle handle_;
};

TEST_F(MainWindowTest, HistoryShowsTodayWithThumbnailsAndDeleteUndoes) {
    auto& window = open(MainPage::history);
    // The size is checked first because all_of is true for an empty list: without it the wait
    // could end before the listing had arrived.
    ASSERT_TRUE(wait_until([&] {
        return with_view([](MainWindowView& v) {
            return v.listing().items().size() == 3 &&
                   std::ranges::all_of(v.listing().items(), [&](const auto& item) { return v.thumbnail(item.key) != nullptr; });
        });
    }));
    const auto shown = texts();
    EXPECT_NE(std::ranges::find(shown, "Today"), shown.end());
    EXPECT_NE(std::ranges::find(shown, "Captures 3"), shown.end());

    key(window, "right"); // the first (newest) item takes the focus
    const auto newest = with_view([](MainWindowView& v) { return v.listing().items().front().key; });
    EXPECT_EQ(with_view([](MainWindowView& v) { return v.listing().focused_key(); }), newest);

    key(window, "delete");
    EXPECT_EQ(with_view([](MainWindowView& v) { return v.listing().visible().size(); }), 2U);
    EXPECT_EQ(history_files(), 3U); // nothing leaves the disk while Undo can bring it back
    key(window, "z", {.control = true});
    EXPECT_EQ(with_view([](MainWindowView& v) { return v.listing().visible().size(); }), 3U);
    // Undo brings back the focus along with the card, so the next key acts on the same item again.
    EXPECT_EQ(with_view([](MainWindowView& v) { return v.listing().focused_key(); }), newest);

    key(window, "space");
    EXPECT_EQ(with_view([](MainWindowView& v) { return v.quick_look(); }), newest);
    // The key of the previewed item is set at once, but its image may come later, so the first is
    // checked directly and the second is waited for.
    ASSERT_TRUE(wait_until([&] { return with_view([](MainWindowView& v) { return !v.quick_look_image().is_empty(); }); }));
    key(window, "escape");
    EXPECT_FALSE(with_view([](MainWindowView& v) { return v.quick_look(); }));

    // Once the wait runs out the file goes, and the next listing no longer has it.
    key(window, "delete");
    // The limit is given explicitly because the undo period has to pass before the file goes. The
    // disk is checked first and the listing second, since the listing can only drop the item after
    // a new look at the folder.
    ASSERT_TRUE(wait_until([&] { return history_files() == 2; }, 20'000));
    ASSERT_TRUE(wait_until([&] { return with_view([](MainWindowView& v) { return v.listing().items().size() == 2; }); }));
}

// A focused recording plays in the pane through the player the program hands over; one it cannot
// open says why there, and the pane lets it go when another item takes the focus.
TEST_F(MainWindowTest, ARecordingThatCannotBeOpenedSaysWhyInThePane) {
    const fs::path folder = recording::recordings_folder(data_.path());
    fs::create_directories(folder);
    // Copied in before the window opens and after the shots were saved, so the first listing holds
    // 3 + 1 = 4 items and the recording, being the newest, comes first.
    fs::copy_file(fs::path(LUMETRA_TESTS_DIR) / "fixtures/testsrc_2s.mp4", folder / "take.mp4");
    MainWindowServices services{data_.path(), runtime_.path(), runtime_.path() / "trash", {}};
    std::vector<fs::path> asked;
    // Stands in for the player: it notes the path and fails with a text in two languages, of which
    // the pane is expected to show the English one after its own prefix.
    services.open_video_player = [&asked](const fs::path& path, ui::Window&) -> core::Result<std::shared_ptr<HistoryVideoPlayer>> {
        asked.push_back(path);
        return core::Error::bad_input({"没有解码器", "no decoder for it"});
    };
    auto handle = open_main_window(*app_, services, MainPage::history);
    ASSERT_TRUE(handle);
    handle_ = *handle;
    auto& window = *app_->window(*handle);
    ASSERT_TRUE(wait_until([&] { return with_view([](MainWindowView& v) { return v.listing().items().size() == 4; }); }));
    key(window, "right");  // the newest item, the recording
    auto shown = texts();
    EXPECT_NE(std::ranges::find(shown, "Cannot open video preview: no decoder for it"), shown.end());
    (void)texts();  // another frame asks no second time
    // One entry proves both that the right file was requested and that the failure is remembered:
    // the two texts() calls alone render the view twice.
    EXPECT_EQ(asked, std::vector{folder / "take.mp4"});
    key(window, "right");
    // Moving on to an image empties the preview's key, and the error text has to go with it.
    EXPECT_FALSE(with_view([](MainWindowView& v) { return v.video_preview().key().has_value(); }));
    shown = texts();
    EXPECT_EQ(std::ranges::find(shown, "Cannot open video preview: no decoder for it"), shown.end());
}

// The Recordings filter offers the recordings folder; one that is not a plain folder is refused
// on the status line, never handed to the file manager.
TEST_F(MainWindowTest, TheRecordingsFilterOffersItsFolderAndSaysWhyItCannotOpen) {
    open(MainPage::history);
    const auto offered = [&] {
        return app_->update_root<MainWindowView>(handle_, [](MainWindowView& v, ui::Window& w) {
                       return ui::testing::find_element(v.render(w), "history-recording-folder") != nullptr;
                   }).value_or(false);
    };
    EXPECT_FALSE(offered());
    (void)app_->update_root<MainWindowView>(handle_, [](MainWindowView& v, ui::Window& w) { v.set_filter(LibraryFilter::recordings, w); });
    EXPECT_TRUE(offered());

    // The folder is removed first because a symlink can't be created over an existing path. The
    // link leads to a real directory, so a check that followed it would find nothing wrong; the
    // refusal has to come from looking at the link itself.
    const fs::path folder = recording::recordings_folder(data_.path());
    fs::remove_all(folder);
    fs::create_directories(runtime_.path() / "elsewhere");
    fs::create_directory_symlink(runtime_.path() / "elsewhere", folder);
    (void)app_->update_root<MainWindowView>(handle_, [](MainWindowView& v, ui::Window& w) { v.open_recordings_folder(w); });
    // Only the beginning is compared, in both languages, because the reason that follows is not
    // fixed by this test.
    EXPECT_TRUE(with_view([](MainWindowView& v) { return v.status().en; }).starts_with("Cannot open the folder: "));
    EXPECT_TRUE(with_view([](MainWindowView& v) { return v.status().zh; }).starts_with("无法打开录屏目录："));
}

// The search box narrows the cards as it is typed; Escape clears it, then gives the page back.
TEST_F(MainWindowTest, TheSearchFieldNarrowsTheListAndEscapeClearsIt) {
    auto& window = open(MainPage::history);
    ASSERT_TRUE(wait_until([&] { return with_view([](MainWindowView& v) { return v.listing().items().size() == 3; }); }));
    const auto visible = [&] { return with_view([](MainWindowView& v) { return v.listing().visible().size(); }); };
    const auto searching = [&] { return with_view([&](MainWindowView& v) { return v.search_field().focus_handle().is_focused(window); }); };
    key(window, "f", {.control = true});
    EXPECT_TRUE(searching());
    // A single event carries the whole query as its text. Of the three seeded sizes only 80×30
    // matches.
    window.post_input(ui::KeyDownEvent{"8", "80×30", {}, false}, 7);
    spin(50);
    EXPECT_EQ(visible(), 1U);
    const auto narrowed = texts();
    EXPECT_NE(std::ranges::find(narrowed, "Captures 3"), narrowed.end()); // the counts ignore the search
    key(window, "right"); // the field's caret, not the cards
    EXPECT_FALSE(with_view([](MainWindowView& v) { return v.listing().focused_key(); }));

    // Added to the text already in the field, which makes the query 80×30zz and leaves nothing to
    // show.
    window.post_input(ui::KeyDownEvent{"z", "zz", {}, false}, 7);
    spin(50);
    EXPECT_EQ(visible(), 0U);
    const auto none = texts();
    EXPECT_NE(std::ranges::find(none, "No matches. Try a title, a date (2026-10-19, Yesterday) or a size (1920x1080)."), none.end());

    key(window, "escape");
    EXPECT_EQ(visible(), 3U);
    EXPECT_TRUE(with_view([](MainWindowView& v) { return v.search_field().model().text().empty(); }));
    EXPECT_TRUE(searching());
    key(window, "escape");
    EXPECT_FALSE(searching());
    key(window, "end"); // the page has the keys again: the first from no focus, then the last
    key(window, "end");
    EXPECT_EQ(with_view([](MainWindowView& v) { return v.listing().focused_key(); }),
              with_view([](MainWindowView& v) { return v.listing().items().back().key; }));
}

// The detail pane beside the cards follows the focus and the selection, and its toggle hides it.
TEST_F(MainWindowTest, TheDetailPaneShowsTheFocusedItemOrTheSelection) {
    auto& window = open(MainPage::history);
    ASSERT_TRUE(wait_until([&] { return with_view([](MainWindowView& v) { return v.listing().items().size() == 3; }); }));
    const auto has = [](const std::vector<std::string>& shown, const std::string& text) {
        return std::ranges::find(shown, text) != shown.end();
    };
    EXPECT_TRUE(has(texts(), "Select captures to use tools on them"));
    key(window, "right");
    auto shown = texts();
    for (const char* label : {"Pin", "Copy image", "Edit", "View image", "Show in folder", "Delete", "Type", "Size", "File"})
        EXPECT_TRUE(has(shown, label)) << label;
    // Copied in listing order, so index 0 is the card that the right key has just focused.
    const auto keys = with_view([](MainWindowView& v) {
        std::vector<std::string> all;
        for (const auto& item : v.listing().items()) all.push_back(item.key);
        return all;
    });
    (void)app_->update_root<MainWindowView>(handle_, [&](MainWindowView& v, ui::Window& w) {
        // Two cards are clicked with Control, yet three count as selected below: the focused first
        // card joins the selection.
        v.click_card(keys[1], {.control = true}, w);
        v.click_card(keys[2], {.control = true}, w);
    });
    shown = texts();
    EXPECT_TRUE(has(shown, "3 selected"));
    EXPECT_TRUE(has(shown, "3 images · 0 recordings. Collage and PDF follow this order; actions are in the bar below."));
    // Three images: the selection bar offers collage, PDF and batch export.
    for (const char* label : {"Collage", "To PDF", "Batch export", "More tools"}) EXPECT_TRUE(has(shown, label)) << label;
    // With the pane hidden the bar says how many are selected instead.
    (void)app_->update_root<MainWindowView>(handle_, [&](MainWindowView& v, ui::Window& w) { v.toggle_detail(w); });
    shown = texts();
    EXPECT_FALSE(has(shown, "3 images · 0 recordings. Collage and PDF follow this order; actions are in the bar below."));
    EXPECT_TRUE(has(shown, "3 selected"));
    EXPECT_TRUE(has(shown, "Badges show pick order"));

    // The header's Tools menu, once its button has been laid out and painted.
    spin(100);
    (void)app_->update_root<MainWindowView>(handle_, [&](MainWindowView& v, ui::Window& w) { v.toggle_menu(HistoryMenuPlacement::header, w); });
    spin(100);
    shown = texts();
    EXPECT_TRUE(has(shown, "For 3 selected"));
    EXPECT_TRUE(has(shown, "Open video file…"));
    // Escape undoes one layer at a time: the open menu takes it here, and the selection behind it
    // is untouched.
    key(window, "escape"); // closes the menu, keeps the selection
    EXPECT_EQ(with_view([](MainWindowView& v) { return v.tools().open_menu(); }), HistoryMenuPlacement::none);
    EXPECT_EQ(with_view([](MainWindowView& v) { return v.listing().selection().size(); }), 3U);

    // Compare takes two: choosing it with three enters pick mode with the first two.
    (void)app_->update_root<MainWindowView>(handle_, [&](MainWindowView& v, ui::Window& w) { v.choose_tool(HistoryToolKind::compare, w); });
    shown = texts();
    EXPECT_TRUE(has(shown, "2/2 picked"));
    EXPECT_TRUE(has(shown, "Pick 2 images: 1 left, 2 right"));
    // Pick mode keeps its two picks apart from the selection, so leaving it brings back all three
    // selected items.
    key(window, "escape");
    EXPECT_EQ(with_view([](MainWindowView& v) { return v.listing().selection().size(); }), 3U);
}

// Image files from elsewhere lead the list, selected, for this session; other files are counted.
TEST_F(MainWindowTest, AddedImageFilesLeadTheListSelectedAndTheRestIsCounted) {
    auto& window = open(MainPage::history);
    ASSERT_TRUE(wait_until([&] { return with_view([](MainWindowView& v) { return v.listing().items().size() == 3; }); }));
    const auto folder = runtime_.path() / "outside";
    fs::create_directories(folder);
    image::BgraImage picture{std::vector<std::uint8_t>(20 * 10 * 4, 0x60), 0, 20, 10};
    ASSERT_TRUE(image::save_png_file(20, 10, picture.pixels, folder / "one.png"));
    ASSERT_TRUE(image::save_png_file(20, 10, picture.pixels, folder / "two.png"));
    std::ofstream(folder / "notes.txt") << "text";
    (void)app_->update_root<MainWindowView>(handle_, [&](MainWindowView& v, ui::Window& w) {
        // With this filter on, the added images would be hidden; adding them is expected to set
        // the filter back to all, which is checked below.
        v.set_filter(LibraryFilter::recordings, w);
        // The text file sits between the two images to show that skipping it neither ends the run
        // nor disturbs the order. The listing grows from 3 to 5.
        v.add_external_images({folder / "one.png", folder / "notes.txt", folder / "two.png"}, w);
    });
    ASSERT_TRUE(wait_until([&] { return with_view([](MainWindowView& v) { return v.listing().items().size() == 5; }); }));
    const auto first_keys = with_view([](MainWindowView& v) {
        return std::vector<std::string>{v.listing().items()[0].key, v.listing().items()[1].key};
    });
    EXPECT_EQ(first_keys, (std::vector<std::string>{"file:" + (folder / "one.png").string(), "file:" + (folder / "two.png").string()}));
    EXPECT_EQ(with_view([](MainWindowView& v) { return v.listing().selection(); }), first_keys);
    EXPECT_EQ(with_view([](MainWindowView& v) { return v.listing().filter(); }), LibraryFilter::all);
    EXPECT_EQ(with_view([](MainWindowView& v) { return v.status().en; }),
              "Added 2 external images (this session only); Skipped 1 non-image files");
    // Their cards say where they came from; the captures' cards carry no badge.
    const auto shown = texts();
    EXPECT_EQ(std::ranges::count(shown, std::string("External")), 2);
    // A new scan keeps them at the top.
    key(window, "f5");
    // The list already had five items before F5, so the size alone would let the wait end on the
    // old list; scanning() has to be false as well.
    ASSERT_TRUE(wait_until([&] { return with_view([](MainWindowView& v) { return !v.scanning() && v.listing().items().size() == 5; }); }));
    EXPECT_EQ(with_view([](MainWindowView& v) { return v.listing().items()[0].key; }), first_keys[0]);

    // No resident program here: a capture from the New menu says so and leaves the window shown.
    (void)app_->update_root<MainWindowView>(handle_, [&](MainWindowView& v, ui::Window& w) { v.start_capture(0, w); });
    EXPECT_EQ(with_view([](MainWindowView& v) { return v.status().en; }), "The Lumetra tray isn't running; start it to capture or pin");
    EXPECT_TRUE(window.is_visible());
}

// Starts on another page, so that an accepted drop has to switch to the history by itself and a
// refused one visibly changes nothing.
TEST_F(MainWindowTest, FilesDroppedFromAnotherProgramJoinTheHistoryPage) {
    auto& window = open(MainPage::pins);
    // The drag is aimed at screen coordinates, so the window must have presented a frame before
    // its bounds are read.
    ASSERT_TRUE(wait_until([&] { return window.present_serial() > 0; }));
    const auto folder = runtime_.path() / "dropped";
    fs::create_directories(folder);
    image::BgraImage picture{std::vector<std::uint8_t>(20 * 10 * 4, 0x60), 0, 20, 10};
    ASSERT_TRUE(image::save_png_file(20, 10, picture.pixels, folder / "two words.png"));
    ASSERT_TRUE(image::save_png_file(20, 10, picture.pixels, folder / "b.png"));
    std::ofstream(folder / "notes.txt") << "text";
    const auto bounds = window.physical_bounds();
    // Aims at the middle of the window in physical pixels, the unit of the root coordinates XDND
    // sends: a left edge of 100 and a width of 801 give 100 + 400 = 500.
    const int x = bounds.x + static_cast<int>(bounds.width) / 2;
    const int y = bounds.y + static_cast<int>(bounds.height) / 2;
    const auto native = static_cast<std::uint32_t>(window.native_window());
    const auto drag = [&](std::string type, std::string data) {
        std::atomic<bool> done = false;
        XdndOutcome outcome;
        // The source gets its own thread because this one has to keep the event loop turning in
        // wait_until, or the target could never answer. The outcome is read only after join, so it
        // needs no lock. A timeout is reported with EXPECT, so that join is still reached; 15
        // seconds is more than the source's own two waits together.
        std::thread source([&] {
            outcome = xdnd_drop(native, x, y, type, data);
            done = true;
        });
        EXPECT_TRUE(wait_until([&] { return done.load(); }, 15'000));
        source.join();
        return outcome;
    };

    // Plain text is no file: the drag is refused and the page stays.
    const auto text = drag("text/plain", "hello");
    EXPECT_FALSE(text.accepted);
    EXPECT_EQ(with_view([](MainWindowView& v) { return v.page(); }), MainPage::pins);

    // The source's order is kept; a name with a space arrives decoded.
    const std::string uris = "file://" + folder.string() + "/b.png\r\nfile://" + folder.string() +
                             "/two%20words.png\r\nfile://" + folder.string() + "/notes.txt\r\n";
    const auto files = drag("text/uri-list", uris);
    EXPECT_TRUE(files.accepted);
    EXPECT_TRUE(files.finished);
    // Page and item count are tested together, because the page may switch before the added files
    // are listed. On failure the status line is printed as a hint to the cause.
    ASSERT_TRUE(wait_until([&] {
        return with_view([](MainWindowView& v) { return v.page() == MainPage::history && v.listing().items().size() == 5; });
    })) << with_view([](MainWindowView& v) { return v.status().en; });
    EXPECT_EQ(with_view([](MainWindowView& v) {
                  return std::vector<std::string>{v.listing().items()[0].key, v.listing().items()[1].key};
              }),
              (std::vector<std::string>{"file:" + (folder / "b.png").string(), "file:" + (folder / "two words.png").string()}));
    EXPECT_EQ(with_view([](MainWindowView& v) { return v.status().en; }),
              "Added 2 external images (this session only); Skipped 1 non-image files");
}

TEST_F(MainWindowTest, TheQrGeneratorMakesTheCodeOnceTypingStopsAndEscapeCloses) {
    // This window is not a main window, so its handle stays local and with_view() and texts(),
    // which expect a MainWindowView, are not used.
    auto opened = open_qr_generator_window(*app_, {});
    ASSERT_TRUE(opened) << opened.error().message().en;
    const auto handle = *opened;
    const auto shown = [&](const std::string& wanted) { return shows_text(handle, wanted); };
    const auto press = [&](std::string name, std::string typed) {
        // The window is looked up anew for each press instead of being kept in a pointer, since
        // the app returns null for it once it has closed.
        app_->window(handle)->post_input(ui::KeyDownEvent{std::move(name), std::move(typed), {}, false}, 7);
        spin(20);
    };
    ASSERT_TRUE(wait_until([&] { return shown("Type text or a link to generate") && app_->window(handle)->is_active(); }));
    for (const char* letter : {"a", "b", "c"}) press(letter, letter);
    EXPECT_TRUE(wait_until([&] { return shown("3 / 4096"); }));
    // Version 1 (21 modules) with a quiet zone of 4 on each side, 4 pixels a module.
    const auto side = std::to_string((21 + 2 * 4) * 4);
    ASSERT_TRUE(wait_until([&] { return shown("Ready · " + side + " × " + side + " px"); }));

    for (int i = 0; i < 3; ++i) press("backspace", "");
    EXPECT_TRUE(wait_until([&] { return shown("Type text or a link to generate"); }));
    // With the field empty again, Enter reports the length rule instead of making a code.
    press("enter", "");
    EXPECT_TRUE(wait_until([&] { return shown("Enter at most 4096 UTF-8 bytes"); }));
    press("escape", "");
    EXPECT_TRUE(wait_until([&] { return app_->window(handle) == nullptr; }));
}

// Closing the window must drop a deletion that could still be undone, not carry it out early. The
// loop runs on for a moment after the close, so that work set off by closing can happen before the
// files are counted.
TEST_F(MainWindowTest, ClosingWithinTheWaitKeepsTheFile) {
    auto& window = open(MainPage::history);
    ASSERT_TRUE(wait_until([&] { return with_view([](MainWindowView& v) { return v.listing().items().size() == 3; }); }));
    key(window, "right");
    key(window, "delete");
    ASSERT_TRUE(app_->close_window(handle_));
    spin(200);
    EXPECT_EQ(history_files(), 3U);
}

// The unfinished-recordings panel exists only with the experimental media switch on. There, a
// take interrupted after its video was staged is listed with its ten files, its video verified to
// the end and saved as a new file, and its staging folder stays exactly as it was.
TEST_F(MainWindowTest, AnInterruptedTakeIsListedVerifiedAndSavedAsANewFile) {
    const auto entry_shown = [&] {
        return app_->update_root<MainWindowView>(handle_, [](MainWindowView& v, ui::Window& w) {
                       return ui::testing::find_element(v.render(w), "history-unfinished-recordings") != nullptr;
                   }).value_or(false);
    };
    // The first window opens without the experimental switch and shows that the entry is absent;
    // it is closed before a second one opens with the switch on.
    open(MainPage::history);
    EXPECT_FALSE(entry_shown());
    ASSERT_TRUE(app_->close_window(handle_));

    const fs::path folder = recording::recordings_folder(data_.path());
    fs::create_directories(folder);
    auto staging = recording::RecordingStaging::prepare(folder / "take.mp4");
    ASSERT_TRUE(staging);
    // The order matters: the video has to lie in the staging folder before it is registered,
    // because the panel later compares it with the manifest.
    fs::copy_file(fs::path(LUMETRA_TESTS_DIR) / "fixtures/testsrc_2s.mp4", staging->video_path());
    ASSERT_TRUE(staging->register_video());
    ASSERT_TRUE(staging->keep_for_recovery());
    const fs::path session = staging->directory();
    // Names and sizes are sorted because a directory iterator has no fixed order. Comparing two
    // such lists shows whether a file was added, removed, renamed or resized.
    const auto listing = [](const fs::path& dir) {
        std::vector<std::pair<std::string, std::uintmax_t>> files;
        for (const auto& f : fs::directory_iterator(dir)) files.emplace_back(f.path().filename().string(), f.file_size());
        std::ranges::sort(files);
        return files;
    };
    const auto before = listing(session);

    const fs::path saved_dir = runtime_.path() / "saved";
    fs::create_directories(saved_dir);
    MainWindowServices services{data_.path(), runtime_.path(), runtime_.path() / "trash", {}};
    services.experimental_media = true;
    std::vector<fs::path> suggested;
    // Answers like a real dialog, after this call has returned, by posting to the UI. `done` is
    // copied into the posted closure because the parameter is gone by then. The chosen name has no
    // extension, and the file is expected at kept.mp4.
    services.ask_save_path = [&](const fs::path& offered, std::function<void(platform::FileDialogAnswer)> done) {
        suggested.push_back(offered);
        ui::post_to_ui([done, chosen = saved_dir / "kept"] { done(std::optional(chosen)); });
    };
    auto handle = open_main_window(*app_, services, MainPage::history);
    ASSERT_TRUE(handle);
    handle_ = *handle;
    auto& window = *app_->window(*handle);
    EXPECT_TRUE(entry_shown());
    (void)app_->update_root<MainWindowView>(handle_, [](MainWindowView& v, ui::Window& w) { v.open_recovery_panel(w); });
    ASSERT_TRUE(wait_until([&] { return with_view([](MainWindowView& v) { return v.recovery().report().has_value(); }); }));
    auto shown = texts();
    EXPECT_NE(std::ranges::find(shown, session.string()), shown.end());
    EXPECT_NE(std::ranges::find_if(shown, [](const std::string& t) { return t.starts_with("video.mp4 · Present (unverified) · ") &&
                                                                       t.ends_with(" · Identity matches the manifest"); }),
              shown.end());
    EXPECT_NE(std::ranges::find(shown, "result.gif · Missing"), shown.end());
    EXPECT_NE(std::ranges::find(shown, "encoder-attempt-5.mp4 · Missing"), shown.end());

    (void)app_->update_root<MainWindowView>(handle_, [&](MainWindowView& v, ui::Window& w) {
        // Of the ten listed files only one gets a verify button, so index 0 exists and index 1
        // doesn't. The last check runs in the same turn as the start of the job, before the loop
        // can finish it, so the missing button shows the running state.
        EXPECT_NE(ui::testing::find_element(v.render(w), "history-recovery-verify-0"), nullptr);
        EXPECT_EQ(ui::testing::find_element(v.render(w), "history-recovery-verify-1"), nullptr);
        v.verify_recovered_file(session, recording::RecoveryFileKind::video, w);
        EXPECT_EQ(ui::testing::find_element(v.render(w), "history-recovery-verify-0"), nullptr); // no buttons while it runs
    });
    ASSERT_TRUE(wait_until([&] { return with_view([](MainWindowView& v) { return v.recovery().last_outcome().has_value(); }); }));
    shown = texts();
    EXPECT_NE(std::ranges::find_if(shown, [](const std::string& t) { return t.starts_with("This check decoded all ") &&
                                                                       t.find(" video frames. Saving will verify again.") != std::string::npos; }),
              shown.end());

    (void)app_->update_root<MainWindowView>(handle_, [&](MainWindowView& v, ui::Window& w) {
        v.save_recovered_file(session, recording::RecoveryFileKind::video, w);
    });
    // This wait relies on the job being set by the time save_recovered_file returns; otherwise the
    // condition would hold before the dialog had been answered.
    ASSERT_TRUE(wait_until([&] { return with_view([](MainWindowView& v) { return !v.recovery().job(); }); }));
    EXPECT_EQ(suggested, std::vector{folder / "recovered-video.mp4"});
    const fs::path target = saved_dir / "kept.mp4";
    EXPECT_EQ(with_view([](MainWindowView& v) { return v.status().en; }), "Verified MP4 saved: " + target.string());
    EXPECT_EQ(with_view([](MainWindowView& v) { return v.recovery().status()->en; }), "Verified MP4 saved: " + target.string());
    // The saved file must equal the staged one byte for byte, so saving copies the video and
    // doesn't encode it again.
    EXPECT_EQ(::brivanta::testing::read_file(target), ::brivanta::testing::read_file(session / "video.mp4"));
    EXPECT_EQ(listing(session), before);
    // One entry in the target folder means that no temporary file was left beside the saved video.
    EXPECT_EQ(listing(saved_dir).size(), 1U);

    key(window, "escape");
    EXPECT_FALSE(with_view([](MainWindowView& v) { return v.recovery().is_open(); }));
    EXPECT_NE(ui::testing::find_element(*app_->update_root<MainWindowView>(handle_, [](MainWindowView& v, ui::Window& w) { return v.render(w); }),
                                        "history-list"),
              nullptr);
}

TEST_F(MainWindowTest, ASecondStartSwitchesTheRunningWindow) {
    auto& window = open(MainPage::history);
    // A window becomes findable only some time after it opens, so this waits before comparing the
    // id found with the window's own.
    ASSERT_TRUE(wait_until([&] { return find_running_main_window().has_value(); }));
    EXPECT_EQ(*find_running_main_window(), window.native_window());
    // The call returns before the page has changed, hence the wait after it. A second request
    // follows to show that the window goes on listening after the first.
    ASSERT_TRUE(request_main_page(window.native_window(), MainPage::pins));
    ASSERT_TRUE(wait_until([&] { return with_view([](MainWindowView& v) { return v.page() == MainPage::pins; }); }));
    ASSERT_TRUE(request_main_page(window.native_window(), MainPage::help));
    ASSERT_TRUE(wait_until([&] { return with_view([](MainWindowView& v) { return v.page() == MainPage::help; }); }));
}

}  // namespace
}  // namespace brivanta::main_window
