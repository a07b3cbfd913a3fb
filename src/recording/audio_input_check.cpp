/*
 * Runs a trial capture on a thread of its own and passes the findings to the owner through Shared,
 * whose one lock guards both the stop flag and the snapshot. start turns the sources into requests
 * and launches run_check, which writes through store, while snapshot copies the state out. stop
 * sets the flag and wakes the thread from its wait, and the destructor then joins it.
 */
#include "recording/audio_input_check.hpp"

#include <chrono>
#include <condition_variable>
#include <system_error>

namespace brivanta::recording {

// Owned jointly by the AudioInputCheck and the thread's closure, so the thread never needs the
// object itself.
struct AudioInputCheck::Shared {
    mutable std::mutex lock;
    std::condition_variable stop_signal;
    bool stop_requested = false;
    AudioInputCheckSnapshot state;
};

namespace {

using Shared = AudioInputCheck::Shared;

bool stopping(const Shared& shared) {
    const std::lock_guard guard(shared.lock);
    return shared.stop_requested;
}

// Stores an update unless a stop was asked for: the window keeps the observations it last saw.
template <class Update>
void store(Shared& shared, Update update) {
    // Testing the flag under the lock that stop sets it with means that no update can land after
    // stop has returned.
    const std::lock_guard guard(shared.lock);
    if (shared.stop_requested) return;
    update(shared.state);
    shared.state.starting = false;
    ++shared.state.revision;
}

// Statuses of the running capture; what was captured is dropped, nothing is kept.
std::vector<AudioSourceStatus> observe(PulseAudioCapture& capture) {
    auto statuses = capture.statuses(std::chrono::steady_clock::now());
    capture.discard();
    return statuses;
}

void run_check(Shared& shared, const std::vector<AudioSourceRequest>& requests) {
    // A stop this early avoids opening the sound devices at all.
    if (stopping(shared)) return;
    auto capture = PulseAudioCapture::start(requests, true);
    if (!capture) {
        store(shared, [&](AudioInputCheckSnapshot& state) { state.failure = capture.error().message(); });
        return;
    }
    if (!stopping(shared)) {
        auto statuses = observe(**capture);
        store(shared, [&](AudioInputCheckSnapshot& state) {
            state.start_notes.clear();
            // Notes come from this first reading only, as later turns replace just the sources.
            // The loop must run before the move below, which takes the statuses away.
            for (const auto& status : statuses)
                if (status.notice) state.start_notes.push_back(*status.notice);
            state.sources = std::move(statuses);
        });
    }
    for (;;) {
        {
            std::unique_lock guard(shared.lock);
            // Testing the flag before and after each wait catches a stop made between turns and
            // ignores spurious wakeups. The block ends before store, which locks the same
            // non-recursive mutex.
            if (shared.stop_signal.wait_for(guard, std::chrono::milliseconds(50), [&] { return shared.stop_requested; })) break;
        }
        auto statuses = observe(**capture);
        store(shared, [&](AudioInputCheckSnapshot& state) { state.sources = std::move(statuses); });
    }
}

}  // namespace

core::Result<std::unique_ptr<AudioInputCheck>> AudioInputCheck::start(std::vector<AudioSourceKind> sources,
                                                                      EndpointSelection system_output,
                                                                      EndpointSelection microphone_input,
                                                                      std::function<void()> woken) {
    if (sources.empty()) return core::Error::bad_input({"请先选择要检测的音频来源", "Choose an audio source to check"});
    std::vector<AudioSourceRequest> requests;
    for (const AudioSourceKind kind : sources)
        requests.push_back({kind, kind == AudioSourceKind::system ? system_output : microphone_input});
    auto shared = std::make_shared<Shared>();
    // The constructor is private, so std::make_unique cannot be used.
    std::unique_ptr<AudioInputCheck> check(new AudioInputCheck(shared));
    try {
        check->thread_ = core::NamedThread("brivanta-audio-input-check", [shared, requests = std::move(requests),
                                                                     woken = std::move(woken)](core::CancelToken) -> core::Result<void> {
        run_check(*shared, requests);
        {
            const std::lock_guard guard(shared->lock);
            // Set directly, because store would drop it after a stop.
            shared->state.ended = true;
        }
        // Runs after ended is set and with the lock released, so the callback may take a snapshot.
        // It must not destroy the check, whose destructor would join the very thread it runs on.
        if (woken) woken();
        return core::ok();
    });
    } catch (const std::system_error& e) {
        return core::Error::unavailable(core::BilingualText::untranslated(e.what()));
    }
    return check;
}

// May block until a capture start or status reading in progress returns, since the flag is only
// tested between them.
AudioInputCheck::~AudioInputCheck() {
    stop();
    if (thread_.joinable()) thread_.join();
}

void AudioInputCheck::stop() {
    {
        const std::lock_guard guard(shared_->lock);
        if (shared_->stop_requested) return;
        // Set under the lock, or the signal could fall between the thread's test of the flag and
        // its wait and be lost until the 50 ms are over.
        shared_->stop_requested = true;
    }
    shared_->stop_signal.notify_all();
}

AudioInputCheckSnapshot AudioInputCheck::snapshot() const {
    const std::lock_guard guard(shared_->lock);
    return shared_->state;
}

}  // namespace brivanta::recording
