#include "capture_view/capture_action.hpp"

namespace brivanta::capture_view {

std::string_view framework_action_name(CaptureActionKind kind) {
    switch (kind) {
        case CaptureActionKind::Reselect: return "Reselect";
        case CaptureActionKind::Copy: return "Copy";
        case CaptureActionKind::Save: return "Save";
        case CaptureActionKind::Cancel: return "Cancel";
        case CaptureActionKind::LongCapture: return "LongCapture";
        case CaptureActionKind::Record: return "Record";
        case CaptureActionKind::Pin: return "Pin";
        case CaptureActionKind::QuickSave: return "QuickSave";
        default: return {};
    }
}

}  // namespace brivanta::capture_view
