#pragma once

#include <cstdint>

#include "annotation/document.hpp"
#include "core/error.hpp"
#include "pin/text_document.hpp"

namespace brivanta::pin {

// 3 when any current object, or any object an insert, remove, replace or clear of the history
// keeps (batches searched at any depth), carries rich text; else 1.
std::uint32_t expected_plain_text_version(const WireTextDocument& document);

// Whether a stored plain text document may be kept or restored: its version, canvas, object
// count, every object, and at most 64 KiB of text. Failures carry a Chinese-only text.
core::Result<void> check_plain_text_document(const WireTextDocument& document);

// The two failures of the text history budget (the text history budget exceeded error): errors of
// kind budget carrying one of these texts. The text pin code drops history steps on them and
// refuses the document on anything else.
inline constexpr const char* kTextHistoryLengthOverflow = "文字历史状态正文长度溢出";
inline constexpr const char* kTextHistoryOverBudget = "文字历史状态超过64对象或64KiB正文";
// The size limits of reading a stored text history, which dropping old steps may cure as well.
inline constexpr const char* kTextHistoryNodesOverflow = "文字历史节点计数溢出";
inline constexpr const char* kTextHistoryNodesOverBudget = "文字历史节点或嵌套深度超过容量";
inline constexpr const char* kTextHistoryReferencesOverflow = "文字历史引用计数溢出";
inline constexpr const char* kTextHistoryTextOverflow = "文字历史正文计数溢出";
inline constexpr const char* kTextHistoryReferencesOverBudget = "文字历史引用或正文超过容量";
inline constexpr const char* kTextHistoryNestedOverflow = "文字历史嵌套组引用溢出";
inline constexpr const char* kTextHistoryNestedOverBudget = "文字历史嵌套组引用超过容量";
inline constexpr const char* kTextHistoryPayloadOverBudget = "文字历史对象载荷超过64项";
inline constexpr const char* kTextHistoryStepsOverBudget = "纯文字历史超过128步";
bool is_text_history_budget_exceeded(const core::Error& error);

// Whether every state that undo and redo can reach from a text pin's history holds at most 64
// objects and 64 KiB of text. Every undo state is visited before any redo state; a history that
// does not rebuild fails with the rebuild's error.
core::Result<void> check_text_history_budget(const annotation::DocumentHistoryState& state);

}  // namespace brivanta::pin
