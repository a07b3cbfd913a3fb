#include "annotation/plain_text_document.hpp"

#include <algorithm>

#include "annotation/rich_text_wire.hpp"
#include "core/checked_math.hpp"

namespace brivanta::annotation {

namespace {

constexpr std::uint64_t kMaxCanvasArea = 32'000'000;
constexpr std::size_t kMaxObjects = 64;
constexpr std::uint64_t kMaxText = 65'536;

core::Error refused(const char* message) { return {core::ErrorKind::bad_input, {message, message}}; }

bool keeps_rich_text(const pin::WireTextCommand& command) {
    return std::visit(
        [](const auto& c) -> bool {
            using Kind = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<Kind, pin::WireTextInsertCommand> || std::is_same_v<Kind, pin::WireTextRemoveCommand>) {
                return c.object.annotation.rich.has_value();
            } else if constexpr (std::is_same_v<Kind, pin::WireTextReplaceCommand>) {
                return c.before.rich.has_value() || c.after.rich.has_value();
            } else if constexpr (std::is_same_v<Kind, pin::WireTextClearCommand>) {
                return std::any_of(c.objects.begin(), c.objects.end(),
                                   [](const pin::WireTextHistoryObject& o) { return o.annotation.rich.has_value(); });
            } else if constexpr (std::is_same_v<Kind, pin::WireTextBatchCommand>) {
                return std::any_of(c.commands.begin(), c.commands.end(), keeps_rich_text);
            } else {
                return false;
            }
        },
        command.kind);
}

}  // namespace

std::uint32_t expected_plain_text_version(const pin::WireTextDocument& document) {
    const bool objects = std::any_of(document.objects.begin(), document.objects.end(),
                                     [](const pin::WireTextObject& o) { return o.rich.has_value(); });
    const bool history = document.history &&
                         (std::any_of(document.history->undo.begin(), document.history->undo.end(), keeps_rich_text) ||
                          std::any_of(document.history->redo.begin(), document.history->redo.end(), keeps_rich_text));
    return objects || history ? 3 : 1;
}

core::Result<void> check_plain_text_document(const pin::WireTextDocument& document) {
    const std::uint64_t area = std::uint64_t{document.width} * document.height;
    if (document.version != expected_plain_text_version(document) || document.width < 1 || document.width > 65535 ||
        document.height < 1 || document.height > 65535 || area > kMaxCanvasArea ||
        document.objects.size() > kMaxObjects || (document.objects.empty() && !document.history)) {
        return refused("纯文字来源版本、尺寸或当前对象数量无效");
    }
    std::uint64_t total = 0;
    for (const pin::WireTextObject& object : document.objects) {
        BRIVANTA_TRY_VOID(check_wire_text_object(object));
        const auto sum = core::checked_add<std::uint64_t>(total, object.text.size());
        if (!sum) return refused("纯文字当前正文长度溢出");
        total = *sum;
    }
    if (total > kMaxText) return refused("纯文字当前正文超过64KiB");
    return core::ok();
}

}  // namespace brivanta::annotation
