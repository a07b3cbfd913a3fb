#include <gtest/gtest.h>

#include "grab/device_workers.hpp"

namespace brivanta::grab {
namespace {

// Refused layouts are turned away before any worker starts, so no display is needed here.
TEST(DeviceReadyWorkers, RefuseLayoutsTheDeviceBitmapFreezeCannotTake) {
    struct Case { const char* name; std::vector<core::DesktopRect> monitors; const char* error; };
    const Case cases[] = {
        {"union too wide", {{0, 0, 10000, 10}, {10000, 0, 10000, 10}}, "DDB 全局边界溢出"},
        {"over 256 MiB together", {{0, 0, 16384, 2048}, {0, 2048, 16384, 2048}, {5, 5, 1, 1}},
         "DDB 各屏 BGRA 超过 256 MiB"},
        {"monitor too tall", {{0, 0, 10, 16385}, {10, 0, 10, 10}}, "DDB 全局边界溢出"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto spawned = spawn_device_ready_workers(c.monitors, CaptureSwitches{});
        ASSERT_TRUE(spawned) << "a refused layout is a soft failure, not an error";
        ASSERT_TRUE(spawned->left_off);
        EXPECT_EQ(spawned->left_off->message().zh, c.error);
        EXPECT_EQ(take_precreated_device_workers().size(), 0u);
    }
}

}  // namespace
}  // namespace brivanta::grab
