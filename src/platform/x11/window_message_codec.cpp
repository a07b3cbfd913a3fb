/*
 * Translates between WindowMessage and the X client message that carries it; sending and receiving
 * are left to the caller. A close travels as the standard WM_DELETE_WINDOW protocol in both
 * directions, so it works with clients and window managers that know nothing of
 * kWindowMessageAtom. Other messages use that private type, and decoding ignores events that fit
 * neither form.
 */
#include "platform/x11/window_message_codec.hpp"

#include <cstring>

namespace brivanta::platform::x11 {
namespace {

std::uint32_t low_word(std::uint64_t value) { return static_cast<std::uint32_t>(value & 0xFFFF'FFFFu); }
std::uint32_t high_word(std::uint64_t value) { return static_cast<std::uint32_t>(value >> 32); }
std::uint64_t join_words(std::uint32_t low, std::uint32_t high) {
    // The cast must precede the shift, since shifting a 32-bit value by 32 is undefined.
    // 0x1'0000'0002 splits into low 2 and high 1 and joins back to the same value.
    return static_cast<std::uint64_t>(high) << 32 | low;
}

}  // namespace

Result<xcb_client_message_event_t> encode_window_message(Connection& connection,
                                                         const WindowMessage& message) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = message.target;
    // A close has no room for parameters: wparam and lparam are dropped here and decode as 0.
    if (message.message == kWmClose) {
        BRIVANTA_TRY(event.type, connection.atom("WM_PROTOCOLS"));
        BRIVANTA_TRY(event.data.data32[0], connection.atom("WM_DELETE_WINDOW"));
        event.data.data32[1] = XCB_CURRENT_TIME;
        return event;
    }
    BRIVANTA_TRY(event.type, connection.atom(kWindowMessageAtom));
    event.data.data32[0] = message.message;
    // The word order must match the join_words() calls in decode_window_message().
    event.data.data32[1] = low_word(message.wparam);
    event.data.data32[2] = high_word(message.wparam);
    event.data.data32[3] = low_word(message.lparam);
    event.data.data32[4] = high_word(message.lparam);
    return event;
}

std::optional<WindowMessage> decode_window_message(Connection& connection,
                                                   const xcb_generic_event_t& event) {
    // The top bit marks events that came through SendEvent, which is how every posted message
    // arrives; it is not part of the type.
    if ((event.response_type & 0x7F) != XCB_CLIENT_MESSAGE) return std::nullopt;
    xcb_client_message_event_t message{};
    // Copied rather than cast to respect aliasing; the generic event is at least as large as the
    // client message.
    std::memcpy(&message, &event, sizeof message);
    if (message.format != 32) return std::nullopt;
    // A failed atom lookup counts as no match and is not reported as an error.
    auto own_type = connection.atom(kWindowMessageAtom);
    if (own_type && message.type == *own_type) {
        const auto& words = message.data.data32;
        return WindowMessage{message.window, words[0], join_words(words[1], words[2]),
                             join_words(words[3], words[4])};
    }
    auto protocols = connection.atom("WM_PROTOCOLS");
    auto delete_window = connection.atom("WM_DELETE_WINDOW");
    // Other WM_PROTOCOLS messages, such as WM_TAKE_FOCUS, share this type, so the first word must
    // be compared too.
    if (protocols && delete_window && message.type == *protocols &&
        message.data.data32[0] == *delete_window) {
        return WindowMessage{message.window, kWmClose, 0, 0};
    }
    return std::nullopt;
}

}  // namespace brivanta::platform::x11
