#include <gtest/gtest.h>

#include "capture/freeze.hpp"

namespace brivanta::capture {
namespace {

TEST(FirstSurfaceTriage, OnlyTheSelfTestAndAStoppedStandbyEndTheRun) {
    const auto plain = core::Error::internal("快速首屏超时");
    EXPECT_FALSE(triage_first_surface_failure(std::nullopt, true));
    EXPECT_FALSE(triage_first_surface_failure(plain, false));
    const auto strict = triage_first_surface_failure(plain, true);
    ASSERT_TRUE(strict);
    EXPECT_EQ(strict->message().zh, "快速首屏超时");
    const auto stopped = triage_first_surface_failure(standby_cancelled(), false);
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(is_standby_cancelled(*stopped));
}

TEST(SurfaceMode, PlainProbeAndSurfaceSelfTestUnlessSwitchedOff) {
    EXPECT_TRUE(surface_mode_for(CaptureRunMode::Normal, std::nullopt));
    EXPECT_TRUE(surface_mode_for(CaptureRunMode::StartupProbe, "1"));
    EXPECT_TRUE(surface_mode_for(CaptureRunMode::StartupSurfaceSmoke, "0 "));
    EXPECT_FALSE(surface_mode_for(CaptureRunMode::Normal, "0"));
    EXPECT_FALSE(surface_mode_for(CaptureRunMode::RotationSmoke, std::nullopt));
}

}  // namespace
}  // namespace brivanta::capture
