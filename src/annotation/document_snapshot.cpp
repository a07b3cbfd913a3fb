#include "annotation/document_snapshot.hpp"

#include <algorithm>

namespace brivanta::annotation {

namespace {

bool command_keeps_rich_text(const pin::WireCommand& command) {
    return std::visit(
        [](const auto& c) -> bool {
            using Kind = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<Kind, pin::WireInsertCommand> || std::is_same_v<Kind, pin::WireRemoveCommand>) {
                return c.object.annotation.rich.has_value();
            } else if constexpr (std::is_same_v<Kind, pin::WireReplaceCommand>) {
                return c.before.rich.has_value() || c.after.rich.has_value();
            } else if constexpr (std::is_same_v<Kind, pin::WireClearCommand>) {
                return std::any_of(c.objects.begin(), c.objects.end(),
                                   [](const pin::WireHistoryObject& o) { return o.annotation.rich.has_value(); });
            } else if constexpr (std::is_same_v<Kind, pin::WireBatchCommand>) {
                return std::any_of(c.commands.begin(), c.commands.end(), command_keeps_rich_text);
            } else {
                return false;
            }
        },
        command.kind);
}

}  // namespace

std::uint32_t wire_raster_document_version(const pin::WireRasterDocument& document) {
    const bool objects = std::any_of(document.objects.begin(), document.objects.end(),
                                     [](const pin::WireObject& o) { return o.rich.has_value(); });
    const bool history = document.history &&
                         (std::any_of(document.history->undo.begin(), document.history->undo.end(), command_keeps_rich_text) ||
                          std::any_of(document.history->redo.begin(), document.history->redo.end(), command_keeps_rich_text));
    return objects || history ? 2 : 1;
}

core::Result<std::string> write_capture_backed_document(const pin::WireRasterDocument& document) {
    pin::Writer writer;
    pin::write_wire_raster_document(writer, document);
    std::string text = writer.take();
    if (text.size() > kCaptureBackedDocumentLimit) {
        const char* message = "截图完整文档和两栈超过480 KiB；原截图已保留";
        return core::Error{core::ErrorKind::budget, {message, message}};
    }
    return text;
}

}  // namespace brivanta::annotation
