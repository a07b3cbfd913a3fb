#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "platform/named_mutex.hpp"
#include "platform/named_mutex_watch.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::platform {
namespace {

// The watch wakes when a holder lets the mutex go or a try finds it held, and never for a probe or
// for another file of the folder.
TEST(NamedMutexWatch, WakesForAHoldersCloseAndNotForItsOwnProbe) {
    testing::TempDataDir folder;
    auto watch = NamedMutexWatch::open(folder.path(), "Local\\Brivanta.Test");
    ASSERT_TRUE(watch) << watch.error().message().en;
    EXPECT_EQ(named_mutex_held(folder.path(), "Local\\Brivanta.Test"), false);  // no file yet
    EXPECT_FALSE(watch->take());

    auto taken = NamedMutex::try_acquire_in(folder.path(), "Local\\Brivanta.Test");
    ASSERT_TRUE(taken);
    std::optional<NamedMutex> holder(std::move(*taken));
    EXPECT_EQ(named_mutex_held(folder.path(), "Local\\Brivanta.Test"), true);
    EXPECT_EQ(named_mutex_held(folder.path(), "Local\\Brivanta.Test"), true);
    EXPECT_FALSE(watch->take());  // probes and a hold wake nothing

    // A try that found it held closes its file; another file's writer is no notice of this one.
    EXPECT_FALSE(NamedMutex::try_acquire_in(folder.path(), "Local\\Brivanta.Test"));
    EXPECT_TRUE(watch->take());
    std::ofstream(folder.path() / "other.lock") << "x";
    EXPECT_FALSE(watch->take());

    holder.reset();
    EXPECT_TRUE(watch->take());
    EXPECT_EQ(named_mutex_held(folder.path(), "Local\\Brivanta.Test"), false);
    EXPECT_FALSE(watch->take());
}

}  // namespace
}  // namespace brivanta::platform
