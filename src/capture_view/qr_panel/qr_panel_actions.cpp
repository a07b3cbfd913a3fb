#include "capture_view/qr_panel/qr_panel_actions.hpp"

#include <memory>
#include <utility>

#include "barcode/qr_link.hpp"
#include "capture_view/capture_dispatcher.hpp"
#include "capture_view/capture_host.hpp"
#include "capture_view/capture_output.hpp"
#include "capture_view/capture_view.hpp"
#include "capture_view/recognition/capture_recognition.hpp"
#include "capture_view/recognition/ocr_result_layer.hpp"
#include "capture_view/state/capture_mode.hpp"
#include "core/named_thread.hpp"
#include "platform/link_opener.hpp"
#include "render/raster.hpp"

namespace brivanta::capture_view {
namespace {

// The frozen pixels of the selection, without the annotations: what the codes were printed as.
core::Result<image::BgraImage> crop_frozen_selection(const CaptureView& view, const image::PixelRect& area) {
    const auto& canvas = view.frozen.source().canvas;
    if (area.width == 0 || area.height == 0 || area.x < canvas.x || area.y < canvas.y ||
        std::uint64_t{area.x} + area.width > std::uint64_t{canvas.x} + canvas.width ||
        std::uint64_t{area.y} + area.height > std::uint64_t{canvas.y} + canvas.height) {
        return core::Error::bad_input({"裁剪范围超出原图", "The crop leaves the image"});
    }
    return render::compose_tile_canvas(view.frozen.source().tile_set(), area);
}

// Reads the image's codes on the window's worker and hands them to `done` on the UI thread.
void read_codes(CaptureView& view, image::BgraImage image,
                std::function<void(CaptureView&, CaptureHost&, std::vector<barcode::DecodedQrCode>)> done) {
    auto codes = std::make_shared<std::vector<barcode::DecodedQrCode>>();
    view.recognition.worker()(
        [image = std::move(image), codes]() mutable -> RecognitionOutcome {
            *codes = barcode::decode_qr_codes(std::move(image));
            return RecognitionFound{};
        },
        [codes, done = std::move(done)](CaptureView& live, CaptureHost& host, RecognitionOutcome) {
            done(live, host, std::move(*codes));
        });
}

std::optional<std::string> link_of(const CaptureView& view, std::size_t index) {
    const auto& items = view.qr_panel.items();
    if (index >= items.size()) return std::nullopt;
    return barcode::qr_text_as_url(items[index].text);
}

core::BilingualText prefixed(const core::BilingualText& prefix, const core::BilingualText& error) {
    return {prefix.zh + error.zh, prefix.en + error.en};
}

}  // namespace

std::optional<std::uint64_t> follow_qr_selection(CaptureView& view) {
    if (!std::holds_alternative<OnCanvas>(capture_mode(view))) return std::nullopt;
    return view.qr_panel.follow_selection(selection_rect(view));
}

std::vector<QrPanelItem> qr_panel_items(const std::vector<barcode::DecodedQrCode>& codes, const image::PixelRect& area) {
    std::vector<QrPanelItem> items;
    items.reserve(codes.size());
    for (const auto& code : codes) {
        const auto [x, y] = barcode::qr_code_centre(code);
        items.push_back({code.text, static_cast<float>(area.x) + x, static_cast<float>(area.y) + y});
    }
    return items;
}

void decode_qr_selection(CaptureView& view, std::uint64_t generation) {
    const auto& area = view.qr_panel.scanned_area();
    if (!view.qr_panel.scan_is_current(generation) || !area || !view.recognition.worker()) return;
    auto crop = crop_frozen_selection(view, *area);
    if (!crop) return;
    read_codes(view, std::move(*crop), [generation, area = *area](CaptureView& live, CaptureHost& host,
                                                                    std::vector<barcode::DecodedQrCode> codes) {
        if (live.qr_panel.apply_scan(generation, qr_panel_items(codes, area))) host.redraw();
    });
}

void scan_qr_now(CaptureView& view) {
    if (view.jobs.recognising() || !ensure_output_ready(view)) return;
    const auto area = selection_rect(view);
    if (!area) return set_status(view, {"请先选择区域", "Select an area first"});
    auto crop = crop_frozen_selection(view, *area);
    if (!crop) return set_status(view, crop.error().message());
    if (!view.recognition.worker()) return set_status(view, {"此功能尚未构建", "This feature is not built yet"});
    // The panel follows this selection now; a scan the frame started for it is superseded.
    view.qr_panel.reset(*area);
    const std::uint64_t generation = view.qr_panel.scan_generation();
    view.jobs.start_recognition();
    set_status(view, {"正在识别二维码…", "Reading QR codes…"});
    read_codes(view, std::move(*crop), [generation, area = *area](CaptureView& live, CaptureHost& live_host,
                                                                    std::vector<barcode::DecodedQrCode> codes) {
        live.jobs.end_recognition();
        if (!live.qr_panel.scan_is_current(generation)) return;
        if (codes.empty()) {
            set_status(live, barcode::empty_qr_scan_error().message());
        } else {
            const std::size_t count = codes.size();
            live.qr_panel.apply_scan(generation, qr_panel_items(codes, area));
            // One code opens its card at once; several wait for the pointer.
            if (count == 1) live.qr_panel.click_button(0, 1, false);
            set_status(live, core::BilingualText::untranslated(""));
        }
        live_host.redraw();
    });
}

void click_qr_button(CaptureView& view, CaptureHost& host, std::size_t index, int click_count) {
    const bool link = link_of(view, index).has_value();
    if (view.qr_panel.click_button(index, click_count, link)) open_qr_link(view, index);
    host.redraw();
}

void restore_qr_popup(CaptureView& view, bool left_button) {
    if (left_button) reset_capture_view_timers(view);
    view.qr_panel.restore();
}

void copy_qr_text(CaptureView& view, CaptureHost& host, std::size_t index) {
    const auto& items = view.qr_panel.items();
    if (index >= items.size()) return;
    if (auto copied = host.copy_text(items[index].text); !copied) {
        set_status(view, prefixed({"复制失败：", "Copy failed: "}, copied.error().message()));
    } else {
        view.qr_panel.mark_copied(index);
        set_status(view, {"已复制二维码内容", "QR content copied"});
    }
    host.redraw();
}

void open_qr_link(CaptureView& view, std::size_t index) {
    const auto link = link_of(view, index);
    if (!link || !view.recognition.worker() || !view.qr_panel.begin_link_open()) return;
    view.recognition.worker()(
        [url = *link]() -> RecognitionOutcome {
            // The opener gets a thread of its own, so that a hanging start shows by its name.
            auto opened = std::make_shared<core::Result<void>>(
                core::Error::internal("打开链接的线程意外结束"));
            core::NamedThread opener("qr-open-url", [url, opened](core::CancelToken) -> core::Result<void> {
                *opened = platform::open_link(url);
                return {};
            });
            opener.join();
            if (!*opened) return opened->error();
            return RecognitionFound{};
        },
        [](CaptureView& live, CaptureHost& host, RecognitionOutcome outcome) {
            live.qr_panel.end_link_open();
            if (outcome) {
                dispatch_capture_action(live, {CaptureActionKind::Cancel}, host);
                return;
            }
            set_status(live, prefixed({"打开链接失败：", "Failed to open link: "}, outcome.error().message()));
            host.redraw();
        });
}

void show_qr_text_in_result_panel(CaptureView& view, CaptureHost& host, std::size_t index) {
    const auto& items = view.qr_panel.items();
    if (index >= items.size()) return;
    std::string text = items[index].text;
    view.qr_panel.close_popup();
    cancel_capture_recognition(view, "显示新结果，撤销旧 OCR 请求");
    ocr::OcrResult result;
    result.text = text;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        ocr::OcrLine line;
        line.text = text.substr(start, end - start);
        result.lines.push_back(std::move(line));
        start = end + 1;
    }
    install_capture_ocr_result(view, std::move(result), false);
    host.redraw();
}

}  // namespace brivanta::capture_view
