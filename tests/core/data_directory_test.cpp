#include <gtest/gtest.h>

#include <sys/stat.h>

#include "core/data_directory.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::core {
namespace {

struct ResolveCase {
    const char* name;
    DataDirectoryInputs inputs;
    std::optional<std::string> want;
};

TEST(DataDirectory, ResolvesOverrideThenXdgThenHomeAndNeverATempFolder) {
    const ResolveCase cases[] = {
        {"override wins", {"/srv/data", "/x", "/home/u"}, "/srv/data"},
        {"xdg data home", {std::nullopt, "/x/share", "/home/u"}, "/x/share/Lumetra"},
        {"relative xdg is ignored", {std::nullopt, "rel", "/home/u"}, "/home/u/.local/share/Lumetra"},
        {"home only", {std::nullopt, std::nullopt, "/home/u"}, "/home/u/.local/share/Lumetra"},
        {"nothing set", {std::nullopt, std::nullopt, std::nullopt}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = resolve_data_directory(c.inputs);
        if (c.want) {
            ASSERT_TRUE(path);
            EXPECT_EQ(path->string(), *c.want);
        } else {
            EXPECT_FALSE(path);
        }
    }
}

TEST(DataDirectory, CreatesAPrivateFolderAndRefusesALink) {
    testing::TempDataDir temp;
    const auto target = temp.path() / "nested" / "Lumetra";
    auto made = ensure_data_directory({target.string(), std::nullopt, std::nullopt});
    ASSERT_TRUE(made) << made.error().message().en;
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    const auto link = temp.path() / "link";
    std::filesystem::create_directory_symlink(target, link);
    auto refused = ensure_data_directory({link.string(), std::nullopt, std::nullopt});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind(), ErrorKind::bad_input);
}

}  // namespace
}  // namespace brivanta::core
