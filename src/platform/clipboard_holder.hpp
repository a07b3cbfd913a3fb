#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "core/error.hpp"
#include "core/file_io/unique_fd.hpp"

namespace brivanta::platform {

using core::Result;

// The CLIPBOARD selection held by this process for content another process handed over: a sealed
// file of encoded items (`encode_clipboard_items`), mapped read-only. It has an X connection of
// its own and is driven by its holder's loop: `dispatch` whenever `file_descriptor` is readable.
// The background clipboard owner runs one for a single copy; the resident program keeps one for
// every copy its capture and pin processes hand it, each replacing the last.
class ClipboardHolder {
public:
    static Result<ClipboardHolder> open();

    ClipboardHolder(ClipboardHolder&&) noexcept;
    ClipboardHolder& operator=(ClipboardHolder&&) noexcept;
    ~ClipboardHolder();

    int file_descriptor() const;

    // Maps the hand-over file, checks it (sealed against writing and shrinking, a well-formed item
    // list) and takes the selection with its items at a fresh server time (kept as it is when a
    // promise still holds it). Transfers of earlier content still running go on from that content.
    Result<void> hold(core::UniqueFd content);
    // The same for a part of the promised content, items still awaited only (anything else is
    // refused): their readers are answered now, those of the rest wait for a later part.
    Result<void> hold_part(core::UniqueFd content);

    // Takes the selection for content still being made, so a paste started now waits for this
    // copy instead of reading the one before: TARGETS lists `mime_types` at once, and a request
    // for one of them is answered once `hold` brings its item (or refused by `release`).
    Result<void> promise(std::span<const std::string_view> mime_types);

    // Whether a promised item has not come yet.
    bool awaiting() const;

    // Answers every request that arrived, without waiting. False once the connection broke.
    bool dispatch();

    // Whether this process still owns the selection, and whether a large item is still on its way
    // to a reader.
    bool holding() const;
    bool transferring() const;

    // A reader that stopped taking the pieces of a large item (nothing for a while): its transfer
    // is dropped.
    void drop_transfers();

    // Gives the selection up to no one: pastes find nothing until another program copies.
    void release();

private:
    class State;
    explicit ClipboardHolder(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// How long a transfer may wait for its reader before `drop_transfers` is due.
inline constexpr int kStalledClipboardTransferMs = 10'000;

}  // namespace brivanta::platform
