#include "text/unicode.hpp"

#include "text/qt_objects.hpp"

namespace brivanta::text {

std::size_t utf16_length(std::string_view text) {
    return static_cast<std::size_t>(to_qstring(text).size());
}

std::size_t code_point_count(std::string_view text) {
    return static_cast<std::size_t>(to_qstring(text).toUcs4().size());
}

std::string lowercase(std::string_view text) { return to_qstring(text).toLower().toStdString(); }

} // namespace brivanta::text
