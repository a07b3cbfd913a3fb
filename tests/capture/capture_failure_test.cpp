/*
 * Checks how capture failures are recorded on disk: a log with one JSON object per line, and a
 * second file holding the latest record in readable form. One call to record_capture_failure()
 * writes both, into a folder and with a request stamp that are set beforehand for the whole
 * process. log_records() reads the log back for the tests. The last test starts several helper
 * processes that append to one log at the same time.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "capture/capture_failure.hpp"
#include "platform/process.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::capture {
namespace {

// Splits the log at line feeds and parses each piece by itself. A line that was cut or mixed with
// another is not valid JSON, so the parser throws and the test fails.
std::vector<nlohmann::json> log_records(const std::filesystem::path& folder) {
    std::vector<nlohmann::json> records;
    const std::string text = testing::read_file(folder / kFailureLogFile);
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        EXPECT_NE(end, std::string::npos) << "every line ends in a line feed";
        records.push_back(nlohmann::json::parse(text.substr(start, end - start)));
        start = end + 1;
    }
    return records;
}

// The process-wide folder and stamp, set for one test and cleared after it.
class CaptureFailureFiles : public ::testing::Test {
protected:
    void SetUp() override { set_failure_record_folder(data.path() / "diagnostics"); }
    // Runs after a failed assertion too, so neither the folder, which lies in a temporary
    // directory, nor the stamp reaches a later test in the same process.
    void TearDown() override {
        set_failure_record_folder(std::nullopt);
        set_capture_request_qpc(std::nullopt);
    }
    std::filesystem::path folder() const { return data.path() / "diagnostics"; }
    // GoogleTest builds a new fixture for each test, so every test gets its own directory and
    // starts with an empty log.
    testing::TempDataDir data;
};

TEST_F(CaptureFailureFiles, RecordHasTheCommonFieldsThenMessageAndStamp) {
    set_capture_request_qpc(42);
    record_capture_failure("standby_capture", "冻结失败");
    const auto records = log_records(folder());
    ASSERT_EQ(records.size(), 1u);
    const auto& record = records[0];
    std::vector<std::string> keys;
    // The ordered type is needed to compare field order, since plain nlohmann::json sorts keys by
    // name and would hide a change in the written order.
    const auto ordered = nlohmann::ordered_json::parse(testing::read_file(folder() / kLastFailureFile));
    for (const auto& [key, value] : ordered.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"schema_version", "version", "pid", "unix_ms", "stage",
                                              "contains_capture_pixels", "message", "request_qpc"}));
    EXPECT_EQ(record["stage"], "standby_capture");
    EXPECT_EQ(record["message"], "冻结失败");
    EXPECT_EQ(record["request_qpc"], 42);
    EXPECT_EQ(record["contains_capture_pixels"], false);
    // The latest record is pretty-printed with two spaces and no final line feed.
    const std::string last = testing::read_file(folder() / kLastFailureFile);
    EXPECT_NE(last.find("\n  \"schema_version\": 1"), std::string::npos);
    EXPECT_NE(last.back(), '\n');
}

TEST_F(CaptureFailureFiles, MessageKeepsItsFirst2048Characters) {
    std::string message;
    for (int i = 0; i < 3000; ++i) message += "截";  // three bytes each
    record_capture_failure("capture_session", message);
    const auto records = log_records(folder());
    const std::string stored = records.at(0)["message"];
    // The limit counts characters, not bytes: 2048 characters of three bytes each are 6144 bytes.
    // A cut at 2048 bytes would fall inside a character, as 2048 is not a multiple of three.
    EXPECT_EQ(stored.size(), 2048u * 3);
}

TEST_F(CaptureFailureFiles, LogKeepsTheNewest200Lines) {
    // One record more than the limit, numbered 0 to 200: record 0 is dropped from the front and 1
    // becomes the oldest.
    for (int i = 0; i < 201; ++i) record_capture_failure("capture_session", std::to_string(i));
    const auto records = log_records(folder());
    ASSERT_EQ(records.size(), kFailureLogLines);
    EXPECT_EQ(records.front()["message"], "1");
    EXPECT_EQ(records.back()["message"], "200");
}

TEST(CaptureFailureRecord, NoFolderWritesNothing) {
    testing::TempDataDir data;
    set_failure_record_folder(std::nullopt);
    record_capture_failure("capture_session", "lost");
    EXPECT_TRUE(std::filesystem::is_empty(data.path()));
}

TEST(CaptureFailureRecord, RequestStampParsing) {
    // The whole text has to be a decimal number with an optional sign, so a lone sign, an empty
    // text and trailing letters give no stamp. Values one past the 64-bit range are refused
    // instead of wrapping round.
    const std::vector<std::pair<std::optional<std::string>, std::optional<std::int64_t>>> cases = {
        {std::nullopt, std::nullopt}, {"abc", std::nullopt},  {"+42", 42},
        {"-7", -7},                   {"+", std::nullopt},    {"", std::nullopt},
        {"9223372036854775807", INT64_MAX}, {"9223372036854775808", std::nullopt},
        {"-9223372036854775808", INT64_MIN}, {"12x", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parse_request_qpc(text), expected) << text.value_or("<absent>");
}

// Four processes appending at once: every line survives, none is cut.
TEST(CaptureFailureRecord, ConcurrentProcessesLoseNoLine) {
    testing::TempDataDir data;
    const auto folder = data.path() / "diagnostics";
    constexpr int kWriters = 4;
    // 4 × 40 = 160 lines stay under the log's limit of 200. Larger numbers would trigger the
    // trimming, and missing lines would no longer prove a lost write.
    constexpr int kEach = 40;
    std::vector<platform::Process> writers;
    for (int i = 0; i < kWriters; ++i) {
        auto writer = platform::Process::spawn({testing::test_peer_path("failure_appender"),
                                                {folder.string(), std::to_string(i), std::to_string(kEach)}, {}});
        ASSERT_TRUE(writer) << writer.error().message().en;
        writers.push_back(std::move(*writer));
    }
    // Waiting starts only after every writer has been spawned, so that their appends can overlap;
    // the log is read once all have ended.
    for (auto& writer : writers) {
        auto status = writer.wait(std::nullopt);
        // Two layers are checked before the exit code is read: the wait itself succeeded, and it
        // delivered a status.
        ASSERT_TRUE(status && *status);
        EXPECT_EQ(**status, 0);
    }
    const auto records = log_records(folder);
    ASSERT_EQ(records.size(), static_cast<std::size_t>(kWriters * kEach));
    std::set<std::string> messages;
    for (const auto& record : records) messages.insert(record["message"].get<std::string>());
    // Equal sizes mean that no message occurs twice, so a duplicated line cannot make up for a
    // lost one in the count above.
    EXPECT_EQ(messages.size(), records.size());
}

}  // namespace
}  // namespace brivanta::capture
