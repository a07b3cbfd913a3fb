#include "translate/partial_text_sink.hpp"

namespace brivanta::translate {

bool PartialTextSink::emit(std::string_view text) {
    if (!wanted()) return false;
    const auto now = now_();
    if (last_sent_ && now - *last_sent_ < kInterval) return true;
    // The run's opening message starts no interval, so the first words are shown as they come.
    if (opened_) last_sent_ = now;
    opened_ = true;
    // A full channel means the window has not taken the last text yet; this one is dropped.
    (void)sender_.send(std::string(text));
    return true;
}

}  // namespace brivanta::translate
