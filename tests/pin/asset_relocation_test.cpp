/*
 * Checks the one-time pass that copies pin images missing from the default workspace out of its
 * former root folders. The fixture builds a workspace with three pins, each test places files in
 * the current and former "pins" folders, and relocate() runs the pass. A pass that completes is
 * recorded, after which pending() is false and no further search happens. A refused pass copies
 * nothing and stays pending, so it can run again.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pin/workspace/asset_relocation.hpp"
#include "pin/workspace/pin_tables.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::pin {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kImage = "20250102-030405.png";
constexpr std::string_view kThirdImage = "20250104-111111.png";
constexpr std::string_view kSecondImage = "20250103-101010.png";

// n goes into the id twice and must be a single digit to keep the id's length. The image name is
// the only other part that differs between pins.
std::string pin_json(int n, std::string_view image) {
    return "{\"id\":\"pin-0000000000000000188a1b2c3d4e5f6" + std::to_string(n) +
           "-00001234-000000000000000" + std::to_string(n) +
           "\",\"groupId\":\"0\",\"title\":\"p\",\"status\":\"active\",\"hidden\":false,"
           "\"placement\":{\"x\":0,\"y\":0,\"width\":320,\"height\":240},\"state\":{\"zoom\":1,"
           "\"opacity\":255,\"locked\":false,\"topmost\":true,"
           "\"thumbnail\":false,\"normalZoom\":1,\"turns\":0,\"flipX\":false,\"flipY\":false,"
           "\"grayscale\":false,\"invert\":false,\"brightness\":0},"
           "\"imageFile\":\"" +
           std::string(image) + "\",\"updatedMs\":1700000000000}";
}

void write_file(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Returns an empty string for a missing file too, so the tests check existence separately where it
// matters.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A default workspace "Lumetra/pin-workspace" under a data base with three pins
// whose tables are created from a legacy workspace file; the former roots are beside it.
struct RelocationFixture {
    // The order of these members matters: root is built from base, and former from both.
    brivanta::testing::TempDataDir base;
    fs::path root = base.path() / "Lumetra" / "pin-workspace";
    std::vector<fs::path> former = former_pin_workspace_roots(root, base.path());

    RelocationFixture() {
        write_file(root / "workspace.json",
                   "{\"version\":2,\"groups\":[{\"id\":\"0\",\"name\":\"默认\"}],"
                   "\"currentGroup\":\"0\",\"restoreOnStartup\":false,\"pins\":[" +
                       pin_json(1, kImage) + "," + pin_json(2, kSecondImage) + "," +
                       pin_json(3, kThirdImage) + "],\"revision\":1}");
        // Creates the database from the legacy file just written. Without that file there would be
        // no pins whose images could be looked for.
        const auto created = create_pin_schema(root);
        EXPECT_TRUE(created) << created.error().message().zh;
    }
    fs::path former_asset(std::size_t index, std::string_view name) const {
        return former.at(index) / "pins" / name;
    }
    fs::path asset(std::string_view name) const { return root / "pins" / name; }
    // A value means the pass is still due; none means that it has completed or that there is no
    // database yet.
    bool pending() const {
        const auto summaries = load_pending_relocation_summaries(root);
        EXPECT_TRUE(summaries);
        return summaries && summaries->has_value();
    }
    // An empty string stands for success, so a failing comparison prints the actual error message.
    std::string relocate() const {
        const auto relocated = relocate_pin_assets(root, former);
        return relocated ? "" : relocated.error().message().zh;
    }
};

TEST(AssetRelocation, FormerRootsOnlyForTheDefaultWorkspace) {
    const fs::path base = "/data";
    const std::vector<fs::path> expected{"/data/Pelmora/pin-workspace", "/data/Vosel/pin-workspace",
                                         "/data/Brivanta/pin-workspace"};
    EXPECT_EQ(former_pin_workspace_roots("/data/Lumetra/pin-workspace", base), expected);
    // A trailing slash must not hide that this is the default workspace.
    EXPECT_EQ(former_pin_workspace_roots("/data/Lumetra/pin-workspace/", base), expected);
    // Without a data base folder, for a workspace elsewhere, or for a root that itself has a
    // former name, there is nowhere to search.
    EXPECT_TRUE(former_pin_workspace_roots("/data/Lumetra/pin-workspace", std::nullopt).empty());
    EXPECT_TRUE(former_pin_workspace_roots("/elsewhere/pin-workspace", base).empty());
    EXPECT_TRUE(former_pin_workspace_roots("/data/Vosel/pin-workspace", base).empty());
}

TEST(AssetRelocation, IdenticalFormerCopiesComeFromTheFirstRootOnce) {
    RelocationFixture fixture;
    // The same bytes under two former roots are no conflict, whereas different bytes are refused
    // in the next but one test.
    write_file(fixture.former_asset(0, kImage), "image bytes");
    write_file(fixture.former_asset(1, kImage), "image bytes");
    write_file(fixture.former_asset(2, kThirdImage), "third");
    write_file(fixture.asset(kSecondImage), "already here");
    // Differs from the current file, yet causes no refusal: an image that is already present is
    // not looked for.
    write_file(fixture.former_asset(0, kSecondImage), "older bytes");
    ASSERT_TRUE(fixture.pending());

    EXPECT_EQ(fixture.relocate(), "");
    EXPECT_EQ(read_file(fixture.asset(kImage)), "image bytes");
    EXPECT_EQ(read_file(fixture.asset(kThirdImage)), "third");
    EXPECT_EQ(read_file(fixture.asset(kSecondImage)), "already here");    // never replaced
    EXPECT_EQ(read_file(fixture.former_asset(0, kImage)), "image bytes"); // former files stay
    EXPECT_FALSE(fixture.pending());

    // Done for good: a file lost later is not searched for again.
    fs::remove(fixture.asset(kImage));
    EXPECT_EQ(fixture.relocate(), "");
    EXPECT_FALSE(fs::exists(fixture.asset(kImage)));
}

TEST(AssetRelocation, AnAssetFoundNowhereStaysMissingAndThePassCompletes) {
    RelocationFixture fixture;
    EXPECT_EQ(fixture.relocate(), "");
    EXPECT_FALSE(fs::exists(fixture.asset(kImage)));
    // Finding nothing also counts as done, otherwise each start would search again.
    EXPECT_FALSE(fixture.pending());
}

TEST(AssetRelocation, RefusalsStopThePassBeforeAnythingIsCopied) {
    struct Case {
        const char* name;
        void (*prepare)(const RelocationFixture&);
        std::string message;
    };
    // Each case sets up one reason to refuse, and the exact message proves that it was that reason
    // which stopped the pass.
    const Case cases[] = {
        {"different bytes under one name",
         [](const RelocationFixture& f) {
             write_file(f.former_asset(0, kImage), "first");
             write_file(f.former_asset(1, kImage), "other");
         },
         "曾用品牌目录中存在不同的同名贴图资源：" + std::string(kImage)},
        {"a folder at the former path",
         [](const RelocationFixture& f) { fs::create_directories(f.former_asset(0, kImage)); },
         "贴图资源不是本地普通文件，补齐已停止"},
        {"a link at the former path",
         [](const RelocationFixture& f) {
             write_file(f.former.at(0) / "elsewhere.png", "x");
             fs::create_symlink(f.former.at(0) / "elsewhere.png", f.former_asset(0, kImage));
         },
         "贴图资源不是本地普通文件，补齐已停止"},
        {"a former file of 256 MiB",
         [](const RelocationFixture& f) {
             write_file(f.former_asset(0, kImage), "");
             // Extending the file sets its size without writing 256 MiB of data. 268,435,456 bytes
             // is exactly 256 MiB, and already too large.
             fs::resize_file(f.former_asset(0, kImage), 268'435'456);
         },
         "旧贴图资源超过工作区容量限制"},
        {"a copy that would pass the workspace budget",
         [](const RelocationFixture& f) {
             write_file(f.asset(kSecondImage), "");
             // 268,435,000 bytes present plus 1,000 to copy make 268,436,000, which is 544 over
             // 256 MiB. The 5-byte image alone would fit, so its absence afterwards shows that the
             // whole sum is checked before the first copy.
             fs::resize_file(f.asset(kSecondImage), 268'435'000);
             write_file(f.former_asset(0, kThirdImage), "");
             fs::resize_file(f.former_asset(0, kThirdImage), 1'000);
             write_file(f.former_asset(1, kImage), "small");
         },
         "补齐贴图资源会超过工作区容量限制"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RelocationFixture fixture;
        // Creating a folder's content needs the parent: the symbolic link case fails without an
        // existing "pins" folder.
        fs::create_directories(fixture.former.at(0) / "pins");
        c.prepare(fixture);
        EXPECT_EQ(fixture.relocate(), c.message);
        EXPECT_FALSE(fs::exists(fixture.asset(kImage)));
        EXPECT_FALSE(fs::exists(fixture.asset(kThirdImage)));
        EXPECT_TRUE(fixture.pending()); // no marker: the pass runs again next time
    }
}

TEST(AssetRelocation, AFullWorkspaceWithNothingToCopyCompletes) {
    RelocationFixture fixture;
    write_file(fixture.asset(kSecondImage), "");
    // Together with the 4 bytes below the workspace is 3 bytes over 256 MiB. The third image
    // exists nowhere, so nothing is to be copied, and the budget must not stop the pass.
    fs::resize_file(fixture.asset(kSecondImage), 268'435'455);
    write_file(fixture.asset(kImage), "here");
    EXPECT_EQ(fixture.relocate(), "");
    EXPECT_FALSE(fixture.pending());
}

TEST(AssetRelocation, NothingIsSearchedWithoutFormerRootsOrADatabase) {
    RelocationFixture fixture;
    write_file(fixture.former_asset(0, kImage), "image bytes");
    EXPECT_TRUE(relocate_pin_assets(fixture.root, {}));
    EXPECT_FALSE(fs::exists(fixture.asset(kImage)));
    // A run without former roots succeeds but is not recorded as done, so a later run that has
    // them can still copy the image.
    EXPECT_TRUE(fixture.pending());

    brivanta::testing::TempDataDir empty;
    const auto summaries = load_pending_relocation_summaries(empty.path() / "pin-workspace");
    ASSERT_TRUE(summaries);
    EXPECT_FALSE(summaries->has_value());
    // Asking about a workspace that does not exist must not create its database.
    EXPECT_FALSE(fs::exists(empty.path() / "pin-workspace" / "library.sqlite3"));
}

} // namespace
} // namespace brivanta::pin
