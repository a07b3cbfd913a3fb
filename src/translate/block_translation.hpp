#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/bilingual_text.hpp"
#include "core/cancel_token.hpp"
#include "core/channel.hpp"
#include "core/error.hpp"
#include "translate/chat_transport.hpp"
#include "translate/translation_service.hpp"

// The blocks of a local picture translation sent one request each by at most three workers, with
// the translations kept for as long as the capture view lives, and the texts of its status line.
namespace brivanta::translate {

inline constexpr std::size_t kBlockWorkers = 3;

// Earlier translations by (target language, source text), valid for one service.
class TranslationCache {
public:
    // Forgets everything when the service differs from the one the entries were made with.
    void use_service(const TranslationService& service);
    std::optional<std::string> find(const std::string& target, const std::string& text) const;
    void store(const std::string& target, const std::string& text, std::string translation);

private:
    std::optional<TranslationService> service_;
    std::map<std::pair<std::string, std::string>, std::string> entries_;
};

struct BlockResult {
    std::size_t index = 0;
    core::Result<std::string> translation;
};

// Starts min(items, 3) detached workers that take (index, text) items in order and send each
// result; they stop when `cancel` fires, the queue is empty, or nobody receives any more.
void start_block_workers(const ChatClientOptions& options, const TranslationService& service,
                         std::vector<std::pair<std::size_t, std::string>> items, core::CancelToken cancel,
                         core::Channel<BlockResult>::Sender results);

// "数字或符号" and the other reasons a block is not sent, by the classifier's code (0 to 3).
core::BilingualText skip_reason_text(std::uint8_t code);
// The status texts: nothing to translate (with the skipped blocks and their distinct reasons),
// progress, and the summary once blocks were laid out.
core::BilingualText nothing_to_translate_text(std::size_t skipped, const std::vector<core::BilingualText>& reasons);
core::BilingualText block_progress_text(std::size_t done, std::size_t total);
core::BilingualText blocks_laid_out_text(std::size_t laid_out, std::size_t skipped, std::size_t overflowing,
                                         std::size_t failed, const core::BilingualText& first_failure);

}  // namespace brivanta::translate
