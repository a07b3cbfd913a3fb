/*
 * Joins the parts of split QR messages within one list of decoded codes, and words a leftover part
 * for display. Joining first groups the positions of valid parts by message id, then rewrites one
 * entry for each complete group. Entries are erased only after that, because the stored positions
 * would no longer fit a shortened list.
 */
#include "barcode/qr/structured_append.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace brivanta::barcode {

void join_structured_append(std::vector<DecodedQrCode>& codes) {
    // Per message: the list position of each part by index; a part read twice counts once.
    std::map<std::string, std::map<int, std::size_t>> messages;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const auto& part = codes[i].sequence;
        if (part && part->count > 0 && part->index >= 0 && part->index < part->count)
            messages[part->id].try_emplace(part->index, i);
    }
    std::set<std::string> joined;
    for (const auto& [id, parts] : messages) {
        const int count = codes[parts.begin()->second].sequence->count;
        // The indices are distinct and lie below the count, so as many parts as the count means
        // none is missing: with a count of 3, parts 0 and 2 alone do not join.
        bool complete = static_cast<int>(parts.size()) == count;
        for (const auto& [index, position] : parts)
            complete = complete && codes[position].sequence->count == count;
        if (!complete) continue;
        std::size_t first = codes.size();
        std::string text;
        for (const auto& [index, position] : parts) {
            text += codes[position].text;
            first = std::min(first, position);
        }
        codes[first].corners = codes[parts.begin()->second].corners;
        codes[first].text = std::move(text);
        // Without its sequence the joined entry escapes the erase below.
        codes[first].sequence.reset();
        joined.insert(id);
    }
    // The other parts of a joined message, and second readings of them, go with it.
    std::erase_if(codes, [&](const DecodedQrCode& code) { return code.sequence && joined.contains(code.sequence->id); });
}

std::string qr_code_display_text(const DecodedQrCode& code) {
    if (!code.sequence) return code.text;
    return fmt::format("{}（结构化追加码的第 {}/{} 部分，其余部分未找到 · part {} of {} of a structured-append code, "
                       "the other parts were not found）",
                       code.text, code.sequence->index + 1, code.sequence->count, code.sequence->index + 1,
                       code.sequence->count);
}

} // namespace brivanta::barcode
