#include <fstream>

#include <gtest/gtest.h>

#include "core/file_io/file_identity.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::core {
namespace {

namespace fs = std::filesystem;

TEST(FileIdentity, PathIdentityRefusesLinksAndFolders) {
    testing::TempDataDir dir;
    std::ofstream(dir.path() / "a.png") << "a";
    fs::create_symlink(dir.path() / "a.png", dir.path() / "link.png");
    const auto missing = read_path_identity(dir.path() / "none.png");
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->has_value());
    const auto first = read_path_identity(dir.path() / "a.png");
    const auto again = read_path_identity(dir.path() / "a.png");
    ASSERT_TRUE(first && again && first->has_value());
    EXPECT_EQ(**first, **again);
    for (const auto& path : {dir.path() / "link.png", dir.path()}) {
        const auto refused = read_path_identity(path);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message().en, "Cannot identify a non-regular file");
    }
}

// A file moved onto the path is another file: the identity follows the file, not its name.
TEST(FileIdentity, ReplacedFileHasAnotherIdentity) {
    testing::TempDataDir dir;
    std::ofstream(dir.path() / "a") << "a";
    const auto before = read_path_identity(dir.path() / "a");
    std::ofstream(dir.path() / "b") << "b";
    fs::rename(dir.path() / "b", dir.path() / "a");
    const auto after = read_path_identity(dir.path() / "a");
    ASSERT_TRUE(before && after && before->has_value() && after->has_value());
    EXPECT_NE(**before, **after);
}

}  // namespace
}  // namespace brivanta::core
