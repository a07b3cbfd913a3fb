/*
 * Runs the startup probe's exit check over a table of outcomes and compares both things it
 * produces: the line on standard output and the returned result. The check reads two flags kept
 * outside its arguments, the run's success passed in, and whether the session mutex in the given
 * folder can be had. Line and result can disagree on purpose, so each row states them separately.
 */
#include <gtest/gtest.h>

#include <optional>
#include <regex>

#include "capture/session_lock.hpp"
#include "capture/startup_probe.hpp"
#include "core/time.hpp"
#include "platform/named_mutex.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::capture {
namespace {

// The exit check over its inputs: the flags, the run's outcome and the session mutex.
TEST(StartupProbe, ExitCheckPrintsTheRecycleLineAndJudgesTheRun) {
    struct Case {
        const char* name;
        bool ready, cancel, succeeded, mutex_held;
        const char* flags;  // the booleans of the line, in order
        bool ok;
        const char* error;  // none when empty
    };
    const Case cases[] = {
        {"everything passed", true, true, true, false, "true,true,true", true, ""},
        {"ended before the acceptance", false, false, true, false, "false,false,true", false,
         "启动专项尚未完成首帧/取消验收即退出"},
        {"the run failed: its error wins", false, false, false, false, "false,false,true", false, ""},
        {"the mutex still held", true, true, true, true, "true,true,false", false, "启动专项退出后仍持有捕获互斥体"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDataDir runtime;
        std::optional<platform::NamedMutex> held;
        // Held until the end of this round, so the check meets a taken mutex; the optional then
        // frees it before the next row.
        if (c.mutex_held) held.emplace(*platform::NamedMutex::try_acquire_in(runtime.path(), kCaptureSessionMutex));
        // The flags outlive a round, so without this a row would inherit those set by the one
        // before it.
        clear_startup_probe_flags();
        if (c.ready) set_startup_probe_ready();
        if (c.cancel) set_startup_probe_cancel_requested();
        ::testing::internal::CaptureStdout();
        const auto verified = verify_startup_probe_exit(core::qpc_now(), c.succeeded, runtime.path());
        const std::string line = ::testing::internal::GetCapturedStdout();
        const std::string flags(c.flags);
        // The elapsed time varies from run to run, so only its form is checked: digits, a point
        // and three decimals.
        const std::regex shape(R"(\{"phase":"startup_recycle","elapsed_ms":\d+\.\d{3},"ready_verified":(\w+),)"
                               R"("input_cancel_requested":(\w+),"capture_mutex_released":(\w+),"ok":(\w+)\}\n)");
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(line, parts, shape)) << line;
        EXPECT_EQ(parts[1].str() + "," + parts[2].str() + "," + parts[3].str(), flags);
        EXPECT_EQ(parts[4].str(), c.ok ? "true" : "false");
        // An empty text expects success even where the line says ok is false: for a run that
        // failed by itself the check adds no error, which leaves the run's own error to be
        // reported.
        if (*c.error == '\0') {
            EXPECT_TRUE(verified);
        } else {
            ASSERT_FALSE(verified);
            EXPECT_EQ(verified.error().message().zh, c.error);
        }
    }
}

}  // namespace
}  // namespace brivanta::capture
