/*
 * Checks the record that lets an already hashed model file skip being hashed again. A stamp is
 * read from the file together with its digest, remembered with the time of hashing, saved, and
 * loaded again; it vouches for the file only while path, digest and file state still match. In
 * each doubtful case the answer has to be no.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ocr/ppocr/verified_stamps.hpp"

namespace brivanta::ocr::ppocr {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;
using std::chrono::system_clock;

// 64 characters, the length the record expects of a digest; one damaged record below is refused
// for having 63.
const std::string kDigest(64, 'a');
const std::string kOtherDigest(64, 'b');

class VerifiedStampsTest : public testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep tests that run in parallel out of each other's folder.
        folder_ = fs::temp_directory_path() /
                  ("ocr-stamps-" + std::to_string(::getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can be reused, so a folder left by an aborted run is cleared first.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        asset_ = folder_ / "rec.onnx";
        record_ = folder_ / "ocr-verified-assets";
        write(asset_, "model bytes");
    }
    void TearDown() override { fs::remove_all(folder_); }

    static void write(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    // Remembers the asset as if it had been hashed well after its last change.
    VerifiedStamps remembered() {
        VerifiedStamps stamps;
        const auto stamp = read_asset_stamp(asset_, kDigest);
        EXPECT_TRUE(stamp);
        stamps.remember(asset_, *stamp, system_clock::now() + seconds(10));
        EXPECT_TRUE(stamps.changed());
        EXPECT_TRUE(stamps.save(record_));
        // Returns what was read back from disk, so the tests built on it cover saving and parsing
        // too.
        return VerifiedStamps::load(record_);
    }

    fs::path folder_, asset_, record_;
};

TEST_F(VerifiedStampsTest, ASavedStampVouchesForTheSameFileAndDigestOnly) {
    const VerifiedStamps stamps = remembered();
    EXPECT_TRUE(stamps.vouches_for(asset_, kDigest));
    EXPECT_FALSE(stamps.vouches_for(asset_, kOtherDigest));
    EXPECT_FALSE(stamps.vouches_for(folder_ / "det.onnx", kDigest));
}

TEST_F(VerifiedStampsTest, AnyChangeToTheFileEndsTheVouching) {
    // The contents written have the same length as before, so size alone cannot reveal a change.
    // The rename and link cases even keep the same bytes, and must still end the vouching.
    const struct {
        const char* what;
        void (*change)(const fs::path& asset);
    } cases[] = {
        {"same size rewritten", [](const fs::path& a) { write(a, "model bytez"); }},
        {"replaced by rename",
         [](const fs::path& a) {
             write(a.string() + ".new", "model bytes");
             fs::rename(a.string() + ".new", a);
         }},
        {"turned into a link",
         [](const fs::path& a) {
             write(a.string() + ".target", "model bytes");
             fs::remove(a);
             fs::create_symlink(a.string() + ".target", a);
         }},
        {"removed", [](const fs::path& a) { fs::remove(a); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write(asset_, "model bytes");
        fs::remove(asset_.string() + ".target");
        const VerifiedStamps stamps = remembered();
        ASSERT_TRUE(stamps.vouches_for(asset_, kDigest));
        c.change(asset_);
        EXPECT_FALSE(stamps.vouches_for(asset_, kDigest));
        // After the link case the asset is a symbolic link. Without this removal the next write
        // would go through it to the target and the asset would stay a link.
        fs::remove(asset_);
    }
}

TEST_F(VerifiedStampsTest, AFileChangedJustBeforeHashingIsNotRemembered) {
    // A coarse file-system clock could give a change in the same tick the same times.
    VerifiedStamps stamps;
    const auto stamp = read_asset_stamp(asset_, kDigest);
    ASSERT_TRUE(stamp);
    // Hashed right after the file was written, unlike the ten seconds of distance in remembered(),
    // so nothing is stored.
    stamps.remember(asset_, *stamp, system_clock::now());
    EXPECT_FALSE(stamps.changed());
    EXPECT_FALSE(stamps.vouches_for(asset_, kDigest));

    // Nor one that changed while it was hashed.
    write(asset_, "model bytez");
    // The time is far enough away now, but the stamp describes the file before the rewrite.
    stamps.remember(asset_, *stamp, system_clock::now() + seconds(10));
    EXPECT_FALSE(stamps.changed());
}

TEST_F(VerifiedStampsTest, AMissingOrDamagedRecordVouchesForNothing) {
    EXPECT_FALSE(VerifiedStamps::load(record_).vouches_for(asset_, kDigest));
    // Shows that the intact record works, and writes the file that is damaged below.
    ASSERT_TRUE(remembered().vouches_for(asset_, kDigest));
    std::string text;
    {
        std::ifstream in(record_, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The header takes 22 characters and a line feed, so the first digest starts at offset 23,
    // where the last case removes one character. The third case leaves the good line intact and
    // still must fail: one bad line voids the whole record.
    const std::string damaged[] = {
        text.substr(0, text.size() - 1),              // cut inside the last line
        "lumetra-ocr-verified 2" + text.substr(22),   // another format
        text + "not a stamp line\n",                  // a line that does not parse
        text.substr(0, 23) + text.substr(24),         // a digest of the wrong length
    };
    for (const auto& bytes : damaged) {
        SCOPED_TRACE(bytes);
        write(record_, bytes);
        EXPECT_FALSE(VerifiedStamps::load(record_).vouches_for(asset_, kDigest));
    }
}

} // namespace
} // namespace brivanta::ocr::ppocr
