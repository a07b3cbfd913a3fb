/*
 * Checks that one thread can take the text lock twice, that another thread is kept out meanwhile,
 * and that it gets in once both holds are released.
 */
#include "text/lock.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace brivanta::text {
namespace {

TEST(TextLock, IsReentrantPerThread) {
    auto outer = lock_text();
    auto inner = lock_text(); // the same thread does not block on itself
    // Starts as true, so only a refused try_lock can turn it false.
    bool other_got_it = true;
    std::thread other([&] { other_got_it = text_lock().try_lock(); });
    other.join();
    EXPECT_FALSE(other_got_it);
    inner.unlock();
    outer.unlock();
    std::thread after([&] {
        other_got_it = text_lock().try_lock();
        if (other_got_it) text_lock().unlock();
    });
    after.join();
    EXPECT_TRUE(other_got_it);
}

} // namespace
} // namespace brivanta::text
