#pragma once

#include <memory>

#include "core/error.hpp"

namespace brivanta::platform {

using core::Result;

// Whether the display has a system tray: the XEmbed tray manager is whoever owns the selection
// `_NET_SYSTEM_TRAY_S<screen>`. Many desktops run none, and one may start (or restart) at any
// time, so the watch follows the selection's owner (XFixes selection events on a connection of
// its own) instead of asking on a timer: its descriptor becomes readable when the owner changes.
class TrayManagerWatch {
public:
    static Result<TrayManagerWatch> open();

    TrayManagerWatch(TrayManagerWatch&&) noexcept;
    TrayManagerWatch& operator=(TrayManagerWatch&&) noexcept;
    ~TrayManagerWatch();

    // Readable when an owner change may be waiting: poll it, then call `take_changes`.
    int file_descriptor() const;
    // Reads the waiting events; true when the owner changed since the last call.
    Result<bool> take_changes();
    // Whether a tray manager owns the selection now (a round trip to the server).
    Result<bool> tray_present();

    struct State;

private:
    explicit TrayManagerWatch(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace brivanta::platform
