/*
 * Gives focus targets their identity and builds the elements that view trees are made of. Each
 * factory starts from a default element, sets the fields its kind needs and returns it by value
 * for further chaining. Callbacks for painting, list rows and tooltips are only stored here, not
 * called.
 */
#include "ui/element.hpp"

#include <atomic>

#include "ui/window.hpp"

namespace brivanta::ui {

FocusHandle::FocusHandle() {
    static std::atomic<std::uint64_t> counter{0};
    // Ids start at 1 and copies of a handle keep theirs, so they compare equal. Only uniqueness
    // matters, hence the relaxed order.
    id_ = counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

bool FocusHandle::is_focused(const Window& window) const { return window.focused() == *this; }

Element&& Element::tooltip_text(std::string content) && {
    // The closure copies its string on each call, so the tooltip can be built repeatedly. The call
    // to ui::text is qualified because the member of that name hides the function.
    tooltip = [content = std::move(content)](Window&) {
        return div()
            .padding(Edges::xy(8, 4))
            .bg(rgb(0xFFFFFF))
            .border(Edges::all(1))
            .border_color(rgba(0x00000026))
            .rounded(Corners::all(4))
            .shadow({rgba(0x0000002E), {0, 2}, 8, 0})
            .font_size(12)
            .text_color(rgb(0x1F1F1F))
            .child(ui::text(content).no_wrap(false));
    };
    return std::move(*this);
}

Element div() { return {}; }

Element text(std::string content) {
    Element e;
    e.kind = Element::Kind::text;
    e.text = std::move(content);
    return e;
}

Element img(RenderImage image, int sampling) {
    Element e;
    e.kind = Element::Kind::image;
    e.image = std::move(image);
    e.sampling = sampling;
    return e;
}

Element svg_icon(std::shared_ptr<const std::string> svg, float size, Rgba tint) {
    Element e;
    e.kind = Element::Kind::svg;
    e.svg_source = std::move(svg);
    e.icon_size = size;
    e.svg_tint = tint;
    return e;
}

Element canvas(CanvasPaint paint) {
    Element e;
    e.kind = Element::Kind::canvas;
    e.paint = std::move(paint);
    return e;
}

Element uniform_list(ElementId id, std::size_t count,
                     std::function<std::vector<Element>(std::size_t, std::size_t)> items) {
    Element e;
    e.kind = Element::Kind::uniform_list;
    e.id = std::move(id);
    e.list_count = count;
    e.list_items = std::move(items);
    e.style.overflow_x = Overflow::hidden;
    e.style.overflow_y = Overflow::scroll;
    return e;
}

} // namespace brivanta::ui
