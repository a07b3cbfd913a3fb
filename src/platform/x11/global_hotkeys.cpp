/*
 * Grabs key combinations on the X root window and turns the key events they cause into hotkey
 * presses. Opening sets up a connection of its own, asks for detectable auto-repeat and finds the
 * Num Lock modifier, which registration needs. Registering grabs each keycode of the keysym under
 * each lock-key variant and stores those grabs under the caller's id. Taking presses drains the
 * connection's events and compares them with the stored grabs, so registrations and events meet in
 * one shared State.
 */
#include "platform/global_hotkeys.hpp"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <map>
#include <set>
#include <utility>

#include <fmt/format.h>

// xcb/xkb.h names two structure fields `explicit`, a C++ keyword.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

#include "platform/x11/connection.hpp"
#include "platform/x11/keyboard_mapping.hpp"

namespace brivanta::platform {

using core::Error;

namespace {

constexpr std::uint8_t kBadAccess = 10;
constexpr std::uint32_t kNumLockKeysym = 0xff7f;

// The exact pair given to the server when grabbing; the same pair is needed to release the grab.
struct Grab {
    xcb_keycode_t keycode = 0;
    std::uint16_t modifiers = 0;
};

struct Registration {
    std::vector<Grab> grabs;
    bool no_repeat = false;
};

// kHotkeyNoRepeat has no X modifier and drops out here; register_hotkey reads it separately.
// Control with Alt gives 4 | 8 = 12.
std::uint16_t x_modifiers(std::uint32_t modifiers) {
    std::uint16_t mask = 0;
    if (modifiers & kHotkeyControl) mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & kHotkeyAlt) mask |= XCB_MOD_MASK_1;
    if (modifiers & kHotkeyShift) mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & kHotkeyWin) mask |= XCB_MOD_MASK_4;
    return mask;
}

}  // namespace

struct GlobalHotkeys::State {
    explicit State(x11::Connection opened) : connection(std::move(opened)) {}

    x11::Connection connection;
    std::uint16_t num_lock = 0;
    // Grabs of different ids never overlap, because register_hotkey refuses that, so one press
    // matches at most one id.
    std::map<int, Registration> registrations;
    // Keys whose press we saw and whose release we did not: a second press is the auto-repeat.
    std::set<xcb_keycode_t> down;

    Result<std::vector<xcb_keycode_t>> keycodes_for(std::uint32_t keysym) {
        return x11::keycodes_for_keysym(connection, keysym);
    }

    // The modifier bit Num Lock sets on this server (Mod2 on most), 0 when no key gives it.
    void read_num_lock() {
        auto* c = connection.raw();
        auto codes = keycodes_for(kNumLockKeysym);
        auto reply = x11::own(xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
        // Without both answers num_lock stays 0, and register_hotkey then covers only the Caps
        // Lock variants.
        if (!codes || codes->empty() || !reply) return;
        const auto* map = xcb_get_modifier_mapping_keycodes(reply.get());
        const int per_modifier = reply->keycodes_per_modifier;
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int i = 0; i < per_modifier; ++i) {
                // The rows stand for Shift, Lock, Control and Mod1 to Mod5. Num Lock found in row
                // 4 gives 1 << 4 = 16, which is Mod2. Unused slots hold 0 and match nothing, as
                // keycodes start at 8.
                if (std::ranges::find(*codes, map[modifier * per_modifier + i]) != codes->end()) {
                    num_lock = static_cast<std::uint16_t>(1u << modifier);
                    return;
                }
            }
        }
    }

    // Returns once the server has processed the ungrabs: another client that is told the
    // combination is free (another connection, whose requests the server orders apart) can grab
    // it at once.
    void ungrab(const std::vector<Grab>& grabs) {
        for (const auto& grab : grabs) {
            xcb_ungrab_key(connection.raw(), grab.keycode, connection.root(), grab.modifiers);
        }
        connection.sync();
    }
};

GlobalHotkeys::GlobalHotkeys(std::unique_ptr<State> state) : state_(std::move(state)) {}
// State is a complete type only in this file, so the members that move or destroy it are defined
// here.
GlobalHotkeys::GlobalHotkeys(GlobalHotkeys&&) noexcept = default;
GlobalHotkeys& GlobalHotkeys::operator=(GlobalHotkeys&&) noexcept = default;
GlobalHotkeys::~GlobalHotkeys() {
    // A moved-from object has no state left and so nothing to release.
    if (!state_) return;
    for (const auto& [id, registration] : state_->registrations) state_->ungrab(registration.grabs);
}

Result<GlobalHotkeys> GlobalHotkeys::open() {
    BRIVANTA_TRY(auto connection, x11::Connection::open());
    auto state = std::make_unique<State>(std::move(connection));
    auto* c = state->connection.raw();
    // With detectable auto-repeat a held key sends presses without releases in between, so a
    // repeat is a press of a key that is still down.
    if (auto xkb = x11::own(xcb_xkb_use_extension_reply(c, xcb_xkb_use_extension(c, 1, 0), nullptr));
        xkb && xkb->supported) {
        auto flags = xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                                              XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0);
        // The reply is fetched only to consume it. On failure it is null, which free accepts, and
        // opening carries on.
        std::free(xcb_xkb_per_client_flags_reply(c, flags, nullptr));
    }
    state->read_num_lock();
    // The steps above tolerate missing replies, so this is where a lost connection is told apart
    // from a missing feature.
    BRIVANTA_TRY_VOID(state->connection.check_alive());
    return GlobalHotkeys(std::move(state));
}

Result<void> GlobalHotkeys::register_hotkey(int id, std::uint32_t modifiers, std::uint32_t keysym) {
    auto& state = *state_;
    if (state.registrations.contains(id)) {
        return Error::internal(fmt::format("热键编号 {} 已在使用", id));
    }
    BRIVANTA_TRY(auto keycodes, state.keycodes_for(keysym));
    if (keycodes.empty()) {
        return Error::unavailable({"键盘上没有这个按键", "The keyboard has no such key"});
    }
    const std::uint16_t base = x_modifiers(modifiers);
    // A grab fires only for its exact modifier state, so one grab would stop working while Caps
    // Lock or Num Lock is on. For Control+Alt with Num Lock on Mod2 the four masks are 12, 14, 28
    // and 30.
    std::vector<std::uint16_t> variants{base, static_cast<std::uint16_t>(base | XCB_MOD_MASK_LOCK)};
    if (state.num_lock != 0) {
        variants.push_back(static_cast<std::uint16_t>(base | state.num_lock));
        variants.push_back(static_cast<std::uint16_t>(base | state.num_lock | XCB_MOD_MASK_LOCK));
    }
    // X lets a client grab a combination it already grabbed (the grab is simply replaced), and
    // releasing either registration would then end both. As RegisterHotKey does, a combination
    // one of our own registrations holds is refused.
    for (const auto& [other_id, other] : state.registrations) {
        for (const auto& grab : other.grabs) {
            if (std::ranges::find(keycodes, grab.keycode) != keycodes.end() && std::ranges::find(variants, grab.modifiers) != variants.end()) {
                return Error::busy({"热键已被注册", "The hotkey is already registered"});
            }
        }
    }
    auto* c = state.connection.raw();
    std::vector<std::pair<Grab, xcb_void_cookie_t>> requests;
    for (const auto keycode : keycodes) {
        for (const auto mask : variants) {
            requests.emplace_back(Grab{keycode, mask},
                                  xcb_grab_key_checked(c, 1, state.connection.root(), mask, keycode,
                                                       XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        }
    }
    std::vector<Grab> granted;
    std::optional<Error> failure;
    // Checking goes on after a failure because granted must hold each grab that succeeded, or the
    // rollback would leave some behind. Only the first error is reported.
    for (auto& [grab, cookie] : requests) {
        if (auto error = x11::own(xcb_request_check(c, cookie))) {
            if (!failure) {
                failure = error->error_code == kBadAccess
                              ? Error::busy({"热键已被其他程序占用", "The hotkey is already taken by another program"})
                              : x11::x_request_error(*error, state.connection.root(), "Grabbing the hotkey", "注册热键");
            }
            continue;
        }
        granted.push_back(grab);
    }
    // A hotkey is held in all its variants or not at all; otherwise it would work or not depending
    // on the lock keys.
    if (failure) {
        state.ungrab(granted);
        return *std::move(failure);
    }
    // xcb_request_check also returns null on a broken connection, so without this test failed
    // grabs would look granted.
    BRIVANTA_TRY_VOID(state.connection.check_alive());
    state.registrations.emplace(id, Registration{std::move(granted), (modifiers & kHotkeyNoRepeat) != 0});
    return {};
}

Result<void> GlobalHotkeys::unregister_hotkey(int id) {
    auto& state = *state_;
    const auto found = state.registrations.find(id);
    if (found == state.registrations.end()) {
        return Error::not_found({"热键未注册", "The hotkey is not registered"});
    }
    state.ungrab(found->second.grabs);
    // The entry goes last, since the ungrab above still reads its grabs.
    state.registrations.erase(found);
    return state.connection.check_alive();
}

int GlobalHotkeys::file_descriptor() const { return state_->connection.file_descriptor(); }

Result<std::vector<HotkeyPress>> GlobalHotkeys::take_presses() {
    auto& state = *state_;
    std::vector<HotkeyPress> presses;
    // Polling does not block, and null means either an empty queue or a lost connection;
    // check_alive after the loop separates the two.
    while (auto event = x11::own(xcb_poll_for_event(state.connection.raw()))) {
        const auto type = event->response_type & 0x7f;
        if (type == XCB_KEY_RELEASE) {
            state.down.erase(reinterpret_cast<const xcb_key_release_event_t*>(event.get())->detail);
            continue;
        }
        if (type != XCB_KEY_PRESS) continue;
        const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event.get());
        // insert reports false for a key already in the set. Press, press, release of one key
        // therefore yields one hotkey press with no_repeat and two without it.
        const bool repeat = !state.down.insert(press->detail).second;
        // The low eight bits are the modifiers; mouse buttons and the XKB layout group lie above
        // them. Control+Alt in the second layout arrives as 0x200C and must become 0x0C to equal a
        // stored grab.
        const auto wanted = static_cast<std::uint16_t>(press->state & 0xff);
        for (const auto& [id, registration] : state.registrations) {
            const bool match = std::ranges::any_of(registration.grabs, [&](const Grab& grab) {
                return grab.keycode == press->detail && grab.modifiers == wanted;
            });
            if (match && !(repeat && registration.no_repeat)) presses.push_back({id});
        }
    }
    BRIVANTA_TRY_VOID(state.connection.check_alive());
    return presses;
}

}  // namespace brivanta::platform
