/*
 * Exercises reading a whole file into memory under a byte budget, against real files in a
 * temporary folder and entries of /proc and /dev. Refusals are told apart by error kind: `budget`
 * for too many bytes, `bad_input` for something other than a regular file, `io` for a failed
 * system call. The optional open is tested together with `read_to_end`, which takes the file it
 * returns and applies the budget at that later step.
 */
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/file_io/bounded_read.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::core {
namespace {

namespace fs = std::filesystem;
using testing::write_file;

TEST(BoundedRead, ReadsUpToTheBudgetAndNotOneByteMore) {
    struct Case { const char* name; std::size_t size; std::uint64_t budget; bool read; };
    const Case cases[] = {
        {"empty file, no budget", 0, 0, true},
        {"one byte, no budget", 1, 0, false},
        {"budget hit exactly", 5000, 5000, true},
        {"one byte over", 5001, 5000, false},
        {"well inside", 3, 5000, true},
        // Past the first guess of an unknown size, so the buffer has to grow.
        {"larger than a first chunk", 70'000, 70'000, true},
    };
    testing::TempDataDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string content(c.size, '\0');
        // The repeating alphabet makes content depend on position, so bytes lost or misplaced
        // while the buffer grows show up in the comparison, which a constant fill would hide.
        for (std::size_t i = 0; i < c.size; ++i) content[i] = static_cast<char>('a' + i % 26);
        write_file(dir.path() / "file", content);
        const auto bytes = read_file_bounded(dir.path() / "file", {.budget_bytes = c.budget});
        // This has to be an assert: the branches below use the value or the error, and the wrong
        // one must not be touched.
        ASSERT_EQ(bytes.has_value(), c.read);
        if (c.read) {
            EXPECT_EQ(std::string(bytes->begin(), bytes->end()), content);
        } else {
            EXPECT_EQ(bytes.error().kind(), ErrorKind::budget);
        }
    }
}

// Files under /proc give their size as 0: the read goes on to the end, and the budget still holds.
TEST(BoundedRead, SizeReportedAsZeroIsReadToTheEnd) {
    const auto status = read_file_bounded("/proc/self/status", {.budget_bytes = 1 << 20});
    ASSERT_TRUE(status) << status.error().message().en;
    EXPECT_NE(std::string(status->begin(), status->end()).find("Name:"), std::string::npos);
    // The reported size of 0 would fit into 16 bytes, so this refusal can only come from counting
    // the bytes as they are read.
    const auto refused = read_file_bounded("/proc/self/status", {.budget_bytes = 16});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind(), ErrorKind::budget);
}

TEST(BoundedRead, RefusesEverythingButARegularFile) {
    testing::TempDataDir dir;
    write_file(dir.path() / "real", "real");
    fs::create_symlink(dir.path() / "real", dir.path() / "link");
    fs::create_directory(dir.path() / "folder");
    // Nobody opens this fifo for writing, so a plain blocking open for reading would hang the test
    // instead of failing it.
    ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
    for (const char* name : {"link", "folder", "fifo"}) {
        SCOPED_TRACE(name);
        const auto refused = read_file_bounded(dir.path() / name, {.budget_bytes = 1024});
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().kind(), ErrorKind::bad_input);
    }
    // /dev/zero never ends; `bad_input` rather than `budget` shows that it is turned away for its
    // type, not after reading 1024 bytes.
    const auto device = read_file_bounded("/dev/zero", {.budget_bytes = 1024});
    ASSERT_FALSE(device);
    EXPECT_EQ(device.error().kind(), ErrorKind::bad_input);
    // A missing file is a failed system call, named by the caller's words for the step.
    const auto missing = read_file_bounded(dir.path() / "none", {.budget_bytes = 1024, .what = {"读取配置", "reading the settings"}});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind(), ErrorKind::io);
    EXPECT_TRUE(missing.error().message().en.starts_with("reading the settings failed: "));
}

// For a file that may be missing, absence is an answer and not an error; everything else is
// refused exactly as by the plain open.
TEST(BoundedRead, MissingFileIsNoneWhenPresenceIsOptional) {
    testing::TempDataDir dir;
    write_file(dir.path() / "real", "real");
    // The link's target is missing but its own name exists, so it counts as a refused link and not
    // as an absent file.
    fs::create_symlink(dir.path() / "none", dir.path() / "dangling");
    // `opened` is the outer result, false for an error; `present` is the optional inside it, and
    // is not looked at when `opened` is false.
    struct Case { const char* name; fs::path path; bool opened; bool present; };
    const Case cases[] = {
        {"missing file", dir.path() / "none", true, false},
        {"missing folder on the way", dir.path() / "no" / "file", true, false},
        {"present file", dir.path() / "real", true, true},
        {"link to nothing", dir.path() / "dangling", false, false},
        {"folder", dir.path(), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = open_regular_file_if_present(c.path, {"读取", "reading"});
        ASSERT_EQ(file.has_value(), c.opened);
        if (!c.opened) {
            EXPECT_EQ(file.error().kind(), ErrorKind::bad_input);
            continue;
        }
        ASSERT_EQ(file->has_value(), c.present);
        if (!c.present) continue;
        // "real" is exactly 4 bytes, so the budget is just met.
        const auto bytes = read_to_end(**file, {.budget_bytes = 4});
        ASSERT_TRUE(bytes);
        EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "real");
    }
}

TEST(BoundedRead, CancelledReadEndsWithTheTokensError) {
    testing::TempDataDir dir;
    write_file(dir.path() / "file", "content");
    // The file is regular and its 7 bytes fit the budget, which leaves the cancellation as the
    // reason for the error.
    const CancelSource cancelled({.cancelled = {"读取已取消", "Reading cancelled"}});
    cancelled.cancel_and_drop();
    const auto result = read_file_bounded(dir.path() / "file", {.budget_bytes = 1024, .cancel = cancelled});
    ASSERT_FALSE(result);
    EXPECT_TRUE(is_cancelled_error(result.error()));
    EXPECT_EQ(result.error().message().en, "Reading cancelled");
}

}  // namespace
}  // namespace brivanta::core
