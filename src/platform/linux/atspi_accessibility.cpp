// Other programs' accessibility trees through AT-SPI 2. libatspi keeps process-wide state (one
// connection to the accessibility bus, one call time-out), so every call of this file runs under
// one lock and sets the time-out of the client that makes it.

#include <atspi/atspi.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/accessibility.hpp"
#include "platform/linux/atspi_batch_reads.hpp"

namespace brivanta::platform {
namespace {

// Recursive: an element handle dropped while a call holds the lock releases its object under it.
std::recursive_mutex& atspi_lock() {
    static std::recursive_mutex lock;
    return lock;
}

// The GLib pieces handed out by libatspi, released when the holder goes.
template <class T> struct GObjectHolder {
    T* object = nullptr;
    explicit GObjectHolder(T* owned) : object(owned) {}
    GObjectHolder(const GObjectHolder&) = delete;
    GObjectHolder& operator=(const GObjectHolder&) = delete;
    GObjectHolder(GObjectHolder&& other) noexcept : object(std::exchange(other.object, nullptr)) {}
    GObjectHolder& operator=(GObjectHolder&&) = delete;
    ~GObjectHolder() {
        if (object) g_object_unref(object);
    }
};

struct GErrorHolder {
    GError* error = nullptr;
    GErrorHolder() = default;
    GErrorHolder(const GErrorHolder&) = delete;
    GErrorHolder& operator=(const GErrorHolder&) = delete;
    ~GErrorHolder() {
        if (error) g_error_free(error);
    }
    GError** out() { return &error; }
    bool failed() const { return error != nullptr; }
    core::Error as_error(std::string_view call) const {
        return accessibility_error(call, std::string(g_quark_to_string(error->domain)) + " " +
                                             std::to_string(error->code));
    }
};

class AtspiElement final : public AccessibleElement {
public:
    explicit AtspiElement(AtspiAccessible* owned) : accessible_(owned) {
        const auto* object = ATSPI_OBJECT(owned);
        key_ = std::string(object->app && object->app->bus_name ? object->app->bus_name : "") +
               "\n" + (object->path ? object->path : "");
    }
    AtspiElement(const AtspiElement&) = delete;
    AtspiElement& operator=(const AtspiElement&) = delete;
    ~AtspiElement() override {
        std::lock_guard lock(atspi_lock());
        g_object_unref(accessible_);
    }
    const std::string& key() const override { return key_; }
    AtspiAccessible* accessible() const { return accessible_; }

private:
    AtspiAccessible* accessible_;
    std::string key_;
};

ControlType control_type_of(AtspiRole role) {
    switch (role) {
    case ATSPI_ROLE_PUSH_BUTTON:
    case ATSPI_ROLE_TOGGLE_BUTTON:
    case ATSPI_ROLE_PUSH_BUTTON_MENU: return ControlType::button;
    case ATSPI_ROLE_CHECK_BOX: return ControlType::check_box;
    case ATSPI_ROLE_COMBO_BOX: return ControlType::combo_box;
    case ATSPI_ROLE_TEXT:
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_PASSWORD_TEXT:
    case ATSPI_ROLE_EDITBAR: return ControlType::edit;
    case ATSPI_ROLE_LINK: return ControlType::hyperlink;
    case ATSPI_ROLE_IMAGE:
    case ATSPI_ROLE_ICON: return ControlType::image;
    case ATSPI_ROLE_LIST_ITEM: return ControlType::list_item;
    case ATSPI_ROLE_LIST:
    case ATSPI_ROLE_LIST_BOX: return ControlType::list;
    case ATSPI_ROLE_MENU: return ControlType::menu;
    case ATSPI_ROLE_MENU_BAR: return ControlType::menu_bar;
    case ATSPI_ROLE_MENU_ITEM:
    case ATSPI_ROLE_CHECK_MENU_ITEM:
    case ATSPI_ROLE_RADIO_MENU_ITEM:
    case ATSPI_ROLE_TEAROFF_MENU_ITEM: return ControlType::menu_item;
    case ATSPI_ROLE_PROGRESS_BAR: return ControlType::progress_bar;
    case ATSPI_ROLE_RADIO_BUTTON: return ControlType::radio_button;
    case ATSPI_ROLE_SCROLL_BAR: return ControlType::scroll_bar;
    case ATSPI_ROLE_SLIDER: return ControlType::slider;
    case ATSPI_ROLE_SPIN_BUTTON: return ControlType::spinner;
    case ATSPI_ROLE_STATUS_BAR: return ControlType::status_bar;
    case ATSPI_ROLE_PAGE_TAB_LIST: return ControlType::tab;
    case ATSPI_ROLE_PAGE_TAB: return ControlType::tab_item;
    case ATSPI_ROLE_LABEL:
    case ATSPI_ROLE_STATIC:
    case ATSPI_ROLE_CAPTION: return ControlType::text;
    case ATSPI_ROLE_TOOL_BAR: return ControlType::tool_bar;
    case ATSPI_ROLE_TOOL_TIP: return ControlType::tool_tip;
    case ATSPI_ROLE_TREE:
    case ATSPI_ROLE_TREE_TABLE: return ControlType::tree;
    case ATSPI_ROLE_TREE_ITEM: return ControlType::tree_item;
    case ATSPI_ROLE_TABLE: return ControlType::table;
    case ATSPI_ROLE_TABLE_CELL: return ControlType::data_item;
    case ATSPI_ROLE_TABLE_COLUMN_HEADER:
    case ATSPI_ROLE_TABLE_ROW_HEADER:
    case ATSPI_ROLE_COLUMN_HEADER:
    case ATSPI_ROLE_ROW_HEADER: return ControlType::header_item;
    case ATSPI_ROLE_SEPARATOR: return ControlType::separator;
    case ATSPI_ROLE_DOCUMENT_FRAME:
    case ATSPI_ROLE_DOCUMENT_TEXT:
    case ATSPI_ROLE_DOCUMENT_WEB:
    case ATSPI_ROLE_DOCUMENT_EMAIL:
    case ATSPI_ROLE_DOCUMENT_PRESENTATION:
    case ATSPI_ROLE_DOCUMENT_SPREADSHEET: return ControlType::document;
    case ATSPI_ROLE_FRAME:
    case ATSPI_ROLE_WINDOW:
    case ATSPI_ROLE_DIALOG: return ControlType::window;
    case ATSPI_ROLE_PANEL:
    case ATSPI_ROLE_FILLER:
    case ATSPI_ROLE_SCROLL_PANE:
    case ATSPI_ROLE_VIEWPORT:
    case ATSPI_ROLE_SPLIT_PANE:
    case ATSPI_ROLE_LAYERED_PANE:
    case ATSPI_ROLE_ROOT_PANE:
    case ATSPI_ROLE_INTERNAL_FRAME: return ControlType::pane;
    case ATSPI_ROLE_GROUPING:
    case ATSPI_ROLE_FORM:
    case ATSPI_ROLE_SECTION: return ControlType::group;
    case ATSPI_ROLE_UNKNOWN: return ControlType::custom;
    default: return ControlType::other;
    }
}

// One read of an element: role, states, process and screen extents. Locked by the caller.
core::Result<AccessibleInfo> read_info(AtspiAccessible* accessible, std::optional<std::uint32_t> known_process) {
    AccessibleInfo info;
    GErrorHolder error;
    const AtspiRole role = atspi_accessible_get_role(accessible, error.out());
    if (error.failed()) return std::unexpected(error.as_error("GetRole"));
    info.type = control_type_of(role);
    info.password = role == ATSPI_ROLE_PASSWORD_TEXT;
    if (known_process) {
        info.process_id = *known_process;
    } else {
        const guint pid = atspi_accessible_get_process_id(accessible, error.out());
        if (error.failed()) return std::unexpected(error.as_error("GetProcessId"));
        info.process_id = pid;
    }
    GObjectHolder<AtspiStateSet> states(atspi_accessible_get_state_set(accessible));
    info.offscreen = !states.object || !atspi_state_set_contains(states.object, ATSPI_STATE_SHOWING);
    info.selected = states.object && atspi_state_set_contains(states.object, ATSPI_STATE_SELECTED);
    // The extents are asked for straight away: asking first whether the element is a component
    // costs a call of its own for every element not seen before, and nearly every element is one.
    // Only a failed read asks, so that an element without the interface reads as one without
    // extents, as before.
    AtspiRect* rect = atspi_component_get_extents(ATSPI_COMPONENT(accessible), ATSPI_COORD_TYPE_SCREEN,
                                                  error.out());
    if (error.failed()) {
        const GObjectHolder<AtspiComponent> component(atspi_accessible_get_component_iface(accessible));
        if (component.object) return std::unexpected(error.as_error("GetExtents"));
        g_free(rect);
        rect = nullptr;
    }
    if (rect) {
        info.extents = {rect->x, rect->y, std::max(rect->width, 0), std::max(rect->height, 0)};
        g_free(rect);
    }
    g_object_ref(accessible);
    info.element = std::make_shared<AtspiElement>(accessible);
    return info;
}

// A child read in a batch; a child of the same application lives in the same process.
AccessibleInfo child_info(GObjectHolder<AtspiAccessible>& child, const AtspiChildRead& read, std::uint32_t process_id) {
    AccessibleInfo info;
    info.type = control_type_of(read.role);
    info.password = read.role == ATSPI_ROLE_PASSWORD_TEXT;
    info.process_id = process_id;
    info.offscreen = !read.showing;
    info.selected = read.selected;
    if (read.extents) {
        info.extents = {read.extents->x, read.extents->y, std::max(read.extents->width, 0),
                        std::max(read.extents->height, 0)};
    }
    info.element = std::make_shared<AtspiElement>(std::exchange(child.object, nullptr));
    return info;
}

std::int64_t overlap(const PhysicalRect& a, const PhysicalRect& b) {
    const std::int64_t left = std::max(a.x, b.x);
    const std::int64_t top = std::max(a.y, b.y);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{a.x} + a.width, std::int64_t{b.x} + b.width);
    const std::int64_t bottom =
        std::min<std::int64_t>(std::int64_t{a.y} + a.height, std::int64_t{b.y} + b.height);
    return right > left && bottom > top ? (right - left) * (bottom - top) : 0;
}

bool is_blank(const std::string& text) {
    return std::ranges::all_of(text, [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

AtspiAccessible* accessible_of(const AccessibleRef& element) {
    return static_cast<const AtspiElement&>(*element).accessible();
}

// The element's text interface, or none for an element without one and for a password field.
// Locked by the caller.
// A password field's text never leaves its program, whatever it would answer.
core::Result<bool> is_password_field(AtspiAccessible* accessible) {
    GErrorHolder error;
    const AtspiRole role = atspi_accessible_get_role(accessible, error.out());
    if (error.failed()) return std::unexpected(error.as_error("GetRole"));
    return role == ATSPI_ROLE_PASSWORD_TEXT;
}

core::Result<GObjectHolder<AtspiText>> text_of(AtspiAccessible* accessible) {
    BRIVANTA_TRY(const bool password, is_password_field(accessible));
    return GObjectHolder<AtspiText>(password ? nullptr : atspi_accessible_get_text_iface(accessible));
}

core::Result<std::optional<AccessibleTextLine>> line_at_offset(AtspiText* text, gint offset) {
    GErrorHolder error;
    // The line-start boundary call rather than the newer granularity one: Qt's bridge answers
    // only the former, and GTK both.
    AtspiTextRange* range = atspi_text_get_text_at_offset(text, offset, ATSPI_TEXT_BOUNDARY_LINE_START, error.out());
    if (error.failed()) return std::unexpected(error.as_error("GetTextAtOffset"));
    if (!range) return std::nullopt;
    std::optional<AccessibleTextLine> line;
    if (range->end_offset > range->start_offset)
        line = AccessibleTextLine{range->start_offset, range->end_offset, range->content ? range->content : ""};
    g_boxed_free(ATSPI_TYPE_TEXT_RANGE, range);
    return line;
}

// The line after `line`. A toolkit that leaves the line break out of its line (Qt) answers the
// break's offset with the same line, so the offset after the break is asked next.
core::Result<std::optional<AccessibleTextLine>> line_after(AtspiText* text, const AccessibleTextLine& line) {
    for (gint offset = line.end; offset <= line.end + 1; ++offset) {
        BRIVANTA_TRY(auto next, line_at_offset(text, offset));
        if (!next) return std::nullopt;
        if (next->start > line.start) return next;
    }
    return std::nullopt;
}

// Some toolkits (Qt's text areas among them) place no caret for a screen point. Their lines are
// walked from the top instead, as a caret would be placed: the first line whose extents reach
// below `y`, else the last line. At most 512 lines are looked at.
core::Result<std::optional<AccessibleTextLine>> line_by_extents(AtspiText* text, std::int32_t y) {
    BRIVANTA_TRY(auto line, line_at_offset(text, 0));
    std::optional<AccessibleTextLine> last;
    for (int i = 0; i < 512 && line; ++i) {
        GErrorHolder error;
        AtspiRect* rect = atspi_text_get_range_extents(text, line->start, line->end, ATSPI_COORD_TYPE_SCREEN,
                                                       error.out());
        if (error.failed()) return std::unexpected(error.as_error("GetRangeExtents"));
        const bool below = rect && rect->height > 0 && std::int64_t{y} < std::int64_t{rect->y} + rect->height;
        g_free(rect);
        if (below) return line;
        BRIVANTA_TRY(auto next, line_after(text, *line));
        last = std::move(line);
        line = std::move(next);
    }
    return last;
}

core::Result<std::optional<gint>> offset_at_point(AtspiText* text, std::int32_t x, std::int32_t y) {
    GErrorHolder error;
    const gint offset = atspi_text_get_offset_at_point(text, x, y, ATSPI_COORD_TYPE_SCREEN, error.out());
    if (error.failed()) return std::unexpected(error.as_error("GetOffsetAtPoint"));
    if (offset < 0) return std::nullopt;
    return offset;
}

class AtspiAccessibility final : public Accessibility {
public:
    explicit AtspiAccessibility(std::chrono::milliseconds timeout)
        : timeout_ms_(static_cast<gint>(std::clamp<std::int64_t>(timeout.count(), 1, 600'000))) {}

    core::Result<AccessibleInfo> window_element(NativeWindow, std::uint32_t process_id,
                                                const PhysicalRect& frame) override {
        std::lock_guard lock(atspi_lock());
        atspi_set_timeout(timeout_ms_, timeout_ms_);
        GObjectHolder<AtspiAccessible> desktop(atspi_get_desktop(0));
        if (!desktop.object) return std::unexpected(accessibility_error("GetDesktop", "null"));
        GErrorHolder error;
        const gint applications = atspi_accessible_get_child_count(desktop.object, error.out());
        if (error.failed()) return std::unexpected(error.as_error("GetChildCount"));
        // X11 windows carry no accessibility identity: the application is found by its process
        // and the window among its frames by where it lies.
        std::optional<AccessibleInfo> best;
        std::int64_t best_overlap = 0;
        std::optional<core::Error> failure;
        for (gint a = 0; a < applications; ++a) {
            GErrorHolder app_error;
            GObjectHolder<AtspiAccessible> app(
                atspi_accessible_get_child_at_index(desktop.object, a, app_error.out()));
            if (app_error.failed() || !app.object) continue;
            const guint pid = atspi_accessible_get_process_id(app.object, app_error.out());
            if (app_error.failed() || pid != process_id) continue;
            const gint frames = atspi_accessible_get_child_count(app.object, app_error.out());
            if (app_error.failed()) return std::unexpected(app_error.as_error("GetChildCount"));
            for (gint f = 0; f < frames; ++f) {
                GErrorHolder frame_error;
                GObjectHolder<AtspiAccessible> candidate(
                    atspi_accessible_get_child_at_index(app.object, f, frame_error.out()));
                if (frame_error.failed() || !candidate.object) continue;
                auto info = read_info(candidate.object, pid);
                if (!info) {
                    failure = std::move(info.error());
                    continue;
                }
                const std::int64_t shared = overlap(info->extents, frame);
                if (shared > best_overlap) {
                    best_overlap = shared;
                    best = std::move(*info);
                }
            }
        }
        if (!best) {
            // A frame that did not answer (a hung application) says more than "none matched".
            if (failure) return std::unexpected(std::move(*failure));
            return std::unexpected(accessibility_error("ElementFromWindow", "no frame"));
        }
        return std::move(*best);
    }

    core::Result<AccessibleFamily> read_family(const AccessibleRef& element, std::size_t max_children,
                                               std::chrono::steady_clock::time_point deadline) override {
        std::lock_guard lock(atspi_lock());
        atspi_set_timeout(timeout_ms_, timeout_ms_);
        AtspiAccessible* accessible = accessible_of(element);
        AccessibleFamily family;
        BRIVANTA_TRY(family.self, read_info(accessible, std::nullopt));
        GErrorHolder error;
        family.child_count = atspi_accessible_get_child_count(accessible, error.out());
        if (error.failed()) return std::unexpected(error.as_error("GetChildCount"));
        const auto n = std::min<std::int64_t>(std::max<std::int64_t>(family.child_count, 0),
                                              static_cast<std::int64_t>(max_children));
        family.children.reserve(static_cast<std::size_t>(n));
        // The children of the element's own application (nearly all) are read together, their
        // calls sent ahead and answered back to back; a child of another application (an embedded
        // one) is read on its own and ends the batch, so the order is kept.
        std::vector<GObjectHolder<AtspiAccessible>> batch;
        const auto read_batch = [&]() -> core::Result<void> {
            std::vector<AtspiAccessible*> elements;
            for (const auto& child : batch) elements.push_back(child.object);
            auto outcome = read_children_batched(elements, timeout_ms_, deadline);
            for (std::size_t i = 0; i < outcome.reads.size(); ++i) {
                family.children.push_back(child_info(batch[i], outcome.reads[i], family.self.process_id));
            }
            batch.clear();
            if (outcome.failure) return std::unexpected(accessibility_error(outcome.failure->call, outcome.failure->reason));
            return {};
        };
        for (gint i = 0; i < n && std::chrono::steady_clock::now() < deadline; ++i) {
            GObjectHolder<AtspiAccessible> child(
                atspi_accessible_get_child_at_index(accessible, i, error.out()));
            if (error.failed()) return std::unexpected(error.as_error("GetChildAtIndex"));
            if (!child.object) return std::unexpected(accessibility_error("GetChildAtIndex", "null"));
            if (ATSPI_OBJECT(child.object)->app == ATSPI_OBJECT(accessible)->app) {
                batch.push_back(std::move(child));
                continue;
            }
            BRIVANTA_TRY_VOID(read_batch());
            if (std::chrono::steady_clock::now() >= deadline) break;  // the batch was cut short
            BRIVANTA_TRY(auto info, read_info(child.object, std::nullopt));
            family.children.push_back(std::move(info));
        }
        BRIVANTA_TRY_VOID(read_batch());
        return family;
    }

    core::Result<std::optional<std::string>> element_text(const AccessibleRef& element,
                                                          std::size_t max_characters) override {
        std::lock_guard lock(atspi_lock());
        atspi_set_timeout(timeout_ms_, timeout_ms_);
        BRIVANTA_TRY(auto text, text_of(accessible_of(element)));
        if (text.object) {
            GErrorHolder error;
            const gint count = atspi_text_get_character_count(text.object, error.out());
            if (error.failed()) return std::unexpected(error.as_error("GetCharacterCount"));
            const auto end = static_cast<gint>(
                std::min<std::int64_t>(std::max(count, 0), static_cast<std::int64_t>(max_characters)));
            gchar* content = atspi_text_get_text(text.object, 0, end, error.out());
            if (error.failed()) return std::unexpected(error.as_error("GetText"));
            std::string result = content ? content : "";
            g_free(content);
            if (!is_blank(result)) return result;
        }
        return element_value(element);
    }

    core::Result<bool> has_text_lines(const AccessibleRef& element) override {
        std::lock_guard lock(atspi_lock());
        atspi_set_timeout(timeout_ms_, timeout_ms_);
        BRIVANTA_TRY(auto text, text_of(accessible_of(element)));
        return text.object != nullptr;
    }

    core::Result<std::optional<AccessibleTextLine>> text_line_at_point(const AccessibleRef& element, std::int32_t x,
                                                                       std::int32_t y) override {
        std::lock_guard lock(atspi_lock());
        atspi_set_timeout(timeout_ms_, timeout_ms_);
        BRIVANTA_TRY(auto text, text_of(accessible_of(element)));
        if (!text.object) return std::nullopt;
        BRIVANTA_TRY(auto offset, offset_at_point(text.object, x, y));
        if (offset) return line_at_offset(text.object, *offset);
        return line_by_extents(text.object, y);
    }

    core::Result<std::optional<AccessibleTextLine>> next_text_line(const AccessibleRef& element,
                                                                   const AccessibleTextLine& line) override {
        std::lock_guard lock(atspi_lock());
        atspi_set_timeout(timeout_ms_, timeout_ms_);
        BRIVANTA_TRY(auto text, text_of(accessible_of(element)));
        if (!text.object) return std::nullopt;
        GErrorHolder error;
        const gint count = atspi_text_get_character_count(text.object, error.out());
        if (error.failed()) return std::unexpected(error.as_error("GetCharacterCount"));
        if (line.end >= count) return std::nullopt;
        return line_after(text.object, line);
    }

    core::Result<std::optional<std::int32_t>> text_offset_at_point(const AccessibleRef& element, std::int32_t x,
                                                                   std::int32_t y) override {
        std::lock_guard lock(atspi_lock());
        atspi_set_timeout(timeout_ms_, timeout_ms_);
        BRIVANTA_TRY(auto text, text_of(accessible_of(element)));
        if (!text.object) return std::nullopt;
        return offset_at_point(text.object, x, y);
    }

    core::Result<std::optional<PhysicalRect>> text_range_extents(const AccessibleRef& element, std::int32_t start,
                                                                 std::int32_t end) override {
        std::lock_guard lock(atspi_lock());
        atspi_set_timeout(timeout_ms_, timeout_ms_);
        BRIVANTA_TRY(auto text, text_of(accessible_of(element)));
        if (!text.object) return std::nullopt;
        GErrorHolder error;
        AtspiRect* rect = atspi_text_get_range_extents(text.object, start, end, ATSPI_COORD_TYPE_SCREEN, error.out());
        if (error.failed()) return std::unexpected(error.as_error("GetRangeExtents"));
        if (!rect) return std::nullopt;
        std::optional<PhysicalRect> result;
        if (rect->width > 0 && rect->height > 0) result = PhysicalRect{rect->x, rect->y, rect->width, rect->height};
        g_free(rect);
        return result;
    }

    core::Result<std::optional<std::string>> element_value(const AccessibleRef& element) override {
        std::lock_guard lock(atspi_lock());
        atspi_set_timeout(timeout_ms_, timeout_ms_);
        AtspiAccessible* accessible = accessible_of(element);
        BRIVANTA_TRY(const bool password, is_password_field(accessible));
        if (password) return std::nullopt;
        GObjectHolder<AtspiValue> value(atspi_accessible_get_value_iface(accessible));
        if (!value.object) return std::nullopt;
        GErrorHolder error;
        gchar* content = atspi_value_get_text(value.object, error.out());
        if (error.failed()) return std::unexpected(error.as_error("GetValueText"));
        std::optional<std::string> result;
        if (content) result = content;
        g_free(content);
        return result;
    }

private:
    gint timeout_ms_;
};

}  // namespace

core::Error accessibility_error(std::string_view call, std::string_view code) {
    return core::Error::untranslated(core::ErrorKind::io, "AT-SPI " + std::string(call) + " 失败（" +
                                                              std::string(code) + "）");
}

core::Result<std::unique_ptr<Accessibility>> open_accessibility(std::chrono::milliseconds timeout) {
    std::lock_guard lock(atspi_lock());
    // 0: connected now; 1: connected before. The connection stays for the process's life.
    const int status = atspi_init();
    if (status != 0 && status != 1)
        return std::unexpected(accessibility_error("Init", std::to_string(status)));
    return std::make_unique<AtspiAccessibility>(timeout);
}

}  // namespace brivanta::platform
