/*
 * Swaps one exact text colour for another throughout a document, in its current entries and in
 * both history stacks. The two look functions are the same swap with its ends exchanged, and in
 * the light look both leave the document alone. History is covered too, so that an undo or redo
 * does not bring back text in the other look's colour.
 */
#include "pin/text_pin/text_pin_look.hpp"

#include "annotation/model_error.hpp"
#include "annotation/text/rich_text.hpp"

namespace brivanta::pin {
namespace {

struct Recolour {
    std::uint32_t from, to;

    void object(annotation::AnnotationObject& o) const {
        // The colour has to match exactly, so text given another colour keeps it, and a shape or
        // card that happens to hold `from` is left alone.
        if (is_look_coloured(o) && o.style.color == from) o.style.color = to;
    }
    void command(annotation::HistoryCommand& command) const {
        std::visit(annotation::Overloaded{
                       [&](annotation::InsertCommand& c) { object(c.entry.object); },
                       [&](annotation::RemoveCommand& c) { object(c.entry.object); },
                       [&](annotation::ReplaceCommand& c) {
                           // Undo puts back `before` and redo `after`, so both must be recoloured.
                           object(c.before);
                           object(c.after);
                       },
                       [&](annotation::ClearCommand& c) {
                           for (auto& e : c.entries) object(e.object);
                       },
                       [&](annotation::BatchCommand& c) {
                           for (auto& member : c.commands) this->command(member);
                       },
                       [](auto&) {},
                   },
                   command.kind);
    }
};

}  // namespace

bool is_look_coloured(const annotation::AnnotationObject& object) {
    return object.tool == annotation::Tool::Text && (!object.rich || !object.rich->card_fill);
}

void recolour_look_text(annotation::AnnotationDocument& document, std::uint32_t from, std::uint32_t to) {
    const Recolour recolour{from, to};
    for (auto& entry : document.entries) recolour.object(entry.object);
    for (auto* stack : {&document.undo_stack, &document.redo_stack}) {
        for (auto& command : *stack) recolour.command(command);
    }
}

void text_pin_document_for_look(annotation::AnnotationDocument& document, bool light) {
    if (!light) recolour_look_text(document, kStoredTextColour, kDarkTextColour);
}

void text_pin_document_for_store(annotation::AnnotationDocument& document, bool light) {
    if (!light) recolour_look_text(document, kDarkTextColour, kStoredTextColour);
}

}  // namespace brivanta::pin
