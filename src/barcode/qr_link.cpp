/*
 * Decides whether a QR text can be opened as a web link, and shortens addresses for display. Both
 * public functions trim the text first; the link test then refuses inner white space and control
 * characters before it looks at how the text begins.
 */
#include "barcode/qr_link.hpp"

#include "settings/text_rules.hpp"

namespace brivanta::barcode {
namespace {

// Only the text is folded to lower case, and only its ASCII letters, so the prefix has to be given
// in lower case.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

bool has_inner_white_space(std::string_view text) {
    for (std::size_t at = 0, length = 0; at < text.size(); at += length) {
        if (settings::is_white_space(settings::decode_utf8_at(text, at, length))) return true;
    }
    return false;
}

}  // namespace

std::optional<std::string> qr_text_as_url(std::string_view text) {
    const std::string_view t = settings::trim_unicode(text);
    if (t.empty() || has_inner_white_space(t) || settings::has_control_character(t)) {
        return std::nullopt;
    }
    for (const std::string_view scheme : {std::string_view("https://"), std::string_view("http://")}) {
        if (starts_with_ignoring_case(t, scheme)) {
            if (t.size() == scheme.size()) return std::nullopt;
            return std::string(t);
        }
    }
    if (starts_with_ignoring_case(t, "www.") && t.size() > 4 &&
        t.substr(4).find('.') != std::string_view::npos) {
        return "https://" + std::string(t);
    }
    return std::nullopt;
}

std::string_view strip_http_scheme(std::string_view text) {
    const std::string_view t = settings::trim_unicode(text);
    for (const std::string_view scheme : {std::string_view("https://"), std::string_view("http://")}) {
        if (t.starts_with(scheme)) return t.substr(scheme.size());
    }
    return t;
}

}  // namespace brivanta::barcode
