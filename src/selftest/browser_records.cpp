#include "selftest/browser_records.hpp"

namespace brivanta::selftest {
namespace {

using settings::read_f64;
using settings::read_integer;
using settings::read_string;
using settings::RecordFields;
using settings::Strictness;

template <class Record, class Describe>
ReadResult<Record> read_closed(const Json& value, std::string_view type_name, Describe describe) {
    Record record;
    RecordFields fields(type_name, Strictness::closed);
    describe(fields, record);
    auto read = fields.read(value);
    if (!read) return std::unexpected(std::move(read).error());
    return record;
}

constexpr auto read_u32 = read_integer<std::uint32_t>;
constexpr auto read_u64 = read_integer<std::uint64_t>;
constexpr auto read_i32 = read_integer<std::int32_t>;

}  // namespace

ReadResult<CssRect> read_css_rect(const Json& value) {
    return read_closed<CssRect>(value, "CssRect", [](RecordFields& f, CssRect& r) {
        f.required("left", r.left, read_f64).required("top", r.top, read_f64).required("width", r.width, read_f64)
            .required("height", r.height, read_f64);
    });
}

ReadResult<BrowserRect> read_browser_rect(const Json& value) {
    return read_closed<BrowserRect>(value, "BrowserRect", [](RecordFields& f, BrowserRect& r) {
        f.required("left", r.left, read_i32).required("top", r.top, read_i32).required("width", r.width, read_u32)
            .required("height", r.height, read_u32);
    });
}

ReadResult<VisualViewport> read_visual_viewport(const Json& value) {
    return read_closed<VisualViewport>(value, "VisualViewport", [](RecordFields& f, VisualViewport& v) {
        f.required("width", v.width, read_f64).required("height", v.height, read_f64)
            .required("offset_left", v.offset_left, read_f64).required("offset_top", v.offset_top, read_f64)
            .required("scale", v.scale, read_f64);
    });
}

ReadResult<BrowserContentWindow> read_browser_content_window(const Json& value) {
    return read_closed<BrowserContentWindow>(value, "BrowserContentWindow", [](RecordFields& f, BrowserContentWindow& w) {
        f.required("hwnd", w.hwnd, read_u64).required("window_pid", w.window_pid, read_u32)
            .required("window_thread", w.window_thread, read_u32).required("class", w.class_name, read_string)
            .required("creation_filetime", w.creation_filetime, read_string)
            .required("client_rect", w.client_rect, read_browser_rect);
    });
}

ReadResult<BrowserOwnerConfig> read_browser_owner_config(const Json& value) {
    return read_closed<BrowserOwnerConfig>(value, "BrowserOwnerConfig", [](RecordFields& f, BrowserOwnerConfig& c) {
        f.required("job_name", c.job_name, read_string).required("browser_pid", c.browser_pid, read_u32)
            .required("browser_creation_filetime", c.browser_creation_filetime, read_string)
            .required("hwnd", c.hwnd, read_u64).required("title_nonce", c.title_nonce, read_string)
            .required("client_rect", c.client_rect, read_browser_rect).required("dpi", c.dpi, read_u32)
            .required("class", c.class_name, read_string)
            .required("expected_document_nonce", c.expected_document_nonce, read_string)
            .required("expected_target_id", c.expected_target_id, read_string)
            .optional("content_window", c.content_window, read_browser_content_window);
    });
}

ReadResult<BrowserLease> read_browser_lease_message(const Json& message) {
    Json lease = message;
    if (lease.is_object()) {
        for (const char* envelope : {"type", "protocol", "seq", "valid", "reason"}) lease.erase(envelope);
    }
    return read_closed<BrowserLease>(lease, "BrowserLease", [](RecordFields& f, BrowserLease& l) {
        f.required("lease_id", l.lease_id, read_string).required("document_nonce", l.document_nonce, read_string)
            .required("target_id", l.target_id, read_string).required("layout_epoch", l.layout_epoch, read_u64)
            .required("dpr", l.dpr, read_f64).required("visual_viewport", l.visual_viewport, read_visual_viewport)
            .required("scrollport", l.scrollport, read_css_rect)
            .required("observed_unix_ms", l.observed_unix_ms, read_u64);
    });
}

}  // namespace brivanta::selftest
