/*
 * Carries a chosen style to the editor's style memory and to the objects being worked on. The
 * entry points for a whole style, a colour or a width build a complete new working style, and
 * apply_style_routed then picks one destination from the editor's state: the smart-mosaic
 * settings, the watermark layer, a running gesture, an open text edit or the selection. Changes to
 * a single object run inside edit_in_frame, which measures the object before the change and
 * re-anchors it afterwards. The old working style has to be kept until the objects are restyled,
 * because a full style change is worked out as the difference between old and new.
 */
#include "annotation/editor/style_application.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "annotation/editor/render_list.hpp"
#include "annotation/editor/target_edit.hpp"
#include "annotation/editor/text_edit.hpp"
#include "annotation/object_geometry.hpp"
#include "annotation/history.hpp"

namespace brivanta::annotation {

namespace {

// A selection transform only scales once the pointer left the press by this much.
constexpr float kTransformSlop = 4.0F;

// Gives four corners even where the style holds one radius, so an edit of a single corner has
// values for the other three. A radius of 8 without rectangle_radii reads as 8, 8, 8, 8.
std::array<float, 4> corners_of(const AnnotationStyle& style) {
    return style.rectangle_radii.value_or(
        std::array<float, 4>{style.radius, style.radius, style.radius, style.radius});
}

// These two kinds keep their radius in effect_radius instead of radius, and WidthStyleEdit passes
// them by.
bool is_effect_area(Tool tool) { return tool == Tool::Mosaic || tool == Tool::Blur; }

// Writes the radius into the field the object's kind uses. On a rectangle with four corners both
// places are written, which keeps radius equal to the first corner; a rectangle without them does
// not gain them here.
void set_adjustable_radius(AnnotationObject& object, float value) {
    AnnotationStyle& s = object.style;
    if (is_effect_area(object.tool)) {
        s.effect_radius = value;
        return;
    }
    s.radius = value;
    if (object.tool == Tool::Rectangle && s.rectangle_radii) s.rectangle_radii->fill(value);
}

// Answers for ColorStyleEdit. A tool missing from the list counts as taking colour, so a new kind
// that has none must be added here.
bool takes_colour(Tool tool) {
    switch (tool) {
    case Tool::Mosaic:
    case Tool::Blur:
    case Tool::MosaicBrush:
    case Tool::BlurBrush:
    case Tool::LocalFill:
    case Tool::PixelEraser:
        return false;
    default:
        return true;
    }
}

// Merges the lambdas into one visitor, from which std::visit picks by the type of the edit. There
// is no catch-all, so a new alternative in ObjectStyleEdit does not compile until it gets a
// lambda.
template <class... F> struct Overloaded : F... { using F::operator()...; };

// Changes the object's values alone. Re-anchoring and the managed mark are left to edit_in_frame,
// so callers go through apply_object_style_edit.
void apply_edit(const ObjectStyleEdit& edit, AnnotationObject& object) {
    AnnotationStyle& s = object.style;
    std::visit(Overloaded{
                   [&](const CornerRadiiStyleEdit& e) {
                       // Four separate corners exist for rectangles alone; on other kinds this
                       // edit writes nothing.
                       if (object.tool == Tool::Rectangle) s = apply_corner_radius_edit(s, e.edit);
                   },
                   [&](const WidthStyleEdit& e) {
                       if (!is_effect_area(object.tool)) s.width = e.width;
                   },
                   [&](const RadiusControlStyleEdit& e) {
                       if (!annotation_supports_radius(object)) return;
                       // The helper returns a whole style, but just its radius fields are copied
                       // over, each kind taking its own.
                       const AnnotationStyle r = style_with_radius(s, object.tool, e.value);
                       if (is_effect_area(object.tool)) {
                           s.effect_radius = r.effect_radius;
                       } else if (object.tool == Tool::Rectangle) {
                           s.rectangle_radii = r.rectangle_radii;
                           // radius mirrors the first corner. Setting 12 on corners 4, 8, 4, 8
                           // gives 12 in all four and in radius; a rectangle without separate
                           // corners just gets radius 12.
                           s.radius = r.rectangle_radii ? (*r.rectangle_radii)[0] : r.radius;
                       } else {
                           s.radius = r.radius;
                       }
                   },
                   [&](const ColorStyleEdit& e) {
                       if (takes_colour(object.tool)) s.color = e.color;
                   },
                   [&](const RadiusValueStyleEdit& e) {
                       if (annotation_supports_radius(object))
                           set_adjustable_radius(object, e.radius);
                   },
                   [&](const MoveStyleEdit& e) { annotation_translate(object, e.dx, e.dy); },
                   [&](const ColorWidthOpacityStyleEdit& e) {
                       // Each field is independent, and an empty one leaves the object's value
                       // alone. The blend is the one field here that also depends on the object's
                       // kind.
                       if (e.color) s.color = *e.color;
                       if (e.width) s.width = *e.width;
                       if (e.opacity) s.opacity = *e.opacity;
                       if (e.blend && is_highlighter_family(object.tool)) s.highlighter_blend = *e.blend;
                   },
               },
               edit);
}

// Every style edit of an object runs in this frame: a turned object keeps its unchanged parts in
// place, and an effect that no longer is what its creator made loses the creator's mark.
template <class Change> void edit_in_frame(AnnotationObject& object, Change&& change) {
    const bool managed = annotation_is_managed_effect(object);
    // The copy is needed just for the comparison at the end, so objects that are not managed
    // effects are spared it.
    const std::optional<AnnotationObject> before = managed ? std::optional(object) : std::nullopt;
    // Measured before the change runs, since a new size or position would move the centre that the
    // re-anchoring has to start from.
    const Point centre = rect_centre(annotation_bounds(object));
    change(object);
    annotation_reanchor_rotation(object, centre);
    // Compared after re-anchoring, so a shift made there counts as a change too. An edit that
    // leaves the object equal keeps the mark. The regions are tested again because the change had
    // the whole object in its hands.
    if (before && object.effect_regions && !annotation_equals(object, *before))
        object.effect_regions->managed = false;
}

// Edits a private copy and then swaps the pointer, so any other holder of the same rich text keeps
// its runs. The object must have rich text, as it is dereferenced without a test; the caller
// checks that first.
void clear_rich_attribute(AnnotationObject& object, RunAttribute attribute) {
    auto rich = std::make_shared<RichText>(*object.rich);
    clear_run_attribute(*rich, attribute);
    object.rich = std::move(rich);
}

// The style values that differ between two styles, taken over by the kinds that use them.
void take_style_difference(const AnnotationStyle& o, const AnnotationStyle& n,
                           AnnotationObject& object) {
    AnnotationStyle& s = object.style;
    const Tool tool = object.tool;
    // Compares the two styles with each other, not with the object. If the style goes from width 4
    // to 6, an object of width 10 becomes 6; if just the colour changed, it stays at 10. This lets
    // a mixed selection keep its differences in everything the user did not touch.
    const auto take = [](auto& target, const auto& old_value, const auto& new_value) {
        if (!(old_value == new_value)) target = new_value;
    };
    take(s.color, o.color, n.color);
    take(s.width, o.width, n.width);
    take(s.opacity, o.opacity, n.opacity);
    take(s.filled, o.filled, n.filled);
    take(s.font_size, o.font_size, n.font_size);
    take(s.bold, o.bold, n.bold);
    take(s.dashed, o.dashed, n.dashed);
    take(s.block_size, o.block_size, n.block_size);
    if (is_highlighter_family(tool))
        take(s.highlighter_blend, o.highlighter_blend, n.highlighter_blend);
    // The radius is compared through the tool's own adjustable value, so a change in a radius
    // field that this kind does not use is not taken for a change of its radius.
    if (annotation_supports_radius(object)) {
        const float old_radius = style_adjustable_radius(tool, o);
        const float new_radius = style_adjustable_radius(tool, n);
        if (old_radius != new_radius) set_adjustable_radius(object, new_radius);
        // Must follow the uniform radius above, which fills all four corners with one value. Here
        // the new style's own corners replace that fill, and an empty value takes the object back
        // to a single radius.
        if (tool == Tool::Rectangle && o.rectangle_radii != n.rectangle_radii)
            s.rectangle_radii = n.rectangle_radii;
    }
    // Text details stay out of kinds that are not sized as text, even when the two styles differ
    // in them.
    if (is_text_sized_tool(tool)) {
        const TextStyle& ot = o.text;
        const TextStyle& nt = n.text;
        TextStyle& t = s.text;
        take(t.font, ot.font, nt.font);
        take(t.outline_color, ot.outline_color, nt.outline_color);
        take(t.outline_width, ot.outline_width, nt.outline_width);
        take(t.background_color, ot.background_color, nt.background_color);
        take(t.background_opacity, ot.background_opacity, nt.background_opacity);
        take(t.background_radius, ot.background_radius, nt.background_radius);
        take(t.alignment, ot.alignment, nt.alignment);
        take(t.italic, ot.italic, nt.italic);
        take(t.underline, ot.underline, nt.underline);
        take(t.strike, ot.strike, nt.strike);
        take(t.outline, ot.outline, nt.outline);
        take(t.background, ot.background, nt.background);
    }
    if (tool == Tool::Pen) take(s.pencil_smooth, o.pencil_smooth, n.pencil_smooth);
    if (tool == Tool::Polyline) take(s.polyline_smooth, o.polyline_smooth, n.polyline_smooth);
    if (tool == Tool::Arrow) {
        take(s.arrow_head, o.arrow_head, n.arrow_head);
        take(s.arrow_start, o.arrow_start, n.arrow_start);
        take(s.arrow_end, o.arrow_end, n.arrow_end);
    }
    if (object.rich) {
        // A changed base value must show everywhere, so runs give up their own value of it.
        const std::pair<bool, RunAttribute> attributes[] = {
            {o.text.font != n.text.font, RunAttribute::Font},
            {o.color != n.color, RunAttribute::Color},
            {o.bold != n.bold, RunAttribute::Bold},
            {o.text.italic != n.text.italic, RunAttribute::Italic},
            {o.text.underline != n.text.underline, RunAttribute::Underline},
            {o.text.strike != n.text.strike, RunAttribute::Strike},
        };
        // Attributes are cleared one by one: a new font removes the runs' own fonts but leaves,
        // say, their own underline in place.
        for (const auto& [changed, attribute] : attributes) {
            if (changed) clear_rich_attribute(object, attribute);
        }
    }
}

// The first request for a tool stores its default style; later ones return the stored entry
// unchanged. The result is a reference into the editor, so writing to it updates the memory
// directly.
AnnotationStyle& remembered_style(AnnotationEditor& editor, Tool tool) {
    return editor.tool_styles.try_emplace(tool, tool_default_style(tool)).first->second;
}

// Values a change wrote into an object of a running scale are divided by its factor now, so that
// they come out as chosen when the transform multiplies them at the end. Values the change left
// alone keep scaling with the objects, however many changes come during one drag.
void unscale_changed_style(AnnotationObject& object, const AnnotationStyle& before, float factor) {
    // A factor of 1 needs no correction, and zero, negative or NaN factors are refused before the
    // divisions. With factor 2, a chosen width of 12 is stored as 6, and the transform brings it
    // back to 12.
    if (!(factor > 0.0F) || factor == 1.0F) return;
    AnnotationStyle& s = object.style;
    const auto unscale = [factor](float& value, float previous) {
        if (value != previous) value /= factor;
    };
    // A spotlight's width is stored as chosen, without the division.
    if (object.tool != Tool::Spotlight) unscale(s.width, before.width);
    unscale(s.radius, before.radius);
    unscale(s.effect_radius, before.effect_radius);
    if (s.rectangle_radii && s.rectangle_radii != before.rectangle_radii) {
        for (float& corner : *s.rectangle_radii)
            corner /= factor;
    }
    if (!is_text_sized_tool(object.tool)) return;
    unscale(s.text.outline_width, before.text.outline_width);
    unscale(s.text.background_radius, before.text.background_radius);
    if (s.font_size == before.font_size) return;
    s.font_size /= factor;
    // The divided font size changes the height the text needs, so a Text box is measured again,
    // inside the frame so that a turned box is re-anchored.
    if (object.tool == Tool::Text) edit_in_frame(object, refresh_text_box_height);
}

// The watermark layer under edit takes the style as one step of its own.
bool apply_watermark_style(AnnotationEditor& editor, const AnnotationStyle& style) {
    // False means the change does not concern the watermark and the caller continues on the
    // ordinary route. True means it is fully handled, even if no layer was found or the layer
    // already had this style.
    if (editor.text_edit || !std::holds_alternative<std::monostate>(editor.gesture)) return false;
    const std::vector<ObjectId> ids = editor_selection_ids(editor);
    const AnnotationObject* single =
        ids.size() == 1 ? document_find_object(editor.document, ids[0]) : nullptr;
    const bool selected_layer = single != nullptr && single->tool == Tool::Watermark;
    if (editor.tool != Tool::Watermark && !selected_layer) return false;
    // A single selected watermark becomes the layer under edit before the lookup below, so the
    // style reaches the one the user picked.
    if (selected_layer) editor.watermark.layer = ids[0];
    editor.working_style = style;
    editor.tool_styles[Tool::Watermark] = style;
    const AnnotationObject* layer =
        editor.watermark.layer ? document_find_object(editor.document, *editor.watermark.layer)
                               : nullptr;
    // An equal style makes no history step, though the working style and the tool memory have been
    // set already.
    if (layer != nullptr && !annotation_style_equals(layer->style, style)) {
        AnnotationObject copy = *layer;
        copy.style = style;
        HistoryMergeKey key;
        // The key joins the layer, the instance, the input token and the style token, so a
        // difference in any of the four gives a different key. Without a style token the key keeps
        // its default value.
        if (editor.style_merge_token) {
            key = std::array<std::uint64_t, 4>{*editor.watermark.layer, editor.watermark.instance,
                                               editor.watermark.input_token,
                                               *editor.style_merge_token};
        }
        document_replace_objects(editor.document, {{*editor.watermark.layer, std::move(copy)}},
                                 key);
        // Read after the replacement, so the recorded stamp already includes the step just made.
        editor.watermark_synced_stamp = editor.document.change_stamp;
    }
    ++editor.change_counter;
    return true;
}

// The per-tool memories a style change reaches besides the working style.
void remember_style_change(AnnotationEditor& editor, const AnnotationStyle& old_style,
                           const AnnotationStyle& style) {
    // Runs before any object is restyled, because the radius rule below looks at the corners the
    // focused object still has.
    const std::vector<SelectionItem> selected = editor_selected_objects(editor);
    const AnnotationObject* drawn = gesture_new_object(editor.gesture);

    if (old_style.highlighter_blend != style.highlighter_blend) {
        // The blend is remembered for one group of tools, by priority: the highlighter being
        // drawn, else the selected highlighters, else the current tool. Two selected objects of
        // one tool put it in the list twice, which just writes the same values again.
        std::vector<Tool> tools;
        if (drawn != nullptr && is_highlighter_family(drawn->tool)) {
            tools.push_back(drawn->tool);
        } else {
            for (const auto& item : selected) {
                if (is_highlighter_family(item.second.tool)) tools.push_back(item.second.tool);
            }
            if (tools.empty() && is_highlighter_family(editor.tool)) tools.push_back(editor.tool);
        }
        for (const Tool tool : tools) {
            AnnotationStyle& r = remembered_style(editor, tool);
            r.highlighter_blend = style.highlighter_blend;
            // Opacity travels with the blend, since each blend brings an opacity of its own.
            r.opacity = style.opacity;
        }
    }

    // With several objects selected and no text edit open there is no single focus, so no radius
    // is remembered.
    const AnnotationObject* focused =
        editor.text_edit || selected.size() == 1 ? editor_focused_object(editor) : nullptr;
    // The remembered radius is a single number, so a rectangle with four separate corners does not
    // write to it. Other kinds besides Rectangle and Spotlight leave the memory alone as well.
    if (focused != nullptr &&
        style_adjustable_radius(focused->tool, old_style) != style_adjustable_radius(focused->tool, style) &&
        ((focused->tool == Tool::Rectangle && !focused->style.rectangle_radii) ||
         focused->tool == Tool::Spotlight)) {
        remembered_style(editor, focused->tool).radius = style_adjustable_radius(focused->tool, style);
    }

    // A spotlight counts as styled when it is the current tool, the object being drawn or part of
    // the selection. The memory is written just when the two styles look different as spotlights.
    const bool spotlight_styled =
        editor.tool == Tool::Spotlight || (drawn != nullptr && drawn->tool == Tool::Spotlight) ||
        std::any_of(selected.begin(), selected.end(),
                    [](const SelectionItem& i) { return i.second.tool == Tool::Spotlight; });
    if (spotlight_styled && !spotlight_looks_equal(old_style, style))
        style_take_spotlight_look(remembered_style(editor, Tool::Spotlight), style);
}

} // namespace

// Values are put in first and the link is handled after them, so one edit can do both. With
// neither a value nor a link the style comes back unchanged.
AnnotationStyle apply_corner_radius_edit(const AnnotationStyle& style,
                                         const CornerRadiusEdit& edit) {
    const bool any_value = std::any_of(edit.corners.begin(), edit.corners.end(),
                                       [](const auto& c) { return c.has_value(); });
    if (!any_value && !edit.link) return style;
    std::array<float, 4> corners = corners_of(style);
    for (std::size_t i = 0; i < 4; ++i) {
        if (edit.corners[i]) corners[i] = *edit.corners[i];
    }
    AnnotationStyle result = style;
    // Linking keeps the top-left corner: 4, 9, 9, 9 becomes a single radius of 4, or 6 if the same
    // edit sets top-left to 6. Values given for the other corners are dropped. An empty link does
    // not compare equal to Linked and continues below.
    if (edit.link == CornerLink::Linked) {
        result.radius = corners[0];
        result.rectangle_radii.reset();
        return result;
    }
    if (style.rectangle_radii && *style.rectangle_radii == corners) return style;
    // Radius 8 with a top-right value of 12 becomes corners 8, 12, 8, 8, with radius still 8.
    // Unlinking without a value stores 8 four times, so the corners can differ from then on.
    result.rectangle_radii = corners;
    result.radius = corners[0];
    return result;
}

// Takes the control's value as it is, with no range check, and does not turn a single radius into
// four corners.
AnnotationStyle style_with_radius(const AnnotationStyle& style, Tool tool, std::int32_t value) {
    AnnotationStyle result = style;
    const auto radius = static_cast<float>(value);
    if (is_effect_area(tool)) {
        result.effect_radius = radius;
    } else {
        result.radius = radius;
        if (tool == Tool::Rectangle && result.rectangle_radii) result.rectangle_radii->fill(radius);
    }
    return result;
}

void apply_object_style_edit(const ObjectStyleEdit& edit, AnnotationObject& object) {
    edit_in_frame(object, [&](AnnotationObject& o) { apply_edit(edit, o); });
}

void apply_style_change(const AnnotationStyle& old_style, const AnnotationStyle& new_style,
                        AnnotationObject& object) {
    // The properties that make a Text box be measured again. A change of colour or underline is
    // not among them and leaves the box's size alone.
    const bool box_changes = old_style.font_size != new_style.font_size ||
                             old_style.bold != new_style.bold ||
                             old_style.text.font != new_style.text.font ||
                             old_style.text.italic != new_style.text.italic ||
                             old_style.text.background != new_style.text.background;
    edit_in_frame(object, [&](AnnotationObject& o) {
        // A box that hugged its text keeps hugging it; only Text boxes are sized by their text.
        const bool refit = box_changes && o.tool == Tool::Text;
        // Has to be asked before the new values go in: with the new font the old width would no
        // longer match the text's natural width.
        const bool hugging = refit && text_box_at_natural_width(o);
        take_style_difference(old_style, new_style, o);
        if (!refit) return;
        // The width comes first and the height is refreshed last, for the width the box ends up
        // with. If no natural width is available, the box keeps its width.
        if (hugging) {
            if (const auto natural = text_natural_width(o)) apply_text_natural_width(o, *natural);
        }
        refresh_text_box_height(o);
    });
}

namespace {

// How one change reaches an object, given the working style before and after it.
using ObjectRestyle =
    std::function<void(const AnnotationStyle&, const AnnotationStyle&, AnnotationObject&)>;

// The route every property change takes: the smart-mosaic settings, the watermark layer, the tool
// memory and the working style, then whatever is being worked on, the selection as one step.
void apply_style_routed(AnnotationEditor& editor, const AnnotationStyle& style,
                        const ObjectRestyle& restyle) {
    // Smart mosaic takes the style into its own settings and stops here, so neither the tool
    // memory nor the selection is touched.
    if (editor.tool == Tool::SmartMosaic) {
        editor.smart_mosaic_effect.style = style;
        editor.working_style = style;
        ++editor.change_counter;
        return;
    }
    if (apply_watermark_style(editor, style)) return;

    // A copy, since the working style is overwritten two lines further down and the restyling
    // below still needs the old values.
    const AnnotationStyle old_style = editor.working_style;
    remember_style_change(editor, old_style, style);
    editor.working_style = style;

    // The first matching branch wins. The selection is written to the document just when no
    // gesture runs and no text edit is open; a gesture that matches no branch leaves the objects
    // as they are, while the working style has still changed.
    if (AnnotationObject* drawn = gesture_new_object(editor.gesture)) {
        restyle(old_style, style, *drawn);
        // A spotlight being drawn takes the complete look, including values that did not differ
        // between the two styles.
        if (drawn->tool == Tool::Spotlight) style_take_spotlight_look(drawn->style, style);
    } else if (auto* transform = std::get_if<TransformGesture>(&editor.gesture)) {
        const Point d{transform->current.x - transform->press.x,
                      transform->current.y - transform->press.y};
        // Below the slop the drag does not scale yet: a travel of (3, 2) is about 3.6 and gives
        // factor 1, while (3, 4) is 5 and asks for the real factor.
        const float factor = std::hypot(d.x, d.y) < kTransformSlop
                                 ? 1.0F
                                 : selection_scale_factor(transform->transform, transform->current);
        // The change goes into the start objects, and the transform is then run on them again up
        // to the current pointer. The style before each restyle is kept so that just the values
        // written now are divided by the factor.
        for (auto& item : transform->start) {
            const AnnotationStyle before = item.second.style;
            restyle(old_style, style, item.second);
            unscale_changed_style(item.second, before, factor);
        }
        apply_selection_transform(transform->start, transform->copies, transform->press,
                                  transform->current, transform->transform);
    } else if (auto* single = std::get_if<ObjectGesture>(&editor.gesture)) {
        // The gesture holds two versions of the object; both get the change so that they do not
        // drift apart in style.
        restyle(old_style, style, single->working);
        restyle(old_style, style, single->start_object);
    } else if (editor.text_edit) {
        restyle(old_style, style, editor.text_edit->object);
        editor.text_edit->changed = true;
    } else if (std::holds_alternative<std::monostate>(editor.gesture)) {
        std::vector<ObjectReplacement> replacements = editor_selected_objects(editor);
        // With several spotlights selected, the last one in the list supplies the look passed on
        // below.
        std::optional<AnnotationStyle> look;
        for (auto& [id, object] : replacements) {
            restyle(old_style, style, object);
            if (object.tool == Tool::Spotlight) look = object.style;
        }
        // Spotlights share one look: restyling one restyles them all in the same step.
        replacements = collect_spotlight_look_updates(editor, std::move(replacements), look);
        HistoryMergeKey key;
        // Without a token the key keeps its default value.
        if (editor.style_merge_token) key = *editor.style_merge_token;
        document_replace_objects(editor.document, replacements, key);
    }
    // Raised even when no object changed, so that a snapshot compared by this counter is seen as
    // outdated.
    ++editor.change_counter;
    editor_refit_text_edit(editor);
}

// The single-value controls set just their value on objects, through the object edits, so that
// kinds which do not draw it (an effect area's colour) are left alone.
void apply_single_value(AnnotationEditor& editor, const AnnotationStyle& style,
                        const ObjectStyleEdit& edit) {
    // The edit is captured by reference, which holds because the callback is used up before this
    // call returns.
    apply_style_routed(
        editor, style,
        [&edit](const AnnotationStyle&, const AnnotationStyle&, AnnotationObject& object) {
            apply_object_style_edit(edit, object);
        });
}

} // namespace

void editor_apply_style(AnnotationEditor& editor, const AnnotationStyle& style) {
    apply_style_routed(editor, style, apply_style_change);
}

// The colour is written to the targets without looking at the old working style, so a selected
// object of another colour takes it even when the working style already had it. The width below
// works the same way.
void editor_apply_color(AnnotationEditor& editor, std::uint32_t color) {
    AnnotationStyle style = editor.working_style;
    style.color = color;
    apply_single_value(editor, style, ColorStyleEdit{color});
}

// The working style takes the width even if the selected objects are effect areas, which skip it.
void editor_apply_width(AnnotationEditor& editor, float width) {
    AnnotationStyle style = editor.working_style;
    style.width = width;
    apply_single_value(editor, style, WidthStyleEdit{width});
}

// Does not use apply_style_routed: the targets are reached through editor_change_targets, and the
// per-tool memories are not written here.
bool editor_apply_style_fields(AnnotationEditor& editor, const AnnotationStyle& style,
                               std::uint32_t fields) {
    ColorWidthOpacityStyleEdit edit;
    if ((fields & kStyleFieldColor) != 0) edit.color = style.color;
    if ((fields & kStyleFieldWidth) != 0) edit.width = style.width;
    if ((fields & kStyleFieldOpacity) != 0) edit.opacity = style.opacity;
    if ((fields & kStyleFieldBlend) != 0) edit.blend = style.highlighter_blend;
    AnnotationStyle working = editor.working_style;
    // A field that was not flagged falls back to the working value, so the rest of the given style
    // has no influence.
    working.color = edit.color.value_or(working.color);
    working.width = edit.width.value_or(working.width);
    working.opacity = edit.opacity.value_or(working.opacity);
    working.highlighter_blend = edit.blend.value_or(working.highlighter_blend);
    // Compared before the assignment below, after which the two would be equal.
    const bool working_changed = !annotation_style_equals(working, editor.working_style);
    editor.working_style = working;
    const bool targets_changed = editor_change_targets(
        editor, [&](AnnotationObject& object) { apply_object_style_edit(edit, object); });
    // Raises the counter for a change that stayed within the working style.
    if (working_changed && !targets_changed) ++editor.change_counter;
    return working_changed || targets_changed;
}

} // namespace brivanta::annotation
