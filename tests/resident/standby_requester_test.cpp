#include <gtest/gtest.h>

#include <csignal>

#include "capture/standby_channel.hpp"
#include "core/time.hpp"
#include "resident/standby_requester.hpp"

namespace brivanta::resident {
namespace {

// A bound worker whose own block says it is stopping (it saw the resident's window close) is
// leaving by itself: its window may already be gone, and the resident's stop at exit is no
// identity mismatch. One whose block is not stopping, with a window that is not its own, is.
TEST(StandbyRequester, AWorkerStoppingOnItsOwnOwesNoStop) {
    for (const bool stopping : {true, false}) {
        SCOPED_TRACE(stopping);
        auto child = platform::Process::spawn({"/bin/sleep", {"30"}, {}});
        ASSERT_TRUE(child) << child.error().message().en;
        const capture::StandbyIdentity identity{0x5A17, static_cast<std::uint64_t>(core::qpc_now()), 0x2000001,
                                                static_cast<std::uint32_t>(::getpid()),
                                                static_cast<std::uint32_t>(child->pid())};
        // A window id no client holds: the worker's window is gone.
        constexpr std::uint64_t kGoneWindow = 0x7FFFFF1;
        auto own = capture::create_standby_channel(identity, kGoneWindow);
        ASSERT_TRUE(own) << own.error().message().en;
        auto bound = capture::open_standby_channel(identity);
        ASSERT_TRUE(bound) << bound.error().message().en;
        if (stopping) capture::signal_standby_stop(*own);
        StandbyWorker worker{std::move(*child), identity, {}, true, kGoneWindow,
                             capture::StandbyTransport::NamedEventMapping, std::move(*bound), false, false,
                             std::nullopt};

        const auto stopped = stop_standby_worker(worker);
        ASSERT_TRUE(worker.child.kill(SIGKILL));
        (void)worker.child.wait(std::nullopt);
        if (stopping) {
            ASSERT_TRUE(stopped) << stopped.error().message().zh;
            EXPECT_FALSE(*stopped);
        } else {
            ASSERT_FALSE(stopped);
            EXPECT_EQ(stopped.error().message().zh, "待命 IPC 停止身份不符");
        }
    }
}

}  // namespace
}  // namespace brivanta::resident
