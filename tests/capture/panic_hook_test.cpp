#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "capture/capture_failure.hpp"
#include "platform/process.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::capture {
namespace {

struct PanicCase {
    const char* how;
    int exit_status;
    const char* message;
    const char* thread;
};

// An exception escaping a capture thread, and one reaching std::terminate, both leave a panic
// record with the stage, the thread, the message and a backtrace; the terminate path still ends
// the process as before (abort).
TEST(CapturePanicHook, EscapedExceptionsLeaveAPanicRecord) {
    const PanicCase cases[] = {
        {"thread", 0, "冻结线程崩溃", "brivanta-freeze"},
        {"terminate", 128 + 6, "主线程未处理的异常", "main"},
    };
    for (const auto& panic : cases) {
        testing::TempDataDir data;
        const auto folder = data.path() / "diagnostics";
        auto child = platform::Process::spawn({testing::test_peer_path("panicking_capture"), {folder.string(), panic.how}, {}});
        ASSERT_TRUE(child);
        auto status = child->wait(std::nullopt);
        ASSERT_TRUE(status && *status);
        EXPECT_EQ(**status, panic.exit_status) << panic.how;
        const auto record = nlohmann::json::parse(testing::read_file(folder / kLastFailureFile));
        EXPECT_EQ(record["stage"], "panic");
        EXPECT_EQ(record["message"], panic.message);
        EXPECT_EQ(record["thread"], panic.thread);
        EXPECT_TRUE(record["location"].is_null());
        const std::string backtrace = record["backtrace"];
        EXPECT_FALSE(backtrace.empty()) << panic.how;
        EXPECT_LE(backtrace.size(), 8192u * 4);
        EXPECT_NE(testing::read_file(folder / kFailureLogFile).find("\"stage\":\"panic\""), std::string::npos);
    }
}

}  // namespace
}  // namespace brivanta::capture
