#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "kestrelwire/x11/listener.hpp"
#include "platform/process.hpp"

namespace kestrelwire {
namespace {

using namespace std::chrono_literals;

constexpr Key kLCtrl{0xA2};
constexpr Key kLShift{0xA0};
constexpr Key kA{0x41};
constexpr Key kB{0x42};

// Synthetic input as a user would type it. xdotool waits for the server before it exits, so the
// input has been dispatched when this returns.
void xdotool(const std::string& arguments) {
    const auto program = std::filesystem::path("/usr/bin/xdotool");
    std::vector<std::string> args;
    for (std::size_t start = 0; start < arguments.size();) {
        const auto end = arguments.find(' ', start);
        args.push_back(arguments.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    auto process = brivanta::platform::Process::spawn({program, args, {}});
    ASSERT_TRUE(process);
    auto code = process->wait(10'000);
    ASSERT_TRUE(code && code->has_value() && **code == 0);
}

// Under a virtual X server every event comes from the XTEST device: the listener is told to take
// that input as physical, except where a test is about synthetic input itself.
ListenerOptions xtest_as_physical() {
    ListenerOptions options;
    options.treat_xtest_as_physical = true;
    return options;
}

InputListener start_listener(const ListenerOptions& options = xtest_as_physical()) {
    auto listener = InputListener::start(options);
    EXPECT_TRUE(listener) << (listener ? "" : listener.error());
    auto started = listener->receive(5s);
    EXPECT_TRUE(started && std::holds_alternative<Started>(*started));
    return std::move(*listener);
}

// Waits for the first event of type T, skipping progress notes; none when none comes in time.
template <class T>
std::optional<T> wait_for(InputListener& listener, std::chrono::milliseconds timeout = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        auto event = listener.receive(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
        if (!event) break;
        if (auto* wanted = std::get_if<T>(&*event)) return *wanted;
    }
    return std::nullopt;
}

// Types Ctrl+A and answers the id of the binding it fired; none when nothing fired in time.
std::optional<std::uint64_t> type_ctrl_a(InputListener& listener) {
    xdotool("keydown ctrl key a keyup ctrl");
    auto fired = wait_for<Triggered>(listener);
    if (!fired) return std::nullopt;
    return fired->id;
}

// Commands are applied in order and after the input that came before them: a status answer means
// everything sent and typed before it took effect, and other programs have what the listener
// handed on.
void settle(InputListener& listener) {
    ASSERT_FALSE(listener.send(QueryStatus{}));
    ASSERT_TRUE(wait_for<ListenerStatus>(listener));
}

// The events that came before a status answer, and the answer.
struct Settled {
    std::vector<ListenerEvent> events;
    ListenerStatus status;

    template <class T>
    int count() const {
        int n = 0;
        for (const auto& event : events) n += std::holds_alternative<T>(event);
        return n;
    }
};

Settled settle_and_collect(InputListener& listener) {
    Settled out;
    EXPECT_FALSE(listener.send(QueryStatus{}));
    for (auto event = listener.receive(5s); event; event = listener.receive(5s)) {
        if (auto* status = std::get_if<ListenerStatus>(&*event)) {
            out.status = *status;
            return out;
        }
        out.events.push_back(std::move(*event));
    }
    ADD_FAILURE() << "no status answer";
    return out;
}

std::vector<std::string> error_texts(const Settled& settled) {
    std::vector<std::string> out;
    for (const auto& event : settled.events) {
        if (const auto* error = std::get_if<ListenerError>(&event)) out.push_back(error->text);
    }
    return out;
}

// A focused window of our own that records which keys reach it.
class KeyWitness {
public:
    struct KeyEvent {
        bool press;
        std::uint32_t keysym;
        friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
        friend void PrintTo(const KeyEvent& event, std::ostream* out) {
            *out << (event.press ? "press 0x" : "release 0x") << std::hex << event.keysym << std::dec;
        }
    };

    KeyWitness() : connection_(xcb_connect(nullptr, nullptr)) {
        const auto* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        const std::uint32_t mask = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 200, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &mask);
        xcb_map_window(connection_, window_);
        xcb_flush(connection_);
        activate();
        xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
        auto* mapping = xcb_get_keyboard_mapping_reply(
            connection_, xcb_get_keyboard_mapping(connection_, xcb_get_setup(connection_)->min_keycode,
                                                  static_cast<std::uint8_t>(xcb_get_setup(connection_)->max_keycode -
                                                                            xcb_get_setup(connection_)->min_keycode + 1)),
            nullptr);
        const auto* syms = xcb_get_keyboard_mapping_keysyms(mapping);
        for (int i = 0; i < xcb_get_keyboard_mapping_keysyms_length(mapping); i += mapping->keysyms_per_keycode)
            keysym_of_[static_cast<std::uint8_t>(xcb_get_setup(connection_)->min_keycode + i / mapping->keysyms_per_keycode)] = syms[i];
        std::free(mapping);
    }
    ~KeyWitness() { xcb_disconnect(connection_); }

    // The key events that arrived since the last call, in order. Settle the listener first: the
    // server has then dispatched everything the listener handed on, and a round trip of our own
    // brings in every event it sent us before.
    std::vector<KeyEvent> take() {
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        std::vector<KeyEvent> out;
        while (auto* event = xcb_poll_for_event(connection_)) {
            const auto type = event->response_type & 0x7f;
            if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE)
                out.push_back({type == XCB_KEY_PRESS, keysym_of_[reinterpret_cast<xcb_key_press_event_t*>(event)->detail]});
            std::free(event);
        }
        return out;
    }

    // The keysyms of the presses among them.
    std::vector<std::uint32_t> presses() {
        std::vector<std::uint32_t> out;
        for (const auto& event : take()) {
            if (event.press) out.push_back(event.keysym);
        }
        return out;
    }

    xcb_connection_t* connection() const { return connection_; }
    xcb_window_t window() const { return window_; }

private:
    xcb_atom_t atom(const char* name) {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
            &std::free);
        return reply ? reply->atom : XCB_NONE;
    }

    xcb_window_t active_window(xcb_window_t root, xcb_atom_t active) {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, root, active, XCB_ATOM_WINDOW, 0, 1), nullptr),
            &std::free);
        if (!reply || xcb_get_property_value_length(reply.get()) < 4) return XCB_NONE;
        return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    }

    // Asks the window manager to make our window the active one, and waits until it has. A window
    // manager still starting up under load drops the request, so it is repeated until it holds.
    void activate() {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const xcb_atom_t active = atom("_NET_ACTIVE_WINDOW");
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (active_window(root, active) != window_ && std::chrono::steady_clock::now() < deadline) {
            xcb_client_message_event_t message{};
            message.response_type = XCB_CLIENT_MESSAGE;
            message.format = 32;
            message.window = window_;
            message.type = active;
            message.data.data32[0] = 2;  // the request comes from a pager-like tool
            message.data.data32[1] = XCB_CURRENT_TIME;
            xcb_send_event(connection_, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&message));
            xcb_flush(connection_);
            std::this_thread::sleep_for(50ms);
        }
        EXPECT_EQ(active_window(root, active), window_) << "the window manager never activated the test window";
    }

    xcb_connection_t* connection_;
    xcb_window_t window_ = 0;
    std::map<std::uint8_t, std::uint32_t> keysym_of_;
};

constexpr std::uint32_t kKeysymA = 'a';
constexpr std::uint32_t kKeysymB = 'b';
constexpr std::uint32_t kKeysymC = 'c';
constexpr std::uint32_t kKeysymControlL = 0xffe3;

TEST(InputListener, AChordTriggersItsBinding) {
    auto listener = start_listener();
    ASSERT_FALSE(listener.send(SetBindings{{TriggerBinding{{kLCtrl}, 7, TriggerButton{kA}}}}));
    settle(listener);
    xdotool("keydown ctrl keydown a keyup a keyup ctrl");
    auto fired = wait_for<Triggered>(listener);
    ASSERT_TRUE(fired);
    EXPECT_EQ(fired->id, 7u);
    // Plain "a" without Ctrl fires nothing.
    xdotool("key a");
    settle(listener);
    EXPECT_FALSE(listener.try_receive());
}

TEST(InputListener, RefusesInvalidBindingsAndKeepsTheOldOnes) {
    auto listener = start_listener();
    ASSERT_FALSE(listener.send(SetBindings{{TriggerBinding{{kLCtrl}, 1, TriggerButton{kA}}}}));
    ASSERT_FALSE(listener.send(SetBindings{{TriggerBinding{{kA}, 2, TriggerButton{kA}}}}));
    auto error = wait_for<ListenerError>(listener);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text, "目标键不能同时作为当前组合的前缀，请调整组合后重试。");
    EXPECT_EQ(type_ctrl_a(listener), 1u);
}

TEST(InputListener, RecordingReturnsThePressedChord) {
    auto listener = start_listener();
    ASSERT_FALSE(listener.send(StartRecording{}));
    settle(listener);
    xdotool("keydown ctrl keydown shift keydown a keyup a keyup shift keyup ctrl");
    auto recorded = wait_for<Recorded>(listener);
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->binding, (TriggerBinding{{kLShift, kLCtrl}, 0, TriggerButton{kA}}));
    // Bindings are accepted again once the recording is over, and take effect.
    ASSERT_FALSE(listener.send(SetBindings{{TriggerBinding{{kLCtrl}, 9, TriggerButton{kA}}}}));
    EXPECT_EQ(error_texts(settle_and_collect(listener)), std::vector<std::string>{});
    EXPECT_EQ(type_ctrl_a(listener), 9u);
}

TEST(InputListener, EscapeCancelsARecording) {
    auto listener = start_listener();
    ASSERT_FALSE(listener.send(StartRecording{}));
    settle(listener);
    xdotool("key Escape");
    EXPECT_TRUE(wait_for<RecordingCancelled>(listener));
}

TEST(InputListener, RecordingKeepsEveryKeyFromTheWindowWhenAKeyHeldAtItsStartIsReleased) {
    KeyWitness witness;
    auto listener = start_listener();
    // The Enter that pressed "Record" is still down when the recording starts.
    xdotool("keydown Return");
    ASSERT_FALSE(listener.send(StartRecording{}));
    settle(listener);
    (void)witness.take();
    xdotool("keyup Return");
    settle(listener);
    xdotool("keydown ctrl keydown a keyup a keyup ctrl");
    auto recorded = wait_for<Recorded>(listener);
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->binding, (TriggerBinding{{kLCtrl}, 0, TriggerButton{kA}}));
    settle(listener);
    EXPECT_EQ(witness.take(), std::vector<KeyWitness::KeyEvent>{});
}

TEST(InputListener, StopsWithinItsBoundWhileAHiddenKeyIsDown) {
    auto listener = start_listener();
    ASSERT_FALSE(listener.send(SetBindings{{TriggerBinding{{kLCtrl}, 7, TriggerButton{kA}}}}));
    settle(listener);
    xdotool("keydown ctrl keydown a");
    ASSERT_FALSE(listener.send(QueryStatus{}));
    auto status = wait_for<ListenerStatus>(listener);
    ASSERT_TRUE(status);
    // The A that completed the chord was held back; the Ctrl before it reached the window.
    EXPECT_EQ(status->swallowed, std::vector<TriggerButton>{kA});
    const auto begin = std::chrono::steady_clock::now();
    listener.stop();
    // The bound is two seconds; a wide margin keeps a loaded machine from failing the test.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 10s);
    xdotool("keyup a keyup ctrl");
}

TEST(InputListener, AHeldBackTerminalThatCompletesNoChordIsHandedOn) {
    KeyWitness witness;
    auto listener = start_listener();
    // "C" with "B" held: C is grabbed in every modifier state.
    ASSERT_FALSE(listener.send(SetBindings{{TriggerBinding{{kB}, 3, TriggerButton{Key{0x43}}}}}));
    settle(listener);
    // The lone C came to us and was handed on by the server itself, unchanged.
    xdotool("key c");
    settle(listener);
    EXPECT_EQ(witness.take(), (std::vector<KeyWitness::KeyEvent>{{true, kKeysymC}, {false, kKeysymC}}));
    xdotool("keydown b key c keyup b");
    EXPECT_TRUE(wait_for<Triggered>(listener));
    settle(listener);
    // B reached the window; the C that completed the chord did not.
    EXPECT_EQ(witness.presses(), std::vector<std::uint32_t>{kKeysymB});
}

TEST(InputListener, ABrokenPrefixReachesTheWindowInOrder) {
    KeyWitness witness;
    auto listener = start_listener();
    ASSERT_FALSE(listener.send(SetBindings{{TriggerBinding{{kLCtrl}, 7, TriggerButton{kA}}}}));
    settle(listener);
    xdotool("keydown ctrl key b keyup ctrl");
    const auto settled = settle_and_collect(listener);
    EXPECT_EQ(witness.presses(), (std::vector<std::uint32_t>{kKeysymControlL, kKeysymB}));
    EXPECT_TRUE(settled.events.empty());
}

TEST(InputListener, AKeyDownAtStartBlocksChordsUntilReleased) {
    xdotool("keydown ctrl");
    auto listener = start_listener();
    ASSERT_FALSE(listener.send(SetBindings{{TriggerBinding{{kLCtrl}, 7, TriggerButton{kA}}}}));
    settle(listener);
    xdotool("key a keyup ctrl");
    settle(listener);
    EXPECT_FALSE(listener.try_receive());
    EXPECT_EQ(type_ctrl_a(listener), 7u);
}

TEST(InputListener, AChordBegunInOneWindowNeverCompletesInAnother) {
    auto listener = start_listener();
    ASSERT_FALSE(listener.send(SetBindings{{TriggerBinding{{kLCtrl}, 7, TriggerButton{kA}}}}));
    settle(listener);
    xdotool("keydown ctrl");
    KeyWitness other_window;  // activating it changes the foreground window
    xdotool("key a keyup ctrl");
    ASSERT_FALSE(listener.send(QueryStatus{}));
    auto status = wait_for<ListenerStatus>(listener);
    ASSERT_TRUE(status);
    EXPECT_GE(status->foreground_changes, 1u);
    EXPECT_TRUE(status->down.empty());
    xdotool("keydown ctrl key a keyup ctrl");
    // Exactly one firing: the chord that spanned the change of window fired nothing.
    EXPECT_EQ(settle_and_collect(listener).count<Triggered>(), 1);
}

TEST(InputListener, SyntheticInputOfOtherProgramsIsCountedButNeitherMatchedNorHidden) {
    KeyWitness witness;
    auto listener = start_listener(ListenerOptions{});
    ASSERT_FALSE(listener.send(SetBindings{{TriggerBinding{{kLCtrl}, 7, TriggerButton{kA}}}}));
    settle(listener);
    // The grab for A takes the synthetic press too; it is handed on untouched.
    xdotool("keydown ctrl key a keyup ctrl mousemove_relative 3 3");
    const auto settled = settle_and_collect(listener);
    EXPECT_EQ(settled.count<Triggered>(), 0);
    EXPECT_GE(settled.status.keyboard_events, 4u);
    EXPECT_GE(settled.status.mouse_events, 1u);
    EXPECT_TRUE(settled.status.mouse_idle_ms);
    EXPECT_EQ(settled.status.injected_foreign, settled.status.keyboard_events + settled.status.mouse_events);
    EXPECT_TRUE(settled.status.down.empty());
    EXPECT_TRUE(settled.status.swallowed.empty());
    EXPECT_EQ(witness.presses(), (std::vector<std::uint32_t>{kKeysymControlL, kKeysymA}));
}

TEST(InputListener, SyntheticInputOfOtherProgramsIsNeverRecorded) {
    auto listener = start_listener(ListenerOptions{});
    ASSERT_FALSE(listener.send(StartRecording{}));
    settle(listener);
    xdotool("keydown ctrl key b keyup ctrl key Escape");
    ASSERT_FALSE(listener.send(CancelRecording{}));
    const auto settled = settle_and_collect(listener);
    EXPECT_EQ(settled.events.size(), 1u);
    EXPECT_EQ(settled.count<RecordingCancelled>(), 1);
    EXPECT_TRUE(settled.status.swallowed.empty());
    EXPECT_EQ(settled.status.injected_foreign, 6u);
}

TEST(InputListener, ARefusedReplayPausesMatchingUntilReenabled) {
    auto options = xtest_as_physical();
    options.refused_synthetic_input = 0;
    auto listener = start_listener(options);
    ASSERT_FALSE(listener.send(SetBindings{{TriggerBinding{{kLCtrl}, 7, TriggerButton{kA}}}}));
    settle(listener);
    // While the chord's A is held, its grab takes B, which must be handed on with synthetic input.
    xdotool("keydown ctrl keydown a keydown b");
    auto settled = settle_and_collect(listener);
    EXPECT_EQ(settled.count<Triggered>(), 1);
    EXPECT_EQ(error_texts(settled),
              std::vector<std::string>{"输入补发失败（0/1），监听已暂停；请检查目标应用权限后重新启用"});
    EXPECT_EQ(settled.status.replay_failures, 1u);
    EXPECT_EQ(settled.status.swallowed, (std::vector<TriggerButton>{kA, kB}));

    xdotool("keyup b keyup a keyup ctrl");
    EXPECT_TRUE(settle_and_collect(listener).status.swallowed.empty());
    xdotool("keydown ctrl key a keyup ctrl");
    EXPECT_EQ(settle_and_collect(listener).count<Triggered>(), 0);

    ASSERT_FALSE(listener.send(SetEnabled{true}));
    EXPECT_EQ(type_ctrl_a(listener), 7u);
}

TEST(InputListener, ARefusedReplayReleasesWhatGotThrough) {
    auto options = xtest_as_physical();
    options.refused_synthetic_input = 1;  // a wheel notch's release, after its press went through
    auto listener = start_listener(options);
    ASSERT_FALSE(listener.send(SetBindings{{TriggerBinding{{kLCtrl}, 5, TriggerButton{MouseButton::left}}}}));
    settle(listener);
    // While the chord's left button is held, its grab takes the wheel notch, which must be
    // handed on with a synthetic press and release of the wheel button.
    xdotool("keydown ctrl mousedown 1 click 4");
    const auto settled = settle_and_collect(listener);
    EXPECT_EQ(settled.count<Triggered>(), 1);
    EXPECT_EQ(error_texts(settled),
              std::vector<std::string>{"输入补发失败（0/1），监听已暂停；请检查目标应用权限后重新启用"});
    // The wheel button whose press got through is up again.
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(nullptr, nullptr),
                                                                             &xcb_disconnect);
    const auto root = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data->root;
    std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> pointer(
        xcb_query_pointer_reply(connection.get(), xcb_query_pointer(connection.get(), root), nullptr), &std::free);
    ASSERT_TRUE(pointer);
    EXPECT_EQ(pointer->mask & XCB_BUTTON_MASK_4, 0);
    xdotool("mouseup 1 keyup ctrl");
}

TEST(InputListener, NoRecordingStartsWhileAnotherProgramHoldsTheKeyboard) {
    KeyWitness other_program;
    auto listener = start_listener();
    std::unique_ptr<xcb_grab_keyboard_reply_t, decltype(&std::free)> grab(
        xcb_grab_keyboard_reply(other_program.connection(),
                                xcb_grab_keyboard(other_program.connection(), 0, other_program.window(),
                                                  XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                nullptr),
        &std::free);
    ASSERT_TRUE(grab && grab->status == XCB_GRAB_STATUS_SUCCESS);
    ASSERT_FALSE(listener.send(StartRecording{}));
    EXPECT_EQ(error_texts(settle_and_collect(listener)),
              std::vector<std::string>{"键盘或鼠标已被其它程序独占，无法开始录制"});
    xcb_ungrab_keyboard(other_program.connection(), XCB_CURRENT_TIME);
    xcb_flush(other_program.connection());
    // No recording is active: bindings are accepted.
    ASSERT_FALSE(listener.send(SetBindings{{}}));
    EXPECT_EQ(error_texts(settle_and_collect(listener)), std::vector<std::string>{});
}

}  // namespace
}  // namespace kestrelwire
