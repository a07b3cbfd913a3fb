#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/error.hpp"
#include "core/file_io/unique_fd.hpp"

namespace brivanta::platform {

using core::Result;

// One rendering of the clipboard content under its MIME type.
struct ClipboardItem {
    std::string mime_type;
    std::vector<std::uint8_t> bytes;
};

// The program that serves the clipboard once the copying process is gone, started with
// `kClipboardOwnerArgument` (its entry hands that argument to `clipboard_owner_mode` before
// anything else): by default `lumetra-clipboard-owner` beside the running program, or the running
// program itself where that is not installed.
struct ClipboardOwnerProgram {
    std::filesystem::path program;
    std::vector<std::string> arguments;
};

inline constexpr std::string_view kClipboardOwnerArgument = "--brivanta-clipboard-owner";
inline constexpr std::string_view kClipboardOwnerProgramName = "lumetra-clipboard-owner";

// The items encoded into a sealed memory file (no writing, growing or shrinking once sealed): the
// form in which a copy is handed to the background owner or to the resident program, which map it
// and read exactly what was copied.
Result<core::UniqueFd> sealed_clipboard_content(std::span<const ClipboardItem> items);

// The owner program of the running program (see `ClipboardOwnerProgram`).
Result<ClipboardOwnerProgram> own_clipboard_owner_program();

// A background owner started before the content is ready, so that its start (exec, X connection)
// overlaps the encoding of the payloads. Dropping it before `hand_over` lets the owner end quietly.
class ClipboardOwnerLaunch {
public:
    static Result<ClipboardOwnerLaunch> start(const ClipboardOwnerProgram& owner);
    // A launch whose other end goes to a keeper that runs already (the resident program), which
    // reads it with `take_hand_over_message`.
    static Result<std::pair<ClipboardOwnerLaunch, core::UniqueFd>> connected();
    // Names the MIME types of the content to come: the owner takes the selection as soon as it
    // runs, answers TARGETS from these, and keeps a reader of the content waiting until
    // `hand_over` brings it (or the launch is dropped, which refuses it). At most once, before
    // `hand_over`.
    Result<void> announce(std::span<const std::string_view> mime_types);
    // After `announce`: hands over some of the announced items as soon as they are ready and
    // returns once the owner serves them; their readers need not wait for the rest.
    Result<void> hand_over_part(std::span<const ClipboardItem> items);
    // Hands the items over (a sealed memfd sent over the launch's socket; after parts, the
    // announced items still missing) and returns once the owner holds the selection with every
    // item. Once only.
    Result<void> hand_over(std::span<const ClipboardItem> items);

private:
    explicit ClipboardOwnerLaunch(core::UniqueFd socket) : socket_(std::move(socket)) {}
    core::UniqueFd socket_;
};

class ClipboardHolder;

// What one message on the keeper's end of a launch did.
enum class HandOverStep { pending, complete, failed };

// Reads one message of a launch (call it when `channel` is readable) and applies it to `holder`:
// an announcement makes it promise the types, a hand-over file is held, whole or as a part (the
// launch is told of each part held). Complete once no announced item is awaited (the launch is told); failed when the launch closed
// without its content or a message or its content was refused, and the holder's keeper then
// releases the selection, so that no reader waits for a copy that will not come.
HandOverStep take_hand_over_message(int channel, ClipboardHolder& holder);

// The content of an X selection lives only as long as the client that owns it, and a capture
// process exits right after copying. This starts a small background owner (not a child: it
// outlives this process and is never its zombie), hands it the items, and returns once the owner
// holds the CLIPBOARD selection, so a paste right after the return already reads the new content.
// The owner serves TARGETS, TIMESTAMP and the items (large ones incrementally) and ends when
// another program takes the selection or the display goes away.
Result<void> start_clipboard_owner(std::span<const ClipboardItem> items,
                                   const ClipboardOwnerProgram& owner);

// The owner mode, for the program entry: with `kClipboardOwnerArgument` as the first argument it
// serves the items handed over on its standard input, reports on standard output once it owns the
// selection, and answers the exit code; otherwise nullopt and the program goes on as usual.
std::optional<int> clipboard_owner_mode(int argc, char** argv);

// The wire form of the items between the copying process and the owner (both ours, but the owner
// still refuses anything malformed rather than trusting it).
struct ClipboardItemView {
    std::string_view mime_type;
    std::span<const std::uint8_t> bytes;
};
std::vector<std::uint8_t> encode_clipboard_items(std::span<const ClipboardItem> items);
// The same into memory of exactly `encoded_clipboard_items_size` bytes.
std::size_t encoded_clipboard_items_size(std::span<const ClipboardItem> items);
void encode_clipboard_items_into(std::span<const ClipboardItem> items, std::span<std::uint8_t> out);
// The same as pieces in order: the fixed-size fields, laid out in `fields` (which the pieces point
// into), between views of the items' own MIME types and bytes, so a writer needs no copy of the
// whole.
std::vector<std::span<const std::uint8_t>> clipboard_item_pieces(std::span<const ClipboardItem> items,
                                                                 std::vector<std::uint8_t>& fields);
// Views into `bytes`, which must outlive them.
Result<std::vector<ClipboardItemView>> decode_clipboard_items(std::span<const std::uint8_t> bytes);

}  // namespace brivanta::platform
