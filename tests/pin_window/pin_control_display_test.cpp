// The control protocol across processes: this test process finds a live pin of another process by
// its record, locks, unlocks, locates, hides, shows and closes it, and sees a killed pin's state
// go stale and its lease come free.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/environment.hpp"
#include "image/png_save.hpp"
#include "pin/workspace/asset_names.hpp"
#include "pin/workspace/pin_control_requests.hpp"
#include "pin/workspace/pin_lease.hpp"
#include "pin/workspace/workspace_store.hpp"
#include "platform/process.hpp"
#include "platform/runtime_dir.hpp"
#include "platform/window_system.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::pin_window {
namespace {

using namespace std::chrono_literals;

class PinControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        image::BgraImage image{std::vector<std::uint8_t>(64 * 48 * 4, 0x80), 0, 64, 48};
        png_ = folder_.path() / "a.png";
        ASSERT_TRUE(image::save_png_file(image.width, image.height, image.pixels, png_));
        places_.data_dir = folder_.path() / "data";
        std::filesystem::create_directories(places_.data_dir);
        auto inputs = platform::runtime_dir_inputs(core::Environment::from_process());
        inputs.xdg_runtime_dir = folder_.path().string();
        auto runtime = platform::resolve_runtime_dir(inputs);
        ASSERT_TRUE(runtime);
        places_.runtime_dir = *runtime;
    }

    platform::Process start_pin() {
        std::vector<std::string> environment{"BRIVANTA_DATA_DIR=" + places_.data_dir.string(),
                                             "XDG_RUNTIME_DIR=" + folder_.path().string()};
        const auto program = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "lumetra-studio";
        auto process = platform::Process::spawn({program, {"--pin-file", png_.string(), "--at", "50,60"}, environment});
        EXPECT_TRUE(process);
        return std::move(*process);
    }

    // The record of the one pin once its window answers with a fresh heartbeat and is idle.
    std::string live_record() {
        const auto until = std::chrono::steady_clock::now() + 15s;
        while (std::chrono::steady_clock::now() < until) {
            auto workspace = pin::open_and_load_pin_workspace(pin::pin_workspace_root(places_.data_dir));
            if (workspace && workspace->pins.size() == 1 && workspace->pins.front().image_file) {
                const auto id = workspace->pins.front().id;
                if (auto live = pin::read_live_pin(places_, id); live && !live->flags.busy) return id;
            }
            std::this_thread::sleep_for(50ms);
        }
        return {};
    }

    template <class Check> bool eventually(Check check, std::chrono::milliseconds limit = 5s) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            if (check()) return true;
            std::this_thread::sleep_for(25ms);
        }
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
    auto workspace = pin::open_and_load_pin_workspace(pin::pin_workspace_root(places_.data_dir));
    ASSERT_TRUE(workspace);
    EXPECT_TRUE(workspace->pins.front().state.locked);
    for (const auto action : {PinControlAction::unlock, PinControlAction::locate}) {
        const auto sent = pin::send_pin_control_request(places_, id, action);
        ASSERT_TRUE(sent) << sent.error().message().en;
        EXPECT_EQ(*sent, PinControlResult::done);
    }

    const auto window = pin::read_live_pin(places_, id)->window;
    auto mapped = [&] {
        auto windows = platform::window_system().top_level_windows();
        if (!windows) return false;
        for (const auto& w : *windows) {
            if (w.id == window) return w.visible;
        }
        return false;
    };
    ASSERT_TRUE(pin::set_live_pin_hidden(places_, id, true));
    EXPECT_TRUE(eventually([&] { return !mapped(); }));
    ASSERT_TRUE(pin::set_live_pin_hidden(places_, id, false));
    EXPECT_TRUE(eventually([&] { return mapped(); }));

    ASSERT_TRUE(pin::close_live_pin(places_, id));
    const auto ended = studio.wait(15'000);
    ASSERT_TRUE(ended && *ended);
    EXPECT_EQ(**ended, 0);
    workspace = pin::open_and_load_pin_workspace(pin::pin_workspace_root(places_.data_dir));
    ASSERT_TRUE(workspace);
    EXPECT_TRUE(workspace->pins.front().closed());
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
    EXPECT_FALSE(pin::is_pin_in_use(pin::pin_workspace_root(places_.data_dir), id));
    const auto refused = pin::send_pin_control_request(places_, id, pin::PinControlAction::lock);
    ASSERT_FALSE(refused);
}

} // namespace
} // namespace brivanta::pin_window
