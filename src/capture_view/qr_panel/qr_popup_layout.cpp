#include "capture_view/qr_panel/qr_popup_layout.hpp"

#include <algorithm>
#include <cstddef>

#include "barcode/qr_link.hpp"

namespace brivanta::capture_view {
namespace {

constexpr std::size_t kPreviewCharacters = 300;

bool starts_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// The first `count` characters of a UTF-8 text, and how many it kept.
std::pair<std::string, std::size_t> first_characters(const std::string& text, std::size_t count) {
    std::size_t kept = 0;
    std::size_t end = 0;
    for (; end < text.size(); ++end) {
        if (!starts_character(text[end])) continue;
        if (kept == count) break;
        ++kept;
    }
    return {text.substr(0, end), kept};
}

// Lines as a text is split at its line feeds, a last line feed ending the last line.
std::size_t line_count(const std::string& text) {
    if (text.empty()) return 0;
    const auto feeds = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    return text.back() == '\n' ? feeds : feeds + 1;
}

}  // namespace

QrPopupContent qr_popup_content(const QrPanelItem& item, std::size_t index, std::optional<std::size_t> copied) {
    QrPopupContent content;
    content.link = barcode::qr_text_as_url(item.text);
    auto [preview, characters] = first_characters(item.text, kPreviewCharacters);
    content.preview = std::move(preview);
    const std::size_t lines = line_count(content.preview);
    const float estimated = lines == 0 ? 1.0f : static_cast<float>(std::min<std::size_t>(lines + characters / 24, 4));
    content.height = 18 * estimated + (content.link ? 134.0f : 104.0f);
    content.title = content.link ? core::BilingualText{"二维码 · 链接", "QR code · link"}
                                 : core::BilingualText{"二维码 · 文本", "QR code · text"};
    const bool marked = copied == index;
    content.rows.push_back({"qr-copy",
                            marked ? core::BilingualText{"已复制 ✓", "Copied ✓"}
                            : content.link ? core::BilingualText{"复制链接", "Copy link"}
                                           : core::BilingualText{"复制内容", "Copy text"},
                            marked});
    if (content.link) content.rows.push_back({"qr-open", {"在浏览器中打开", "Open in browser"}, false});
    content.rows.push_back({"qr-show-text", {"在结果面板中查看", "Show in result panel"}, false});
    return content;
}

}  // namespace brivanta::capture_view
