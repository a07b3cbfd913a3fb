/*
 * Checks what must hold after a startup surface run: it reached the capture window's session, any
 * first surface it had has ended, and the capture session mutex is free again. The verification is
 * tested directly with made-up exits, then through the capture case, whose callback supplies the
 * exit. Each test points the runtime folder at a temporary one, so a capture session running
 * elsewhere on the machine does not hold the mutex looked up here.
 */
#include <string>

#include <gtest/gtest.h>

#include "capture/session_lock.hpp"
#include "platform/named_mutex.hpp"
#include "selftest/startup_surface_case.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::selftest {
namespace {

platform::RuntimeDirInputs runtime_in(const testing::TempDataDir& folder) {
    platform::RuntimeDirInputs inputs;
    inputs.xdg_runtime_dir = folder.path().string();
    inputs.display = ":99";
    return inputs;
}

TEST(StartupSurfaceExit, TheRunMustHaveReachedTheWindowEndedItsSurfaceAndFreedTheSession) {
    testing::TempDataDir folder;
    const auto runtime = runtime_in(folder);
    struct Case {
        const char* name;
        capture::CaptureRunExit exit;
        const char* error;  // none: passes
    };
    // The flags say, in order, that the session was reached, that there was a first surface, and
    // that it ended. The third counts only if the second is set, so {true, false, false} passes
    // while {true, true, false} fails.
    const Case cases[] = {
        {"complete", {true, true, true}, nullptr},
        {"no first surface to end", {true, false, false}, nullptr},
        {"never in the window's session", {false, true, true}, "启动首屏专项未进入截图窗口会话"},
        {"surface thread still alive", {true, true, false}, "启动首屏专项结束后首屏绘制线程仍存活"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto verified = verify_startup_surface_session_exit(c.exit, runtime);
        if (c.error == nullptr) {
            EXPECT_TRUE(verified) << verified.error().message().zh;
        } else {
            ASSERT_FALSE(verified);
            EXPECT_EQ(verified.error().message().zh, c.error);
        }
    }
    // Holds the mutex to the end of the test. The exit passed next is the one that succeeded in
    // the table, so the held mutex alone accounts for the failure.
    auto held = platform::NamedMutex::try_acquire(runtime, capture::kCaptureSessionMutex);
    ASSERT_TRUE(held);
    const auto verified = verify_startup_surface_session_exit({true, true, true}, runtime);
    ASSERT_FALSE(verified);
    EXPECT_EQ(verified.error().message().zh, "启动首屏专项结束后 CaptureMutex 未释放");
}

TEST(StartupSurfaceExit, TheCaptureCaseChecksTheExitOfItsRun) {
    testing::TempDataDir folder;
    auto environment = core::Environment::from_process();
    // With no case name the capture case is chosen, which is the one that calls the callback and
    // verifies its exit.
    environment.surface_qa_case = std::nullopt;
    environment.xdg_runtime_dir = folder.path().string();
    // A default exit has not reached the session, so the run fails although the callback itself
    // returned success.
    const auto outside = run_startup_surface_case({environment, [] { return core::Result<capture::CaptureRunExit>(capture::CaptureRunExit{}); }});
    ASSERT_FALSE(outside);
    EXPECT_EQ(outside.error().message().zh, "启动首屏专项未进入截图窗口会话");
    const auto complete = run_startup_surface_case(
        {environment, [] { return core::Result<capture::CaptureRunExit>(capture::CaptureRunExit{true, true, true}); }});
    EXPECT_TRUE(complete) << complete.error().message().zh;
}

}  // namespace
}  // namespace brivanta::selftest
