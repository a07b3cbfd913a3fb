// The control protocol across processes: this test process finds a live pin of another process by
// its record, locks, unlocks, locates, hides, shows and closes it, and sees a killed pin's state
// go stale and its lease come free.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "core/environment.hpp"
#include "core/time.hpp"
#include "image/png/save.hpp"
#include "pin/closed_pins/closed_pin_store.hpp"
#include "pin/workspace/asset_names.hpp"
#include "pin/workspace/group_edits.hpp"
#include "pin/workspace/pin_control_requests.hpp"
#include "pin/workspace/pin_lease.hpp"
#include "pin/workspace/workspace_store.hpp"
#include "pin_window/pin_title_strip.hpp"
#include "platform/process.hpp"
#include "platform/runtime_dir.hpp"
#include "platform/window_attributes.hpp"
#include "platform/window_system.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::pin_window {
namespace {

using namespace std::chrono_literals;

// Runs each case against separate lumetra-studio processes that share a temporary data folder and
// runtime folder with the test, but no memory. A case starts a process, polls with live_record
// until a pin's window answers, then acts on that pin from outside through control requests or
// window properties. Outcomes are read back by up to three routes: the reply, the live state of
// the window, and the record loaded again from disk. The processes run at their own pace, so most
// effects are polled with eventually, and a case ends its processes through close_and_wait or
// SIGKILL.
class PinControlTest : public ::testing::Test {
protected:
    // A fatal failure in here makes GoogleTest skip the test body, so the tests can rely on the
    // picture, the data folder and both places being ready.
    void SetUp() override {
        // 64 × 48 pixels of four bytes make 12288 bytes, all set to 0x80.
        image::BgraImage image{std::vector<std::uint8_t>(64 * 48 * 4, 0x80), 0, 64, 48};
        png_ = folder_.path() / "a.png";
        ASSERT_TRUE(image::save_png_file(image.width, image.height, image.pixels, png_));
        places_.data_dir = folder_.path() / "data";
        std::filesystem::create_directories(places_.data_dir);
        auto inputs = platform::runtime_dir_inputs(core::Environment::from_process());
        // Must be the folder start_studio hands to the child as XDG_RUNTIME_DIR. With any other,
        // the two processes would resolve different runtime folders and the test would not meet
        // the pin's control files.
        inputs.xdg_runtime_dir = folder_.path().string();
        auto runtime = platform::resolve_runtime_dir(inputs);
        ASSERT_TRUE(runtime);
        places_.runtime_dir = *runtime;
    }

    // lumetra-studio with `arguments`; with `errors`, its standard error goes into that file.
    platform::Process start_studio(std::vector<std::string> arguments, const std::filesystem::path& errors = {}) {
        // Both values mirror places_, so that the child works on the workspace this test reads.
        std::vector<std::string> environment{"BRIVANTA_DATA_DIR=" + places_.data_dir.string(),
                                             "XDG_RUNTIME_DIR=" + folder_.path().string()};
        // The first parent_path drops the test's file name and the second its folder, so a test at
        // build/tests/some_test starts build/lumetra-studio.
        const auto program = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "lumetra-studio";
        if (!errors.empty()) {
            environment.push_back("ERRORS=" + errors.string());
            // The shell takes the program as $0 and the remaining arguments as "$@". exec replaces
            // the shell, so the returned handle, its signals and its exit status belong to the
            // studio itself. Passing the file name through a variable spares it any quoting.
            arguments.insert(arguments.begin(), {"-c", R"(exec "$0" "$@" 2>"$ERRORS")", program.string()});
        }
        auto process = platform::Process::spawn(
            {errors.empty() ? program : std::filesystem::path("/bin/sh"), std::move(arguments), environment});
        EXPECT_TRUE(process);
        return std::move(*process);
    }

    // A file that does not exist yet reads as empty text, which lets a test poll an error file
    // before the child has created it.
    static std::string read_text(const std::filesystem::path& file) {
        std::ifstream in(file);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    platform::Process start_pin() { return start_studio({"--pin-file", png_.string(), "--at", "50,60"}); }

    // Loads from disk on every call, since the records are changed by other processes. A load that
    // fails becomes nullopt, which the polling callers treat as "not yet".
    std::optional<pin::PinWorkspace> workspace() const {
        auto loaded = pin::open_and_load_pin_workspace(pin::pin_workspace_root(places_.data_dir));
        if (!loaded) return std::nullopt;
        return std::move(*loaded);
    }
    // Returns a copy because the found record lives inside the workspace loaded here, which ends
    // with this call. A missing record and a workspace that does not load both give nullopt.
    std::optional<pin::PinRecord> record(const std::string& id) const {
        const auto loaded = workspace();
        if (!loaded) return std::nullopt;
        const auto* found = pin::find_pin_record(*loaded, id);
        if (!found) return std::nullopt;
        return *found;
    }

    // A record of a live, idle pin that is not in `known`, once its window answers with a fresh heartbeat.
    std::string live_record(const std::vector<std::string>& known = {}) {
        const auto until = std::chrono::steady_clock::now() + 15s;
        while (std::chrono::steady_clock::now() < until) {
            if (auto loaded = workspace()) {
                for (const auto& pin : loaded->pins) {
                    // Skipping the ids in `known` is how a test with two pins picks out the second
                    // one.
                    if (!pin.image_file || pin.closed() || std::ranges::find(known, pin.id) != known.end()) continue;
                    // A busy pin is passed over and looked at again in the next round, so the
                    // caller can send a request as soon as it has the id.
                    if (auto live = pin::read_live_pin(places_, pin.id); live && !live->flags.busy) return pin.id;
                }
            }
            std::this_thread::sleep_for(50ms);
        }
        // After 15 s without a match the id is empty; callers assert on that before using it.
        return {};
    }

    // A window that is missing from the list counts as not mapped, just like one listed as
    // invisible. A failed listing gives false too.
    bool mapped(platform::NativeWindow window) const {
        auto windows = platform::window_system().top_level_windows();
        if (!windows) return false;
        for (const auto& w : *windows) {
            if (w.id == window) return w.visible;
        }
        return false;
    }

    // The temporary stream is closed at the end of the statement, so the whole text is in the file
    // when this returns.
    void write_settings(const std::string& json) const { std::ofstream(places_.data_dir / "settings.json") << json; }

    // Closes the pin the way the tray closes it and waits for its process to end.
    void close_and_wait(const std::string& id, platform::Process& studio) {
        // A failed ASSERT leaves only this helper; the calling test carries on with its next
        // statement.
        ASSERT_TRUE(pin::close_live_pin(places_, id));
        const auto ended = studio.wait(15'000);
        // The wait has three outcomes: an error, no exit within 15 s (an empty optional), and an
        // exit code. Both layers are checked before the code is read.
        ASSERT_TRUE(ended && *ended);
        EXPECT_EQ(**ended, 0);
    }

    template <class Check> bool eventually(Check check, std::chrono::milliseconds limit = 5s) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            if (check()) return true;
            std::this_thread::sleep_for(25ms);
        }
        // One last check after the deadline, so a condition that came true during the final sleep
        // still counts.
        return check();
    }

    testing::TempDataDir folder_;
    std::filesystem::path png_;
    pin::PinControlPlaces places_;
};

TEST_F(PinControlTest, LocksLocatesHidesAndClosesALivePin) {
    auto studio = start_pin();
    const auto id = live_record();
    ASSERT_FALSE(id.empty());

    using pin::PinControlAction;
    using pin::PinControlResult;
    const auto locked = pin::send_pin_control_request(places_, id, PinControlAction::lock);
    ASSERT_TRUE(locked) << locked.error().message().en;
    EXPECT_EQ(*locked, PinControlResult::done);
    EXPECT_TRUE(eventually([&] {
        auto live = pin::read_live_pin(places_, id);
        return live && live->flags.locked;
    }));
    // Loaded once, without polling: when the live flag shows the lock, the stored record must show
    // it as well.
    auto workspace = pin::open_and_load_pin_workspace(pin::pin_workspace_root(places_.data_dir));
    ASSERT_TRUE(workspace);
    // The data folder started empty and one pin was opened, so the front record is that pin.
    EXPECT_TRUE(workspace->pins.front().state.locked);
    for (const auto action : {PinControlAction::unlock, PinControlAction::locate}) {
        const auto sent = pin::send_pin_control_request(places_, id, action);
        ASSERT_TRUE(sent) << sent.error().message().en;
        EXPECT_EQ(*sent, PinControlResult::done);
    }

    const auto window = pin::read_live_pin(places_, id)->window;
    // Takes the place of the fixture's method of the same name, with the window fixed to the one
    // read before hiding. Showing the pin again must bring back that very window.
    auto mapped = [&] {
        auto windows = platform::window_system().top_level_windows();
        if (!windows) return false;
        for (const auto& w : *windows) {
            if (w.id == window) return w.visible;
        }
        return false;
    };
    ASSERT_TRUE(pin::set_live_pin_hidden(places_, id, true));
    // The call's success is asserted separately from its effect on screen, which may follow a
    // little later.
    EXPECT_TRUE(eventually([&] { return !mapped(); }));
    ASSERT_TRUE(pin::set_live_pin_hidden(places_, id, false));
    EXPECT_TRUE(eventually([&] { return mapped(); }));

    close_and_wait(id, studio);
    // Loaded again after the process has ended, so this is the last state it stored.
    workspace = pin::open_and_load_pin_workspace(pin::pin_workspace_root(places_.data_dir));
    ASSERT_TRUE(workspace);
    EXPECT_TRUE(workspace->pins.front().closed());
}

TEST_F(PinControlTest, AProcessThatEndsKeepsItsPinsActiveForTheNextStart) {
    // The second pass begins with the first pass's record still active in the workspace.
    // live_record tells the new pin from it by its live window.
    for (const bool keep_closed : {true, false}) {
        SCOPED_TRACE(keep_closed ? "closed pins kept" : "closed pins deleted");
        write_settings(keep_closed ? R"({"restore_closed_pins": true})" : R"({"restore_closed_pins": false})");
        auto studio = start_pin();
        const auto id = live_record();
        ASSERT_FALSE(id.empty());
        // What the resident program does to the pins of a process it ends.
        const auto window = pin::read_live_pin(places_, id)->window;
        auto& system = platform::window_system();
        // The property has to be in place before the close message is posted; otherwise the pin
        // could handle the message as an ordinary close and mark or delete its record.
        ASSERT_TRUE(system.set_window_property(window, "Brivanta.Pin.ExitPreserve", 1));
        ASSERT_TRUE(system.post_window_message(window, platform::kWmClose, 0, 0));
        const auto ended = studio.wait(15'000);
        ASSERT_TRUE(ended && *ended);
        EXPECT_EQ(**ended, 0);
        // Read after the exit, so nothing the process does while ending can still change the
        // record. Neither setting may close it or remove its image.
        const auto kept = record(id);
        ASSERT_TRUE(kept) << "the record was deleted";
        EXPECT_FALSE(kept->closed());
        EXPECT_TRUE(kept->image_file);
    }
}

TEST_F(PinControlTest, ChangedSettingsAreFollowedWhileThePinRuns) {
    write_settings(R"({"restore_closed_pins": true})");
    auto studio = start_pin();
    const auto id = live_record();
    ASSERT_FALSE(id.empty());
    std::this_thread::sleep_for(1s);
    // With a look every 2 s, at least one falls into the 3 s sleep that follows, before the pin is
    // closed.
    write_settings(R"({"restore_closed_pins": false})");
    // The settings file is looked at every 2 s.
    std::this_thread::sleep_for(3s);
    close_and_wait(id, studio);
    // Under the value the pin started with, the closed record would have stayed, so its absence
    // shows that the new value was taken up.
    EXPECT_FALSE(record(id)) << "closed pins are no longer kept";
}

TEST_F(PinControlTest, LocatingAHiddenPinLeavesItHidden) {
    auto studio = start_pin();
    const auto id = live_record();
    ASSERT_FALSE(id.empty());
    const auto window = pin::read_live_pin(places_, id)->window;
    ASSERT_TRUE(pin::set_live_pin_hidden(places_, id, true));
    ASSERT_TRUE(eventually([&] { return !mapped(window); }));
    const auto located = pin::send_pin_control_request(places_, id, pin::PinControlAction::locate);
    ASSERT_TRUE(located) << located.error().message().en;
    EXPECT_EQ(*located, pin::PinControlResult::done);
    // Polling cannot prove that something does not happen: the first look would already pass. The
    // pause gives a wrongly shown window time to appear.
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(mapped(window));
    EXPECT_TRUE(record(id)->hidden);
    close_and_wait(id, studio);
}

TEST_F(PinControlTest, ClickThroughShowsDimmedAndComesBackAfterAReopen) {
    auto studio = start_pin();
    const auto id = live_record();
    ASSERT_FALSE(id.empty());
    auto window = pin::read_live_pin(places_, id)->window;
    const auto through = pin::send_pin_control_request(places_, id, pin::PinControlAction::click_through_on);
    ASSERT_TRUE(through) << through.error().message().en;
    EXPECT_EQ(*through, pin::PinControlResult::done);
    // Read straight after the reply without polling, so the pin must answer only once the window
    // has changed; the same goes for the alpha and the record below.
    EXPECT_TRUE(platform::window_is_click_through(window).value_or(false));
    // 60 % of 255 is 153.
    EXPECT_EQ(pin_window_alpha(window), 153) << "a click-through pin shows at most 60 %";
    EXPECT_TRUE(record(id)->click_through);
    close_and_wait(id, studio);

    // Reopened, the pin starts interactive and turns click-through on once it has shown; the
    // autosave meanwhile never stores it as interactive.
    auto reopened = start_studio({"--pin-restore"});
    ASSERT_TRUE(eventually(
        [&] {
            auto live = pin::read_live_pin(places_, id);
            // The reopened pin has a new window in a new process, so the id read before the close
            // must be replaced before the checks below use it.
            if (live) window = live->window;
            return live.has_value();
        },
        15s));
    EXPECT_TRUE(eventually([&] { return platform::window_is_click_through(window).value_or(false); }, 6s));
    // The pin turns click-through on and then dims: this process may look between the two.
    EXPECT_TRUE(eventually([&] { return pin_window_alpha(window) == 153; }, 2s)) << int{pin_window_alpha(window)};
    EXPECT_TRUE(record(id)->click_through);
    // The window may already be click-through while the pin is still busy. The next request is
    // sent only after the published state shows both the flag and an idle pin.
    EXPECT_TRUE(eventually([&] {
        auto live = pin::read_live_pin(places_, id);
        return live && live->flags.click_through && !live->flags.busy;
    }));
    const auto off = pin::send_pin_control_request(places_, id, pin::PinControlAction::click_through_off);
    ASSERT_TRUE(off) << off.error().message().en;
    // Back to fully opaque by the time the reply arrives, as 255 is the highest alpha.
    EXPECT_EQ(pin_window_alpha(window), 255);
    close_and_wait(id, reopened);
}

TEST_F(PinControlTest, AHiddenPinReopensHiddenAndShowsWithItsOpacity) {
    auto studio = start_pin();
    const auto id = live_record();
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(pin::set_live_pin_hidden(places_, id, true));
    // Lets the pin carry out the hiding before it is closed, so that the record is closed as a
    // hidden one.
    std::this_thread::sleep_for(500ms);
    close_and_wait(id, studio);

    auto reopened = start_studio({"--pin-restore"});
    // Declared outside the poll because the window found in its last round is used by the rest of
    // the test.
    std::optional<pin::LivePinWindow> live;
    ASSERT_TRUE(eventually(
        [&] {
            live = pin::read_live_pin(places_, id);
            return live && !live->flags.busy;
        },
        15s));
    EXPECT_FALSE(mapped(live->window));
    ASSERT_TRUE(pin::set_live_pin_hidden(places_, id, false));
    ASSERT_TRUE(eventually([&] { return mapped(live->window); }));
    EXPECT_EQ(pin_window_alpha(live->window), 255) << "a pin that started hidden must not stay transparent";
    close_and_wait(id, reopened);
}

TEST_F(PinControlTest, ARequestWaitsForTheOneBeforeAndTwoWindowsOfARecordHaveNoState) {
    auto first = start_pin();
    const auto id = live_record();
    ASSERT_FALSE(id.empty());
    // A copy of the state as first seen; it is passed along below as what the requester believes
    // about the pin.
    const auto live = *pin::read_live_pin(places_, id);
    auto& system = platform::window_system();

    // Another requester's request, marked on the pin and due within 5 s.
    ASSERT_TRUE(system.set_window_property(live.window, "Brivanta.Pin.ControlDeadline", core::tick_ms() + 4000));
    // Set after the deadline, so the mark is never seen next to an older or missing deadline.
    ASSERT_TRUE(system.set_window_property(live.window, "Brivanta.Pin.ControlRequest", 77));
    const auto refused = pin::send_pin_control_request(places_, id, pin::PinControlAction::lock);
    ASSERT_FALSE(refused);
    // The text tells this refusal apart from those for a changed pin or an unavailable state.
    EXPECT_EQ(refused.error().message().zh, "这张贴图已有待处理请求");
    // Once its deadline has passed, the mark no longer holds the pin.
    ASSERT_TRUE(system.set_window_property(live.window, "Brivanta.Pin.ControlDeadline", core::tick_ms() - 1));
    const auto sent = pin::send_pin_control_request(places_, id, pin::PinControlAction::lock, live);
    ASSERT_TRUE(sent) << sent.error().message().en;
    EXPECT_EQ(*sent, pin::PinControlResult::done);
    // A property that cannot be read counts as 1 and so fails the check; only a real 0 means that
    // no request is pending.
    EXPECT_EQ(system.get_window_property(live.window, "Brivanta.Pin.ControlRequest").value_or(1), 0u)
        << "the answered request leaves no mark";

    // The state the requester saw names another window: nothing is sent.
    auto other_window = live;
    // The window id stays the same, so comparing ids alone would let this request through.
    other_window.generation += 1;
    const auto changed = pin::send_pin_control_request(places_, id, pin::PinControlAction::unlock, other_window);
    ASSERT_FALSE(changed);
    EXPECT_EQ(changed.error().message().en, "The pin changed or is busy; refresh and retry");

    // A second window claiming the same record: neither has a live state.
    auto second = start_pin();
    const auto other = live_record({id});
    ASSERT_FALSE(other.empty());
    // Kept now, because the window can no longer be looked up by its record once the property
    // below is overwritten.
    const auto second_window = pin::read_live_pin(places_, other)->window;
    ASSERT_TRUE(system.set_window_property(second_window, "Brivanta.Pin.WorkspaceId",
                                           system.get_window_property(live.window, "Brivanta.Pin.WorkspaceId").value_or(0)));
    EXPECT_FALSE(pin::read_live_pin(places_, id));
    const auto unknown = pin::send_pin_control_request(places_, id, pin::PinControlAction::unlock);
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().message().en, "The pin state is unavailable; refresh first");
    // Killed rather than closed by id, since the two windows now claim one record and that id has
    // no live state.
    for (auto* process : {&first, &second}) {
        ASSERT_TRUE(process->kill(SIGKILL));
        // value_or folds a failed wait and a timeout into one empty optional. The assertion asks
        // only whether the process ended, not with which code.
        ASSERT_TRUE(process->wait(10'000).value_or(std::nullopt));
    }
}

// The new group is selected before the start, and no pin was ever closed in this data folder, so
// the restore finds nothing in the current group and the program ends with code 1.
TEST_F(PinControlTest, RestoringInAGroupWithNothingClosedSaysSo) {
    const auto root = pin::pin_workspace_root(places_.data_dir);
    const auto created = pin::apply_pin_group_edit(root, pin::CreateGroup{"Other"});
    ASSERT_TRUE(created) << created.error().message().en;
    ASSERT_TRUE(pin::apply_pin_group_edit(root, pin::SelectGroup{created->groups.back().id}));
    const auto errors = folder_.path() / "errors.txt";
    auto studio = start_studio({"--pin-restore"}, errors);
    // The error box of a failed start waits for the user.
    std::optional<int> status;
    // The box may not be up yet when a key is sent, so Return is pressed again in each round,
    // followed by a 100 ms wait for the exit. At most 100 rounds are made, and the first exit
    // status ends the loop.
    for (int i = 0; i < 100 && !status; ++i) {
        (void)platform::Process::spawn({"/usr/bin/xdotool", {"key", "Return"}, {}})->wait(5'000);
        status = studio.wait(100).value_or(std::nullopt);
    }
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 1);
    EXPECT_NE(read_text(errors).find("当前分组没有可恢复的已关闭贴图"), std::string::npos) << read_text(errors);
}

// The closed pin is written straight into the older store and the workspace gets no record, so
// whatever --pin-restore opens must come from that store.
TEST_F(PinControlTest, TheDefaultGroupFallsBackToTheFormerClosedPinStore) {
    const auto folder = pin::closed_pin_folder(places_.data_dir);
    pin::ClosedRasterPin closed;
    closed.image = image::BgraImage{std::vector<std::uint8_t>(64 * 48 * 4, 0x40), 0, 64, 48};
    closed.client = {120, 90, 64, 48};
    closed.document.width = 64;
    closed.document.height = 48;
    ASSERT_TRUE(pin::save_closed_raster_pin(folder, pin::ClosedPinSaving::on, closed));

    auto studio = start_studio({"--pin-restore"});
    const auto id = live_record();
    ASSERT_FALSE(id.empty()) << "the former record opens as a pin of its own";
    // Asked while the pin is still open: the old record has to be gone on opening, not only on
    // closing.
    EXPECT_FALSE(pin::take_newest_closed_pin(folder)) << "the former record is used up";
    close_and_wait(id, studio);
}

TEST_F(PinControlTest, ASessionRestoreSkipsARecordItCannotReopenAndSaysWhy) {
    auto good = start_pin();
    const auto kept = live_record();
    ASSERT_FALSE(kept.empty());
    auto bad = start_pin();
    const auto broken = live_record({kept});
    ASSERT_FALSE(broken.empty());
    // SIGKILL gives the processes no chance to mark their pins closed, so both records stay active
    // for the session restore.
    for (auto* process : {&good, &bad}) {
        ASSERT_TRUE(process->kill(SIGKILL));
        ASSERT_TRUE(process->wait(10'000).value_or(std::nullopt));
    }
    const auto root = pin::pin_workspace_root(places_.data_dir);
    const auto image = pin::workspace_asset_path(root, *record(broken)->image_file);
    ASSERT_TRUE(image);
    // The asset keeps its path but no longer holds an image, so reopening fails on the content and
    // not on a missing file.
    std::ofstream(*image, std::ios::trunc) << "not a picture";

    const auto errors = folder_.path() / "errors.txt";
    auto studio = start_studio({"--pin-session-restore"}, errors);
    EXPECT_TRUE(eventually([&] { return pin::read_live_pin(places_, kept).has_value(); }, 15s)) << read_text(errors);
    EXPECT_TRUE(eventually([&] {
        return read_text(errors).find("跳过尚不可恢复的贴图 " + broken + "：") != std::string::npos;
    })) << read_text(errors);
    // Checked after the message has appeared, when the restore has already given up on this
    // record.
    EXPECT_FALSE(pin::read_live_pin(places_, broken));
    // The exit code must be 0 even though one record was skipped.
    close_and_wait(kept, studio);
}

TEST_F(PinControlTest, AKilledPinGoesStaleAndFreesItsLease) {
    auto studio = start_pin();
    const auto id = live_record();
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(studio.kill(SIGKILL));
    ASSERT_TRUE(studio.wait(10'000).value_or(std::nullopt));
    // The heartbeat is at most 1.5 s old while the pin lives; a little later it is stale.
    std::this_thread::sleep_for(1600ms);
    EXPECT_FALSE(pin::read_live_pin(places_, id));
    // The killed process could not give up the lease itself, so it must come free through the
    // process's death.
    EXPECT_FALSE(pin::is_pin_in_use(pin::pin_workspace_root(places_.data_dir), id));
    const auto refused = pin::send_pin_control_request(places_, id, pin::PinControlAction::lock);
    ASSERT_FALSE(refused);
}

} // namespace
} // namespace brivanta::pin_window
