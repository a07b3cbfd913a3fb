/*
 * Translates the blocks of a picture in the background, remembers translations, and words the
 * status line. start_block_workers puts the items in one queue shared by its threads, which send
 * each result through a channel. Results can arrive in any order, so each carries its block's
 * index. TranslationCache has no lock and the workers do not touch it.
 */
#include "translate/block_translation.hpp"

#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "translate/translation_run.hpp"

namespace brivanta::translate {

namespace {

// Owned jointly by the detached workers, so it lives until the last one ends, however long ago
// start_block_workers returned.
struct WorkQueue {
    std::mutex lock;
    std::deque<std::pair<std::size_t, std::string>> items;

    // The lock covers only the removal; the slow request runs after it is released, so workers do
    // not wait for each other's translations.
    std::optional<std::pair<std::size_t, std::string>> take() {
        std::lock_guard guard(lock);
        if (items.empty()) return std::nullopt;
        auto item = std::move(items.front());
        items.pop_front();
        return item;
    }
};

std::string number(std::size_t n) { return std::to_string(n); }

}  // namespace

void TranslationCache::use_service(const TranslationService& service) {
    // The API key counts too: a new key alone empties the cache. On the first call there is no
    // service yet, so nothing matches and the given one is stored.
    const bool same = service_ && service_->endpoint == service.endpoint && service_->model == service.model &&
                      service_->target_language == service.target_language && service_->api_key == service.api_key;
    if (same) return;
    entries_.clear();
    service_ = service;
}

std::optional<std::string> TranslationCache::find(const std::string& target, const std::string& text) const {
    const auto found = entries_.find({target, text});
    if (found == entries_.end()) return std::nullopt;
    return found->second;
}

void TranslationCache::store(const std::string& target, const std::string& text, std::string translation) {
    // A second translation of the same text replaces the first.
    entries_[{target, text}] = std::move(translation);
}

void start_block_workers(const ChatClientOptions& options, const TranslationService& service,
                         std::vector<std::pair<std::size_t, std::string>> items, core::CancelToken cancel,
                         core::Channel<BlockResult>::Sender results) {
    auto queue = std::make_shared<WorkQueue>();
    queue->items.assign(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    // Two items start two threads, and an empty list starts none, so no result is ever sent for
    // it.
    const std::size_t workers = std::min(queue->items.size(), kBlockWorkers);
    for (std::size_t i = 0; i < workers; ++i) {
        // Detached: a worker blocked in a request must never hold up the window that dropped it;
        // it ends at its next look at the flag, the queue or the channel.
        std::thread([options, service, queue, cancel, results] {
            // The flag is read only between items. A request already running is finished and its
            // result still sent, so the receiver may see a result after a cancel.
            while (!cancel.is_cancelled() && results.receiver_open()) {
                auto item = queue->take();
                if (!item) return;
                // A failed translation is sent like a successful one and the worker goes on to the
                // next item; only a failed send ends it.
                if (!results.send({item->first, translate_text(options, service, item->second)})) return;
            }
        }).detach();
    }
}

core::BilingualText skip_reason_text(std::uint8_t code) {
    switch (code) {
    case 0: return {"数字或符号", "numbers or symbols"};
    case 1: return {"代码或网址", "code or links"};
    case 2: return {"已是目标语言", "already in target language"};
    // Covers code 3 and any value outside the known range.
    default: return {"倾斜或竖排文字", "rotated or vertical text"};
    }
}

core::BilingualText nothing_to_translate_text(std::size_t skipped, const std::vector<core::BilingualText>& reasons) {
    if (skipped == 0) return {"没有识别到可翻译的文字", "No text found to translate"};
    core::BilingualText joined;
    // Reasons are joined as given, without removing repeats. Three skipped blocks with two reasons
    // read "Nothing to translate (3 blocks skipped: numbers or symbols, code or links)".
    for (const auto& reason : reasons) {
        joined.zh += (joined.zh.empty() ? "" : "、") + reason.zh;
        joined.en += (joined.en.empty() ? "" : ", ") + reason.en;
    }
    return {"没有需要翻译的文字（跳过 " + number(skipped) + " 段：" + joined.zh + "）",
            "Nothing to translate (" + number(skipped) + " blocks skipped: " + joined.en + ")"};
}

core::BilingualText block_progress_text(std::size_t done, std::size_t total) {
    return {"正在翻译图片 " + number(done) + "/" + number(total) + " 段…  Esc 取消",
            "Translating image " + number(done) + "/" + number(total) + "…  Esc to cancel"};
}

core::BilingualText blocks_laid_out_text(std::size_t laid_out, std::size_t skipped, std::size_t overflowing,
                                         std::size_t failed, const core::BilingualText& first_failure) {
    core::BilingualText text{"已翻译 " + number(laid_out) + " 段，Ctrl+Z 撤销，双击译文可修改",
                             "Translated " + number(laid_out) + " blocks; Ctrl+Z to undo, double-click to edit"};
    // Parts with a zero count are left out: 5 laid out, 2 skipped and none failed ends in "; 2
    // skipped". `first_failure` is used only when `failed` is above zero, so it may be blank
    // otherwise.
    if (skipped > 0) {
        text.zh += "；跳过 " + number(skipped) + " 段";
        text.en += "; " + number(skipped) + " skipped";
    }
    if (overflowing > 0) {
        text.zh += "；" + number(overflowing) + " 段译文超出原区域";
        text.en += "; " + number(overflowing) + " overflow the original area";
    }
    if (failed > 0) {
        text.zh += "；" + number(failed) + " 段失败：" + first_failure.zh;
        text.en += "; " + number(failed) + " failed: " + first_failure.en;
    }
    return text;
}

}  // namespace brivanta::translate
