#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/channel.hpp"
#include "core/error.hpp"
#include "core/named_thread.hpp"
#include "settings/hotkey_slots.hpp"

// The other side of the hotkey registration self-test: a thread of the same process with an X
// connection of its own, which holds or probes the test's combinations. X refuses a key grab that
// another client holds, so whether the competitor can take a combination tells whether the
// display still holds it for the self-test's own connection.
namespace brivanta::cli {

// The combinations the self-test may use. The first eight are Ctrl+Alt+Shift+F17…F24; a keyboard
// map without those keys (the usual Linux map and Xvfb's) cannot grab them, so Ctrl+Alt+Shift+
// Super+F5…F12 follow, as rare a chord. Only those free when the test starts are used.
inline constexpr std::size_t kTestCombinationCount = 16;
settings::HotkeyRegistration test_combination(std::size_t index);

class HotkeyCompetitor {
public:
    HotkeyCompetitor();
    HotkeyCompetitor(HotkeyCompetitor&&) = delete;
    ~HotkeyCompetitor();

    // Whether the competitor could take the combination (it then holds it): the display had it free.
    core::Result<bool> probe(std::size_t combination);
    // Releases a held combination; "竞争线程未持有待释放组合" when it held none.
    core::Result<void> release(std::size_t combination);
    // Releases everything from the last held to the first and ends the thread.
    core::Result<void> stop();

    enum class Code : std::uint8_t { hold = 0, release = 1, stop = 2 };
    struct Request {
        Code code = Code::stop;
        std::size_t combination = 0;
        core::Channel<core::Result<bool>>::Sender reply;
    };

private:
    core::Result<bool> ask(Code code, std::size_t combination);

    std::optional<core::Channel<Request>::Sender> commands_;
    core::NamedThread thread_;
    bool stopped_ = false;
};

}  // namespace brivanta::cli
