#include "resident/clipboard_keeping.hpp"

#include <cstdio>

#include <QSocketNotifier>
#include <QTimer>

#include "platform/clipboard_owner.hpp"

namespace brivanta::resident {

namespace {

void forget_holder(ResidentState& state) {
    // Possibly from the notifier's own signal: switched off now, deleted once the signal is done.
    if (state.clipboard_notifier) {
        state.clipboard_notifier->setEnabled(false);
        state.clipboard_notifier->deleteLater();
        state.clipboard_notifier = nullptr;
    }
    state.clipboard.reset();
}

// Answers the readers; a large item still on its way arms the stall check, which drops the
// transfer when its reader stops taking pieces.
void serve_clipboard(ResidentState& state) {
    if (!state.clipboard) return;
    if (!state.clipboard->dispatch()) {
        std::fprintf(stderr, "剪贴板连接已断开，不再保管剪贴板内容\n");
        return forget_holder(state);
    }
    if (state.clipboard->transferring()) {
        if (!state.clipboard_stall) {
            state.clipboard_stall = new QTimer(state.anchor.get());
            state.clipboard_stall->setSingleShot(true);
            state.clipboard_stall->setInterval(platform::kStalledClipboardTransferMs);
            QObject::connect(state.clipboard_stall, &QTimer::timeout, [&state] {
                if (!state.clipboard) return;
                state.clipboard->drop_transfers();
                serve_clipboard(state);
            });
        }
        state.clipboard_stall->start();
    } else if (state.clipboard_stall) {
        state.clipboard_stall->stop();
    }
}

bool open_holder(ResidentState& state) {
    auto holder = platform::ClipboardHolder::open();
    if (!holder) {
        std::fprintf(stderr, "无法接管剪贴板：%s\n", holder.error().message().zh.c_str());
        return false;
    }
    state.clipboard = std::move(*holder);
    state.clipboard_notifier = new QSocketNotifier(state.clipboard->file_descriptor(), QSocketNotifier::Read, state.anchor.get());
    QObject::connect(state.clipboard_notifier, &QSocketNotifier::activated, [&state] { serve_clipboard(state); });
    return true;
}

void close_channel(ResidentState& state) {
    // Possibly from the notifier's own signal: switched off now, deleted once the signal is done.
    if (state.clipboard_channel_notifier) {
        state.clipboard_channel_notifier->setEnabled(false);
        state.clipboard_channel_notifier->deleteLater();
        state.clipboard_channel_notifier = nullptr;
    }
    state.clipboard_channel.reset();
}

void read_channel(ResidentState& state) {
    if (!state.clipboard || !state.clipboard_channel) return close_channel(state);
    const auto step = platform::take_hand_over_message(state.clipboard_channel.get(), *state.clipboard);
    // A copy that failed after its announcement takes its promise back; one that failed before
    // it leaves the copy held before as it is.
    if (step == platform::HandOverStep::failed) {
        std::fprintf(stderr, "剪贴板交接失败：复制未完成\n");
        if (state.clipboard->awaiting()) state.clipboard->release();
    }
    if (step != platform::HandOverStep::pending) close_channel(state);
    serve_clipboard(state);
}

}  // namespace

bool keep_clipboard_channel(ResidentState& state, core::UniqueFd channel) {
    if (!channel) return false;
    if (!state.clipboard && !open_holder(state)) return false;
    close_channel(state);
    state.clipboard_channel = std::move(channel);
    state.clipboard_channel_notifier =
        new QSocketNotifier(state.clipboard_channel.get(), QSocketNotifier::Read, state.anchor.get());
    QObject::connect(state.clipboard_channel_notifier, &QSocketNotifier::activated, [&state] { read_channel(state); });
    return true;
}

bool keep_handed_clipboard(ResidentState& state, core::UniqueFd content) {
    if (!content) return false;
    // A finished copy replaces one still coming, whose failure must not empty the clipboard.
    close_channel(state);
    // The connection opens with the first copy: a resident nobody copies through needs none.
    if (!state.clipboard && !open_holder(state)) return false;
    auto held = state.clipboard->hold(std::move(content));
    if (!held) std::fprintf(stderr, "剪贴板交接失败：%s\n", held.error().message().zh.c_str());
    serve_clipboard(state);
    return held.has_value();
}

void give_up_clipboard(ResidentState& state) {
    if (!state.clipboard) return;
    if (state.clipboard->holding()) {
        std::fprintf(stderr, "Lumetra 退出：它保管的剪贴板内容将被清空，之后无法再粘贴这份内容\n");
        std::fflush(stderr);
    }
    close_channel(state);
    state.clipboard->release();
    forget_holder(state);
}

}  // namespace brivanta::resident
