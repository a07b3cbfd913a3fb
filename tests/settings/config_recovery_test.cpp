#include <gtest/gtest.h>

#include "settings/config_recovery.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::settings {
namespace {

// A store reports every damaged file it sets aside; the user hears of each path once per process.
TEST(StoreRecoveryNotices, OneNoticePerPathAndKind) {
    settings::resolve_ui_language(settings::UiLanguage::english);
    (void)take_store_recovery_notices();
    const std::filesystem::path file = "/nowhere/notice-once.json";
    note_store_set_aside(file, {"文件过长", "file is too large"}, "/nowhere/first.bak");
    note_store_set_aside(file, {"顶层不是对象", "the top level is not an object"}, "/nowhere/second.bak");
    const auto notices = take_store_recovery_notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "Could not read settings /nowhere/notice-once.json (file is too large). The original was "
                          "backed up to /nowhere/first.bak; defaults are in use.");
    note_store_recovery(file, core::Error::busy({"忙", "busy"}));
    EXPECT_EQ(take_store_recovery_notices().size(), 1u);
}

}  // namespace
}  // namespace brivanta::settings
