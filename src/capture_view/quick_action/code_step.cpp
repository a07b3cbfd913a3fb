#include "capture_view/quick_action/code_step.hpp"

#include <memory>

#include "barcode/code_reading.hpp"
#include "barcode/qr/decoding.hpp"
#include "barcode/qr_link.hpp"
#include "capture_view/capture_history.hpp"
#include "capture_view/capture_host.hpp"
#include "capture_view/capture_output.hpp"
#include "capture_view/capture_view.hpp"
#include "capture_view/quick_action/quick_action_run.hpp"
#include "capture_view/recognition/capture_recognition.hpp"
#include "platform/link_opener.hpp"

namespace brivanta::capture_view {
namespace {

std::size_t character_count(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) == 0x80 ? 0u : 1u;
    return count;
}

void open_code_link(CaptureView& view, CaptureHost& host, const std::vector<std::string>& texts) {
    for (const auto& text : texts) {
        const auto link = barcode::qr_text_as_url(text);
        if (!link) continue;
        set_status(view, {"正在打开链接…", "Opening link…"});
        if (auto opened = platform::open_link(*link); !opened) {
            return report_quick_action_failure(view, host, opened.error().message());
        }
        record_text_step_history(view, host);
        advance_quick_action(view);
        host.redraw();
        return run_capture_quick_action(view, host);
    }
    report_quick_action_failure(view, host, {"内容不是链接", "Content is not a link"});
}

void finish_code_step(CaptureView& view, CaptureHost& host, std::uint8_t step,
                      core::Result<std::vector<std::string>> texts) {
    if (!texts) return report_quick_action_failure(view, host, texts.error().message());
    if (step == 7) return open_code_link(view, host, *texts);
    const std::string joined = barcode::join_qr_texts(*texts);
    if (auto copied = host.copy_text(joined); !copied) {
        return report_quick_action_failure(view, host, copied.error().message());
    }
    set_status(view, copied_code_notice(joined));
    record_text_step_history(view, host);
    advance_quick_action(view);
    host.redraw();
    run_capture_quick_action(view, host);
}

}  // namespace

core::BilingualText copied_code_notice(std::string_view text) {
    const std::string count = std::to_string(character_count(text));
    return {"已复制二维码内容 " + count + " 字", "Copied " + count + " QR chars"};
}

void run_code_step(CaptureView& view, CaptureHost& host, std::uint8_t step) {
    auto output = finished_capture_output_image(view);
    if (!output) return report_quick_action_failure(view, host, output.error().message());
    if (!view.recognition.worker()) {
        return report_quick_action_failure(view, host, {"此功能尚未构建", "This feature is not built yet"});
    }
    // The window's worker carries recognition outcomes; the code texts travel beside it in a
    // slot that the work fills before the receipt runs.
    auto texts = std::make_shared<core::Result<std::vector<std::string>>>(std::vector<std::string>{});
    const auto generation = view.quick.generation();
    view.jobs.start_recognition();
    view.recognition.worker()(
        [image = std::move(output->image), texts]() mutable -> RecognitionOutcome {
            *texts = barcode::recognize_code_texts(std::move(image), {});
            return RecognitionFound{};
        },
        [generation, step, texts](CaptureView& live, CaptureHost& live_host, RecognitionOutcome) {
            live.jobs.end_recognition();
            // A cancel, or a run that moved on, leaves this result to no one.
            if (live.quick.generation() != generation || current_quick_step(live) != step) return;
            finish_code_step(live, live_host, step, std::move(*texts));
        });
}

}  // namespace brivanta::capture_view
