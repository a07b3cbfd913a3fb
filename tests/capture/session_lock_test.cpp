/*
 * Checks the capture session lock from within one process, with a fresh temporary folder for each
 * test. Acquiring gives a result around a pointer: a session held elsewhere is a success with a
 * null pointer, not an error, so both layers are checked. A held lock either goes to the window
 * through try_claim or is given up through release_early, and whichever comes first rules out the
 * other.
 */
#include <gtest/gtest.h>

#include "capture/session_lock.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::capture {
namespace {

TEST(CaptureSessionLock, SecondCaptureFindsTheSessionHeldUntilReleased) {
    testing::TempDataDir runtime;
    auto first = acquire_capture_session(runtime.path());
    ASSERT_TRUE(first && *first);
    auto second = acquire_capture_session(runtime.path());
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, nullptr);
    (*first)->release();
    auto third = acquire_capture_session(runtime.path());
    ASSERT_TRUE(third);
    EXPECT_NE(*third, nullptr);
}

TEST(CaptureSessionLock, EarlyReleaseOnlyBeforeTheWindowClaims) {
    testing::TempDataDir runtime;
    auto claimed = acquire_capture_session(runtime.path());
    ASSERT_TRUE(claimed && *claimed);
    EXPECT_TRUE((*claimed)->try_claim());
    EXPECT_FALSE((*claimed)->release_early());  // the first surface after a cancel: the window keeps the mutex
    // Already true although the state is Claimed and the next acquire still finds the session
    // held, so released() must not be read as the mutex being free.
    EXPECT_TRUE((*claimed)->released());
    EXPECT_EQ((*claimed)->state(), CaptureSessionLock::Claimed);
    EXPECT_EQ(*acquire_capture_session(runtime.path()), nullptr);
    (*claimed)->release();
    EXPECT_EQ((*claimed)->state(), CaptureSessionLock::Released);

    auto unclaimed = acquire_capture_session(runtime.path());
    ASSERT_TRUE(unclaimed && *unclaimed);
    EXPECT_TRUE((*unclaimed)->release_early());
    EXPECT_EQ((*unclaimed)->state(), CaptureSessionLock::Released);
    EXPECT_FALSE((*unclaimed)->try_claim());
    EXPECT_NE(*acquire_capture_session(runtime.path()), nullptr);
}

}  // namespace
}  // namespace brivanta::capture
