/*
 * Builds the subtitle errors, pairing each kind with a finished Chinese and English message so
 * that callers need not compose text themselves.
 */
#include "video/subtitle_error.hpp"

namespace brivanta::video {

SubtitleError SubtitleError::canceled() {
    return {SubtitleErrorKind::Canceled, {"已取消字幕载入", "Subtitle loading canceled"}};
}

SubtitleError SubtitleError::encoding() {
    return {SubtitleErrorKind::Encoding,
            {"字幕必须使用有效的 UTF-8 或带 BOM 的 UTF-16 编码，且不能包含空字符",
             "Subtitles require valid UTF-8 or BOM-marked UTF-16, without NUL characters"}};
}

// The caller passes only the limit's name, in both languages; the fixed prefix is added here.
SubtitleError SubtitleError::limit(const core::BilingualText& name) {
    return {SubtitleErrorKind::Limit, {"字幕超过读取限制：" + name.zh, "Subtitle limit exceeded: " + name.en}};
}

SubtitleError SubtitleError::line(std::uint64_t number, const core::BilingualText& message) {
    const std::string n = std::to_string(number);
    return {SubtitleErrorKind::Line,
            {"字幕第 " + n + " 行无效：" + message.zh, "Invalid subtitle at line " + n + ": " + message.en}};
}

SubtitleError SubtitleError::no_text() {
    return {SubtitleErrorKind::NoText, {"字幕中没有可显示的文本", "No subtitle text to display"}};
}

SubtitleError SubtitleError::load_failed(const core::BilingualText& message) {
    return {SubtitleErrorKind::LoadFailed, {"无法载入字幕：" + message.zh, "Cannot load subtitles: " + message.en}};
}

}  // namespace brivanta::video
