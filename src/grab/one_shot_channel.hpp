#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "core/error.hpp"
#include "grab/capture_error.hpp"

namespace brivanta::grab {

// A channel that carries exactly one message. Either end notices when the other is gone: a send
// to a receiver that has ended fails, and a receive from a closed, empty channel fails.
template <class T>
class OneShot {
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::optional<T> value;
        bool sender_open = true;
        bool receiver_open = true;
    };

    // Marks one end closed and wakes whoever waits on the other.
    static void close(const std::shared_ptr<State>& state, bool State::*open) {
        if (!state) return;  // moved from
        std::lock_guard lock(state->mutex);
        (*state).*open = false;
        state->changed.notify_all();
    }

public:
    class Sender {
    public:
        explicit Sender(std::shared_ptr<State> state) : state_(std::move(state)) {}
        Sender(Sender&&) noexcept = default;
        Sender& operator=(Sender&&) = delete;
        ~Sender() { close(state_, &State::sender_open); }
        bool send(T value) {
            std::lock_guard lock(state_->mutex);
            if (!state_->receiver_open || state_->value) return false;
            state_->value = std::move(value);
            state_->changed.notify_all();
            return true;
        }

    private:
        std::shared_ptr<State> state_;
    };

    class Receiver {
    public:
        explicit Receiver(std::shared_ptr<State> state) : state_(std::move(state)) {}
        Receiver(Receiver&&) noexcept = default;
        Receiver& operator=(Receiver&&) = delete;
        ~Receiver() { close(state_, &State::receiver_open); }
        // Waits for the message, without limit when `limit` is empty.
        Result<T> receive(std::optional<std::chrono::milliseconds> limit) {
            std::unique_lock lock(state_->mutex);
            const auto arrived = [this] { return state_->value.has_value() || !state_->sender_open; };
            if (!limit) {
                state_->changed.wait(lock, arrived);
            } else if (!state_->changed.wait_for(lock, *limit, arrived)) {
                return plain_capture_error("timed out waiting on channel");
            }
            if (!state_->value) return plain_capture_error("channel is empty and sending half is closed");
            T value = std::move(*state_->value);
            state_->value.reset();
            return value;
        }

    private:
        std::shared_ptr<State> state_;
    };

    static std::pair<Sender, Receiver> make() {
        auto state = std::make_shared<State>();
        return {Sender(state), Receiver(state)};
    }
};

}  // namespace brivanta::grab
