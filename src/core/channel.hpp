#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "core/error.hpp"

namespace brivanta::core {

// A channel between threads: values arrive in the order they were sent. Either end notices when
// the other is gone: a send to a receiver that has ended fails, and a receive from a channel whose
// senders have all ended fails once it is empty. The capacity bounds the values waiting; a send
// to a full channel fails at once rather than blocking, so a one-message channel (the default)
// tells a second send apart from the first. Usage:
//   auto [sender, receiver] = Channel<Result<void>>::make();
//   worker = NamedThread("brivanta-…", [sender = std::move(sender)](CancelToken) { …
//   sender.send(ok()); … }); BRIVANTA_TRY(auto ready,
//   receiver.receive(std::chrono::milliseconds(500)));
template <class T> class Channel {
    struct State {
        explicit State(std::size_t limit) : capacity(limit) {}
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<T> values;
        const std::size_t capacity;
        bool sender_open = true;
        bool receiver_open = true;
    };

    // One end of the channel; dropping it marks that end closed and wakes whoever waits.
    struct End {
        End(std::shared_ptr<State> shared, bool State::*flag)
            : state(std::move(shared)), open(flag) {}
        End(const End&) = delete;
        End& operator=(const End&) = delete;
        ~End() {
            std::lock_guard lock(state->mutex);
            (*state).*open = false;
            state->changed.notify_all();
        }
        std::shared_ptr<State> state;
        bool State::*open;
    };

public:
    static constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max();

    // The sending end. Copies share it; it closes when the last copy drops.
    class Sender {
    public:
        // False when the receiver has ended or `capacity` values are waiting already.
        bool send(T value) const {
            if (!end_) return false; // moved from
            State& state = *end_->state;
            std::lock_guard lock(state.mutex);
            if (!state.receiver_open || state.values.size() >= state.capacity) return false;
            state.values.push_back(std::move(value));
            state.changed.notify_all();
            return true;
        }

        enum class Offer { sent, full, closed };
        // Like `send`, but tells a full channel from an ended receiver and leaves `value` with the
        // caller unless it was sent, so a producer can do other work and offer it again.
        Offer offer(T& value) const {
            if (!end_) return Offer::closed;
            State& state = *end_->state;
            std::lock_guard lock(state.mutex);
            if (!state.receiver_open) return Offer::closed;
            if (state.values.size() >= state.capacity) return Offer::full;
            state.values.push_back(std::move(value));
            state.changed.notify_all();
            return Offer::sent;
        }

        // Waits while the channel is full; false when the receiver has ended.
        bool send_waiting(T value) const {
            if (!end_) return false;
            State& state = *end_->state;
            std::unique_lock lock(state.mutex);
            state.changed.wait(lock, [&state] { return !state.receiver_open || state.values.size() < state.capacity; });
            if (!state.receiver_open) return false;
            state.values.push_back(std::move(value));
            state.changed.notify_all();
            return true;
        }

        // False once the receiver has ended: work whose results nobody takes can stop.
        bool receiver_open() const {
            if (!end_) return false;
            std::lock_guard lock(end_->state->mutex);
            return end_->state->receiver_open;
        }

    private:
        friend class Channel;
        explicit Sender(std::shared_ptr<State> state)
            : end_(std::make_shared<End>(std::move(state), &State::sender_open)) {}
        std::shared_ptr<End> end_;
    };

    // The receiving end, owned by one place; dropping or closing it ends the channel for senders
    // (values still waiting are dropped).
    class Receiver {
    public:
        // Waits for the next value, without limit when `limit` is empty: a `timeout` error when
        // the limit passes, an internal error when every sender ended without sending.
        Result<T> receive(std::optional<std::chrono::milliseconds> limit) {
            if (!end_) return closed();
            State& state = *end_->state;
            std::unique_lock lock(state.mutex);
            const auto arrived = [&state] { return !state.values.empty() || !state.sender_open; };
            if (!limit) {
                state.changed.wait(lock, arrived);
            } else if (!state.changed.wait_for(lock, *limit, arrived)) {
                return Error::untranslated(ErrorKind::timeout, "timed out waiting on channel");
            }
            if (state.values.empty()) return closed();
            T value = std::move(state.values.front());
            state.values.pop_front();
            state.changed.notify_all();  // a sender may wait for room
            return value;
        }

        // The next value if one is waiting, without waiting.
        std::optional<T> try_receive() {
            if (!end_) return std::nullopt;
            State& state = *end_->state;
            std::lock_guard lock(state.mutex);
            if (state.values.empty()) return std::nullopt;
            std::optional<T> value(std::move(state.values.front()));
            state.values.pop_front();
            state.changed.notify_all();
            return value;
        }

        void close() { end_.reset(); }

    private:
        friend class Channel;
        explicit Receiver(std::shared_ptr<State> state)
            : end_(std::make_unique<End>(std::move(state), &State::receiver_open)) {}
        static Error closed() {
            return Error::internal("channel is empty and sending half is closed");
        }
        std::unique_ptr<End> end_;
    };

    static std::pair<Sender, Receiver> make(std::size_t capacity = 1) {
        auto state = std::make_shared<State>(capacity);
        return {Sender(state), Receiver(state)};
    }
};

}  // namespace brivanta::core
