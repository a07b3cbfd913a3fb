#include <gtest/gtest.h>

#include "settings/config_recovery.hpp"
#include "view_fixture.hpp"

namespace brivanta::capture_view {
namespace {

// Notices of damaged settings files found while the capture loaded its settings are shown by the
// view built next, once and in the order they were found.
TEST(CaptureView, StoreRecoveryNoticesShowOnceAtConstruction) {
    ::testing::internal::CaptureStderr();  // recording also prints each notice
    settings::record_store_recovery("/data/tool-presets.json", settings::RecoveryNoticeKind::set_aside, "presets set aside");
    settings::record_store_recovery("/data/settings.json", settings::RecoveryNoticeKind::read_failed, "settings unread");
    (void)::testing::internal::GetCapturedStderr();
    const auto first = testing::pattern_view();
    EXPECT_EQ(first.status_message, "presets set aside  settings unread");
    const auto second = testing::pattern_view();
    EXPECT_TRUE(second.status_message.empty());
}

}  // namespace
}  // namespace brivanta::capture_view
