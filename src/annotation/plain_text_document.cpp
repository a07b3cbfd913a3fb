/*
 * Refuses plain text documents that break the storage limits. The expected version is recomputed
 * from the content and must match exactly, alongside the canvas and object count limits. Objects
 * are then checked in turn while their text lengths add up, and the first failure ends the check.
 */
#include "annotation/plain_text_document.hpp"

#include <algorithm>

#include "annotation/document_snapshot.hpp"
#include "annotation/rich_text_wire.hpp"
#include "core/checked_math.hpp"

namespace brivanta::annotation {

namespace {

// The product of the sides is limited too: 8000 by 4000 just passes, while 65535 by 65535 fails
// although both sides are in range.
constexpr std::uint64_t kMaxCanvasArea = 32'000'000;
constexpr std::size_t kMaxObjects = 64;
constexpr std::uint64_t kMaxText = 65'536;

core::Error refused(const char* message) { return {core::ErrorKind::bad_input, {message, message}}; }

}  // namespace

std::uint32_t expected_plain_text_version(const pin::WireTextDocument& document) {
    return document_keeps_rich_text(document) ? 3 : 1;
}

core::Result<void> check_plain_text_document(const pin::WireTextDocument& document) {
    const std::uint64_t area = std::uint64_t{document.width} * document.height;
    // An empty object list passes only when the document has a history.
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
