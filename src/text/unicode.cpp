/*
 * Decodes UTF-8 into a QString, counts, folds or filters it there, and encodes string results back
 * to UTF-8. The white space functions walk whole code points, so a surrogate pair is never split.
 */
#include "text/unicode.hpp"

#include "text/qt_objects.hpp"

#include <utility>

namespace brivanta::text {

std::size_t utf16_length(std::string_view text) {
    return static_cast<std::size_t>(to_qstring(text).size());
}

std::size_t code_point_count(std::string_view text) {
    return static_cast<std::size_t>(to_qstring(text).toUcs4().size());
}

std::string lowercase(std::string_view text) { return to_qstring(text).toLower().toStdString(); }

// QChar::isSpace is Unicode's White_Space: the separators (Zs, Zl, Zp), U+0009-000D and U+0085.
std::vector<std::string> split_white_space(std::string_view text) {
    std::vector<std::string> pieces;
    QString piece;
    for (const char32_t c : to_qstring(text).toUcs4()) {
        if (QChar::isSpace(c)) {
            // The exchange leaves `piece` empty for the next one, and the test skips leading and
            // repeated white space: " a  b" gives "a" and "b".
            if (!piece.isEmpty()) pieces.push_back(std::exchange(piece, QString()).toStdString());
        } else {
            piece.append(QString::fromUcs4(&c, 1));
        }
    }
    // The last piece has no white space after it to push it.
    if (!piece.isEmpty()) pieces.push_back(piece.toStdString());
    return pieces;
}

std::string remove_white_space(std::string_view text) {
    QString out;
    for (const char32_t c : to_qstring(text).toUcs4())
        if (!QChar::isSpace(c)) out.append(QString::fromUcs4(&c, 1));
    return out.toStdString();
}

} // namespace brivanta::text
