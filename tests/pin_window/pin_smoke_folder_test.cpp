// The menu self-test's folder under target/qa: refused paths, links that lead out, fresh runs.
#include <gtest/gtest.h>

#include "pin_window/pin_smoke_folder.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::pin_window {
namespace {

TEST(PinMenuQaDir, RefusesPathsThatAreNoFolderOfItsOwnInsideTheRoot) {
    testing::TempDataDir work;
    const auto root = std::filesystem::canonical(work.path()) / "target" / "qa";
    for (const std::string& configured :
         {std::string("target/qa/pin-menu/x"), root.string(), (root / "a" / ".." / "b").string(),
          (work.path() / "elsewhere").string()}) {
        auto resolved = resolve_pin_menu_qa_dir(work.path(), configured);
        ASSERT_FALSE(resolved) << configured;
        EXPECT_EQ(resolved.error().message().zh, "贴图菜单专项路径必须是 target/qa 下的绝对独立目录") << configured;
    }
    EXPECT_FALSE(std::filesystem::exists(work.path() / "elsewhere"));
}

TEST(PinMenuQaDir, ALinkLeadingOutIsRefusedBeforeAnythingIsCreated) {
    testing::TempDataDir work;
    testing::TempDataDir outside;
    const auto root = std::filesystem::canonical(work.path()) / "target" / "qa";
    std::filesystem::create_directories(root);
    std::filesystem::create_directory_symlink(outside.path(), root / "out");
    auto resolved = resolve_pin_menu_qa_dir(work.path(), (root / "out" / "run" / "deeper").string());
    ASSERT_FALSE(resolved);
    EXPECT_EQ(resolved.error().message().zh, "QA 目录解析后越界");
    EXPECT_FALSE(std::filesystem::exists(outside.path() / "run"));
}

TEST(PinMenuQaDir, EachRunGetsItsOwnFolderWithSettings) {
    testing::TempDataDir work;
    auto first = resolve_pin_menu_qa_dir(work.path(), std::nullopt);
    auto second = resolve_pin_menu_qa_dir(work.path(), std::nullopt);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->case_dir, second->case_dir);
    EXPECT_EQ(first->case_dir.parent_path(), std::filesystem::canonical(work.path()) / "target" / "qa" / "pin-menu");
    EXPECT_EQ(first->settings_dir, first->case_dir / "settings");
    EXPECT_TRUE(std::filesystem::is_directory(first->settings_dir));
    EXPECT_EQ(pin_smoke_settings_folder("zoom"), "target/qa/pin-zoom/settings");
    EXPECT_EQ(pin_smoke_settings_folder("unknown"), "target/qa/pin/settings");
}

} // namespace
} // namespace brivanta::pin_window
