/*
 * Decides when a QR code may be generated or copied and whether a finished job's result still
 * counts. Each start hands out a ticket with the token and the options generation, and the
 * matching finish call must bring that token back to free the job slot. Edits and scale changes
 * raise the generation instead of stopping the job, so a result is current only while its
 * generation equals the present one.
 */
#include "main_window/state/qr_generator_state.hpp"

#include <algorithm>
#include <string>

namespace brivanta::main_window {
namespace {

// Both ends count: 0 bytes is out, 1 and 4096 are in.
bool in_range(std::size_t bytes) { return bytes >= 1 && bytes <= kQrTextMaxBytes; }

const std::string kLimit = std::to_string(kQrTextMaxBytes);

}  // namespace

std::optional<std::pair<std::uint32_t, std::uint32_t>> QrGeneratorState::current_size() const {
    if (!result_size_ || result_generation_ != options_generation()) return std::nullopt;
    return result_size_;
}

void QrGeneratorState::retire() {
    result_size_.reset();
    // The options generation starts at 1 and only rises, so 0 matches no current one.
    result_generation_ = 0;
}

// The old message is cleared only once the slot has accepted the job, so a refused start leaves
// the status as it was.
std::optional<QrJobTicket> QrGeneratorState::begin(QrJobState state) {
    auto token = job_.job().start(options_generation(), static_cast<std::uint8_t>(state));
    if (!token) return std::nullopt;
    job_.clear_message();
    return QrJobTicket{std::move(*token), options_generation(), scale_};
}

bool QrGeneratorState::edit(std::size_t bytes) {
    if (closing()) return false;
    // A running job is left to end by itself. Started at generation 5 and edited to 6, it is found
    // stale in finish_generation, or no longer wanted in copy_still_wanted.
    job_.advance_generation();
    retire();
    job_.clear_message();
    return in_range(bytes);
}

std::optional<QrJobTicket> QrGeneratorState::start_generation(std::size_t bytes, bool composing) {
    if (busy() || composing) return std::nullopt;
    if (!in_range(bytes)) {
        job_.say({"请输入不超过 " + kLimit + " UTF-8 字节的内容", "Enter at most " + kLimit + " UTF-8 bytes"}, true);
        return std::nullopt;
    }
    // Dropping the old result first means a failed or cancelled run leaves nothing to copy.
    retire();
    return begin(QrJobState::generating);
}

bool QrGeneratorState::set_scale(std::uint32_t scale, std::size_t bytes) {
    if (busy() || scale == scale_ || std::ranges::find(kQrScales, scale) == std::end(kQrScales)) return false;
    // The scale is kept even when the text is out of range, so the next ticket carries it.
    scale_ = scale;
    job_.advance_generation();
    retire();
    job_.clear_message();
    return in_range(bytes);
}

QrNext QrGeneratorState::finish_generation(const core::CancelToken& token,
                                           const core::Result<std::pair<std::uint32_t, std::uint32_t>>& made,
                                           std::size_t bytes, bool debounce_pending) {
    // A completion whose token the slot no longer holds must change nothing, so this comes before
    // every other test.
    if (!job_.job().finish_if_matches(token)) return QrNext::nothing;
    const auto generation = job_.job().job_generation();
    if (closing()) return QrNext::close;
    // Tested before staleness, so a cancelled job does not start a new one even if the text was
    // edited meanwhile.
    if (token.is_cancelled()) {
        job_.say({"已取消生成", "Generation cancelled"}, false);
        return QrNext::nothing;
    }
    // With a debounce pending, its firing starts the next generation, and starting here too would
    // make the code twice.
    if (generation != options_generation()) return in_range(bytes) && !debounce_pending ? QrNext::generate : QrNext::nothing;
    if (made) {
        result_size_ = *made;
        result_generation_ = generation;
    } else {
        job_.say(made.error().message(), !core::is_cancelled_error(made.error()));
    }
    return QrNext::nothing;
}

std::optional<QrJobTicket> QrGeneratorState::start_copy(bool clipboard_state_read, bool composing) {
    if (busy() || composing || !current_size()) return std::nullopt;
    if (!clipboard_state_read) {
        job_.say({"无法读取剪贴板状态，请重试", "Cannot read clipboard state; try again"}, true);
        return std::nullopt;
    }
    return begin(QrJobState::copying);
}

bool QrGeneratorState::copy_still_wanted(const core::CancelToken& token) const {
    return job_.job().holds(token) && !closing() && !token.is_cancelled() && job_.job().job_generation() == options_generation();
}

QrNext QrGeneratorState::finish_copy(const core::CancelToken& token, const std::optional<core::Result<void>>& written) {
    // Must be read before finish_if_matches: once the slot lets go of the token, the check would
    // fail for every copy.
    const bool wanted = copy_still_wanted(token);
    if (!job_.job().finish_if_matches(token)) return QrNext::nothing;
    if (closing()) return QrNext::close;
    // An empty `written` means no write took place. Testing it here also guards the dereferences
    // below.
    if (!wanted || !written) job_.say({"已取消复制", "Copy cancelled"}, false);
    else if (*written) job_.say({"已复制二维码图片", "QR image copied"}, false);
    else job_.say(written->error().message(), true);
    return QrNext::nothing;
}

void QrGeneratorState::cancel() {
    job_.job().cancel();
    job_.say({"已请求取消，等待当前任务返回", "Cancellation requested; waiting for the current task"}, false);
}

ToolStatusRow QrGeneratorState::status_row(std::size_t bytes, bool composing) const {
    // The first match wins, so a message hides every other row until it is cleared, as begin does
    // when a job starts.
    if (const auto said = job_.message_row()) return *said;
    if (bytes > kQrTextMaxBytes)
        return {{"内容超过 " + kLimit + " 字节，请缩短", "Content exceeds " + kLimit + " bytes; shorten it"}, ToolStatusKind::error};
    // A copy keeps the current result, so without the busy test this row would hide the copying
    // one.
    if (const auto size = current_size(); size && !busy() && !composing) {
        const auto w = std::to_string(size->first), h = std::to_string(size->second);
        return {{"已生成 · " + w + " × " + h + " 像素", "Ready · " + w + " × " + h + " px"}, ToolStatusKind::information};
    }
    if (closing()) return {ui::kCancellingAndClosing, ToolStatusKind::busy};
    if (state() == QrJobState::copying) return {{"正在准备复制图片…", "Preparing image copy…"}, ToolStatusKind::busy};
    if (state() == QrJobState::generating) return {{"正在生成二维码…", "Generating QR code…"}, ToolStatusKind::busy};
    return {{"输入文字或链接后自动生成", "Type text or a link to generate"}, ToolStatusKind::idle};
}

core::BilingualText QrGeneratorState::placeholder() const {
    if (closing()) return ui::kCancellingAndClosing;
    if (state() == QrJobState::copying) return {"正在准备复制图片…", "Preparing image copy…"};
    if (state() == QrJobState::generating) return {"正在生成二维码…", "Generating QR code…"};
    return {"在上方输入文字或链接，二维码会自动生成", "Type text or a link above; the QR code appears here"};
}

}  // namespace brivanta::main_window
