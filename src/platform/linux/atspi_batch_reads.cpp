#include "platform/linux/atspi_batch_reads.hpp"

#include <array>
#include <cstring>
#include <utility>

namespace brivanta::platform {
namespace {

constexpr char kAccessibleInterface[] = "org.a11y.atspi.Accessible";
constexpr char kComponentInterface[] = "org.a11y.atspi.Component";

// A sent call whose answer has not been taken; dropping it cancels the call.
class PendingCall {
public:
    PendingCall() = default;
    explicit PendingCall(DBusPendingCall* call) : call_(call) {}
    PendingCall(PendingCall&& other) noexcept : call_(std::exchange(other.call_, nullptr)) {}
    PendingCall& operator=(PendingCall&& other) noexcept {
        std::swap(call_, other.call_);
        return *this;
    }
    PendingCall(const PendingCall&) = delete;
    PendingCall& operator=(const PendingCall&) = delete;
    ~PendingCall() {
        if (!call_) return;
        dbus_pending_call_cancel(call_);
        dbus_pending_call_unref(call_);
    }
    DBusPendingCall* get() const { return call_; }

private:
    DBusPendingCall* call_ = nullptr;
};

class Message {
public:
    explicit Message(DBusMessage* message) : message_(message) {}
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;
    ~Message() {
        if (message_) dbus_message_unref(message_);
    }
    DBusMessage* get() const { return message_; }

private:
    DBusMessage* message_;
};

PendingCall send_call(AtspiAccessible* element, const char* interface, const char* method, int timeout_ms,
                      std::optional<dbus_uint32_t> argument) {
    const auto* object = ATSPI_OBJECT(element);
    if (!object->app || !object->app->bus || !object->app->bus_name || !object->path) return {};
    const Message message(dbus_message_new_method_call(object->app->bus_name, object->path, interface, method));
    if (!message.get()) return {};
    if (argument && !dbus_message_append_args(message.get(), DBUS_TYPE_UINT32, &*argument, DBUS_TYPE_INVALID)) return {};
    DBusPendingCall* pending = nullptr;
    if (!dbus_connection_send_with_reply(object->app->bus, message.get(), &pending, timeout_ms)) return {};
    return PendingCall(pending);
}

// The answer of a sent call, or why there is none.
struct Answer {
    std::optional<Message> reply;
    std::string error;  // empty with a reply
};

Answer await_answer(PendingCall& call) {
    if (!call.get()) return {std::nullopt, "not sent"};
    dbus_pending_call_block(call.get());
    DBusMessage* reply = dbus_pending_call_steal_reply(call.get());
    call = PendingCall();
    if (!reply) return {std::nullopt, "no reply"};
    if (dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_ERROR) {
        std::string name = dbus_message_get_error_name(reply) ? dbus_message_get_error_name(reply) : "error";
        dbus_message_unref(reply);
        return {std::nullopt, std::move(name)};
    }
    return {std::optional<Message>(std::in_place, reply), {}};
}

bool read_role(DBusMessage* reply, AtspiRole& role) {
    dbus_uint32_t value = 0;
    if (!dbus_message_get_args(reply, nullptr, DBUS_TYPE_UINT32, &value, DBUS_TYPE_INVALID)) return false;
    role = static_cast<AtspiRole>(value);
    return true;
}

// The state set travels as an array of 32-bit words, state n being bit n % 32 of word n / 32.
bool read_states(DBusMessage* reply, AtspiChildRead& read) {
    DBusMessageIter iter;
    if (!dbus_message_iter_init(reply, &iter) || dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_ARRAY) return false;
    DBusMessageIter words;
    dbus_message_iter_recurse(&iter, &words);
    std::array<dbus_uint32_t, 2> bits{};
    for (std::size_t i = 0; dbus_message_iter_get_arg_type(&words) == DBUS_TYPE_UINT32; ++i) {
        dbus_uint32_t word = 0;
        dbus_message_iter_get_basic(&words, &word);
        if (i < bits.size()) bits[i] = word;
        dbus_message_iter_next(&words);
    }
    const auto has = [&](AtspiStateType state) {
        const auto n = static_cast<unsigned>(state);
        return (bits[n / 32] >> (n % 32) & 1U) != 0;
    };
    read.showing = has(ATSPI_STATE_SHOWING);
    read.selected = has(ATSPI_STATE_SELECTED);
    return true;
}

bool read_extents(DBusMessage* reply, AtspiRect& rect) {
    DBusMessageIter iter;
    if (!dbus_message_iter_init(reply, &iter) || dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_STRUCT) return false;
    DBusMessageIter fields;
    dbus_message_iter_recurse(&iter, &fields);
    std::array<dbus_int32_t, 4> values{};
    for (auto& value : values) {
        if (dbus_message_iter_get_arg_type(&fields) != DBUS_TYPE_INT32) return false;
        dbus_message_iter_get_basic(&fields, &value);
        dbus_message_iter_next(&fields);
    }
    rect = {values[0], values[1], values[2], values[3]};
    return true;
}

bool no_such_method(const std::string& error) {
    return error == DBUS_ERROR_UNKNOWN_METHOD || error == DBUS_ERROR_UNKNOWN_INTERFACE;
}

struct SentReads {
    PendingCall role, states, extents;
};

}  // namespace

AtspiBatchOutcome read_children_batched(std::span<AtspiAccessible* const> elements, int timeout_ms,
                                        std::chrono::steady_clock::time_point deadline) {
    std::vector<SentReads> sent;
    sent.reserve(elements.size());
    for (auto* element : elements) {
        sent.push_back({send_call(element, kAccessibleInterface, "GetRole", timeout_ms, std::nullopt),
                        send_call(element, kAccessibleInterface, "GetState", timeout_ms, std::nullopt),
                        send_call(element, kComponentInterface, "GetExtents", timeout_ms,
                                  static_cast<dbus_uint32_t>(ATSPI_COORD_TYPE_SCREEN))});
    }
    AtspiBatchOutcome outcome;
    outcome.reads.reserve(sent.size());
    for (auto& calls : sent) {
        if (std::chrono::steady_clock::now() >= deadline) break;
        AtspiChildRead read;
        const auto role = await_answer(calls.role);
        if (!role.reply || !read_role(role.reply->get(), read.role)) {
            outcome.failure = AtspiCallFailure{"GetRole", role.reply ? "reply" : role.error};
            break;
        }
        const auto states = await_answer(calls.states);
        if (!states.reply || !read_states(states.reply->get(), read)) {
            outcome.failure = AtspiCallFailure{"GetState", states.reply ? "reply" : states.error};
            break;
        }
        // An element without the Component interface has no extents.
        const auto extents = await_answer(calls.extents);
        if (extents.reply) {
            AtspiRect rect{};
            if (!read_extents(extents.reply->get(), rect)) {
                outcome.failure = AtspiCallFailure{"GetExtents", "reply"};
                break;
            }
            read.extents = rect;
        } else if (!no_such_method(extents.error)) {
            outcome.failure = AtspiCallFailure{"GetExtents", extents.error};
            break;
        }
        outcome.reads.push_back(read);
    }
    return outcome;
}

}  // namespace brivanta::platform
