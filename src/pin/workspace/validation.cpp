/*
 * Checks that a pin workspace obeys its limits and that the parts of each record fit together,
 * changing nothing in it. `validate_pin_workspace` checks the counts, then the groups, then passes
 * the records one by one to a single `PinRecordChecks`, which remembers the ids and asset stems it
 * has admitted and so finds clashes between records. The checks for names, groups and window
 * values stand alone and can be called for a single value. Each check returns at the first broken
 * rule.
 */
#include "pin/workspace/validation.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "pin/content/content_checks.hpp"
#include "pin/content/processing_history_checks.hpp"
#include "pin/plain_text_document.hpp"
#include "pin/text_pin/text_pin_document.hpp"
#include "pin/workspace/asset_names.hpp"
#include "pin/workspace/ids.hpp"

namespace brivanta::pin {
namespace {

// The bound for every window; `check_exact_capture_size` adds a tighter one for exact captures.
constexpr std::uint32_t kMaxWindowSide = 30000;

bool zoom_in_range(float zoom) { return std::isfinite(zoom) && zoom >= 0.0001f && zoom <= 8.0f; }

core::Error name_error() {
    return core::Error::bad_input({"名称不能为空或包含控制字符，且不能过长",
                                   "Names must be non-empty, without control characters, and not too long"});
}

core::Result<void> check_groups(const PinWorkspace& workspace) {
    std::set<std::string_view> seen;
    for (const auto& group : workspace.groups) {
        BRIVANTA_TRY_VOID(check_pin_group(group));
        if (!seen.insert(group.id).second) return std::unexpected(workspace_fault("贴图分组标识重复"));
    }
    // Both ids must be present, but when the current group is "0" one group satisfies both tests.
    if (!seen.contains("0") || !seen.contains(workspace.current_group))
        return std::unexpected(workspace_fault("默认分组或当前分组缺失"));
    return {};
}

// How a record's documents and original fit together. The raster document gets its structural
// check here: every load and save validates every record, so the trial restore of its history is
// left to the paths where a document comes in or goes out (publication, claim, legacy import).
core::Result<void> check_record_documents(const PinRecord& record) {
    // A text document can't stand alone: the record must also name an image.
    if (record.text_document) {
        BRIVANTA_TRY_VOID(check_stored_text_pin_document(*record.text_document));
        if (!record.image_file) return std::unexpected(workspace_fault("纯文字贴图缺少兼容图片快照"));
    }
    // Without an original, neither a style nor a raster document may remain. With one, the raster
    // document and the image are required, the style is optional and a text document is refused.
    if (!record.original_file) {
        if (record.presentation_style || record.raster_document)
            return std::unexpected(workspace_fault("截图贴图原图、外观与文档元数据不完整"));
    } else {
        if (!record.raster_document) return std::unexpected(workspace_fault("截图贴图原图、外观与文档元数据不完整"));
        if (record.presentation_style) BRIVANTA_TRY_VOID(check_presentation_style_normalised(*record.presentation_style));
        BRIVANTA_TRY_VOID(check_raster_pin_document_shape(*record.raster_document));
        if (!record.image_file || record.text_document)
            return std::unexpected(workspace_fault("截图贴图缺少兼容快照或混入文字来源"));
    }
    if (record.processing_history) {
        if (!record.raster_document) return std::unexpected(workspace_fault("处理历史缺少图片文档"));
        if (!record.original_file || record.text_document)
            return std::unexpected(workspace_fault("处理历史不能借用纯文字或缺失原图来源"));
        // The original's size follows from the document: its content is the original turned.
        const WireRasterDocument& document = *record.raster_document;
        // The history is checked against the record's present adjustments and turns, so a change
        // of state calls for this check again even when the documents stay the same.
        const WireAdjustments& adjustments = adjustments_of(record.state);
        BRIVANTA_TRY_VOID(validate_host_processing_history(
            *record.processing_history,
            {adjustments, adjusted_size(raster_pin_content_size(document), adjustments.turns),
             {document.width, document.height}}));
    }
    return {};
}

// The record's stem, after checking that its current-layout names share one and its legacy
// names are its own.
core::Result<std::optional<std::string>> record_stem(const PinRecord& record) {
    // Stays empty when the record names no files or only legacy ones; such a record takes no part
    // in the stem comparison between records.
    std::optional<std::string> stem;
    for (const auto* name : {&record.image_file, &record.original_file}) {
        if (!*name) continue;
        // A name in the current layout is tied to its sibling by the stem, a legacy name to the
        // record by its id. A record may hold one of each.
        if (const auto parsed = parse_pin_asset_name(**name)) {
            if (stem && *stem != parsed->stem) return std::unexpected(workspace_fault("同一贴图的资源文件名前缀不一致"));
            stem = parsed->stem;
        } else if (is_own_pin_asset_name(**name) != record.id) {
            return std::unexpected(workspace_fault("贴图资源文件与记录标识不匹配"));
        }
    }
    return stem;
}

}  // namespace

// Counts characters by their first UTF-8 byte, in one pass without decoding. An empty name has
// nothing visible, so `EmptyName::refused` covers it too.
core::Result<void> check_pin_name(std::string_view name, std::size_t max_characters, EmptyName empty) {
    std::size_t characters = 0;
    bool visible = false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        // Continuation bytes (10xxxxxx) aren't counted: "é", stored as C3 A9, is one character.
        if ((byte & 0xC0) == 0x80) continue;
        ++characters;
        // U+0080 to U+009F are stored as C2 80 to C2 9F. The second byte is skipped as a
        // continuation, so it must be examined from the first: C2 85 is refused, C2 A0 isn't.
        const bool c1 = byte == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) <= 0x9F;
        if (byte < 0x20 || byte == 0x7F || c1) return std::unexpected(name_error());
        if (byte != ' ' && byte != '\t' && byte != '\n' && byte != '\r') visible = true;
    }
    if (characters > max_characters || (empty == EmptyName::refused && !visible))
        return std::unexpected(name_error());
    return {};
}

core::Result<void> check_pin_group(const WireGroup& group) {
    // "0" is exempt from the id format that other groups must follow.
    if (group.id != "0" && !is_workspace_id(group.id, "group")) return std::unexpected(workspace_fault("贴图分组标识无效"));
    return check_pin_name(group.name, kMaxGroupNameCharacters, EmptyName::refused);
}

core::Result<void> check_pin_window_state(const WireState& state, const WirePlacement& placement) {
    // `opacity` needs no upper bound here, since a `std::uint8_t` ends at 255.
    const bool valid = zoom_in_range(state.zoom) && zoom_in_range(state.normal_zoom) && state.opacity >= 26 &&
                       state.turns <= 3 && state.brightness >= -100 && state.brightness <= 100 &&
                       placement.width >= 1 && placement.width <= kMaxWindowSide && placement.height >= 1 &&
                       placement.height <= kMaxWindowSide;
    if (!valid) return std::unexpected(workspace_fault("贴图窗口位置、缩放或图像处理参数无效"));
    return {};
}

// Tests only the upper bound; the lower one comes from `check_pin_window_state`. A width of 20000
// passes as `general` but fails as `exact_capture`.
core::Result<void> check_exact_capture_size(WindowSizing sizing, const WirePlacement& placement) {
    if (sizing == WindowSizing::exact_capture &&
        (placement.width > kMaxExactCaptureSide || placement.height > kMaxExactCaptureSide))
        return std::unexpected(workspace_fault("截图窗口政策的尺寸超过 16384 像素限制"));
    return {};
}

// Copies the group ids, so `groups` needn't outlive the checker.
PinRecordChecks::PinRecordChecks(const std::vector<WireGroup>& groups) {
    for (const auto& group : groups) groups_.insert(group.id);
}

core::Result<void> PinRecordChecks::admit(const PinRecord& record, RecordDocuments documents) {
    BRIVANTA_TRY_VOID(check_pin_id(record.id));
    if (ids_.contains(record.id) || !groups_.contains(record.group_id))
        return std::unexpected(workspace_fault("贴图标识重复或所属分组不存在"));
    if (record.status != kPinStatusActive && record.status != kPinStatusClosed)
        return std::unexpected(workspace_fault("贴图状态无效"));
    BRIVANTA_TRY_VOID(check_pin_name(record.title, kMaxPinTitleCharacters, EmptyName::allowed));
    BRIVANTA_TRY_VOID(check_pin_window_state(record.state, record.placement));
    BRIVANTA_TRY_VOID(check_exact_capture_size(record.window_sizing, record.placement));
    if (documents == RecordDocuments::loaded) BRIVANTA_TRY_VOID(check_record_documents(record));
    // Needs only the file names, so it runs for records read without their documents as well.
    BRIVANTA_TRY(const auto stem, record_stem(record));
    if (stem && stems_.contains(*stem)) return std::unexpected(workspace_fault("多个贴图共用同一个资源文件名前缀"));
    // Both sets grow only after the last check has passed. Inserting earlier would let a refused
    // record block a later one with the same id or stem.
    ids_.insert(record.id);
    if (stem) stems_.insert(*stem);
    return {};
}

core::Result<void> validate_pin_workspace(const PinWorkspace& workspace) {
    const auto& pins = workspace.pins;
    if (workspace.groups.empty() || workspace.groups.size() > kMaxPinGroups || pins.size() > kMaxPinRecords)
        return std::unexpected(workspace_fault("贴图工作区记录数量超过限制"));
    // Whatever isn't "closed" counts as active here, even an invalid status, which `admit` refuses
    // later.
    const auto closed = static_cast<std::size_t>(std::ranges::count_if(pins, &PinRecord::closed));
    if (closed > kMaxClosedPins || pins.size() - closed > kMaxActivePins)
        return std::unexpected(workspace_fault("贴图活动或关闭记录数量超过限制"));
    // Must precede the records, whose group ids are looked up among these groups.
    BRIVANTA_TRY_VOID(check_groups(workspace));
    PinRecordChecks checks(workspace.groups);
    for (const auto& record : pins) BRIVANTA_TRY_VOID(checks.admit(record, RecordDocuments::loaded));
    return {};
}

}  // namespace brivanta::pin
