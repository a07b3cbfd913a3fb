/*
 * Runs the startup surface cases the way the self test does: a text value from the environment
 * picks the case, and the case reports through JSON lines on standard output or through its
 * result. The tests capture that output and look up records by name or phase. The capture run
 * itself is replaced by a callback that fails with a known message, which reveals whether it was
 * called.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "grab/trace_records.hpp"
#include "selftest/startup_surface_case.hpp"

namespace brivanta::selftest {
namespace {

using grab::testing::phases_of;
using grab::testing::records_of;

TEST(StartupSurfaceCase, IsChosenByTheWholeCaseSensitiveValue) {
    struct Case {
        const char* name;
        std::optional<std::string> value;
        StartupSurfaceCase want;
    };
    // Only exact matches select a special case. Different case, a trailing blank or no value at
    // all falls back to the capture run rather than being refused.
    const Case cases[] = {
        {"the read-back fixture", "ddb-readback", StartupSurfaceCase::DdbReadback},
        {"upper case", "DDB-READBACK", StartupSurfaceCase::CaptureRun},
        {"trailing blank", "ddb-readback ", StartupSurfaceCase::CaptureRun},
        {"native", "native", StartupSurfaceCase::Native},
        {"unset", std::nullopt, StartupSurfaceCase::CaptureRun},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(startup_surface_case(c.value), c.want);
    }
}

StartupSurfaceCaseInputs inputs_for(const char* qa_case) {
    // Only the case name is replaced; all other settings stay those of the test process.
    auto environment = core::Environment::from_process();
    environment.surface_qa_case = qa_case;
    // The error's text serves as a marker: a result carrying "capture run" proves that the
    // callback was reached.
    return {environment, [] { return core::Result<capture::CaptureRunExit>(core::Error::internal("capture run")); }};
}

TEST(StartupSurfaceCase, TheReadBackCasePrintsItsCompletionLines) {
    ::testing::internal::CaptureStdout();
    const auto result = run_startup_surface_case(inputs_for("ddb-readback"));
    // Ends the capture before the first assertion, because a failed ASSERT returns at once and
    // would leave standard output redirected.
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(result) << result.error().message().zh;
    EXPECT_EQ(records_of(out, "startup_ddb_fixture_complete").size(), 1u) << out;
    const auto repaint = records_of(out, "startup_whole_canvas_paint_fixture_complete");
    ASSERT_EQ(repaint.size(), 1u) << out;
    EXPECT_EQ(repaint[0]["bitblts_delta"], 3);
    EXPECT_EQ(repaint[0]["gdi_stable_equal"], true);
}

TEST(StartupSurfaceCase, TheNativeCaseShowsTheFrozenPixelsAndRecyclesEverything) {
    ::testing::internal::CaptureStdout();
    const auto result = run_startup_surface_case(inputs_for("native"));
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(result) << result.error().message().zh;
    // Compares the whole list, so a missing, extra or reordered phase fails: the early cancel has
    // to be recycled before the native case completes.
    EXPECT_EQ(phases_of(out), (std::vector<std::string>{"surface_early_cancel_recycled", "startup_surface_native_complete"})) << out;
}

TEST(StartupSurfaceCase, AnyOtherValueRunsTheCaptureCase) {
    const auto result = run_startup_surface_case(inputs_for("modifiers"));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message().zh, "capture run");
}

}  // namespace
}  // namespace brivanta::selftest
