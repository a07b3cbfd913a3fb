#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <variant>
#include <vector>

#include "pin/document_snapshot.hpp"
#include "annotation/editor/hit_test.hpp"
#include "annotation/editor/pointer.hpp"
#include "annotation/history.hpp"
#include "annotation/outline.hpp"

namespace {

using namespace brivanta::annotation;

// A busy document: 1024 objects of mixed tools scattered over a 4K canvas, pen strokes included.
std::vector<AnnotationObject> busy_document() {
    std::mt19937 random(1024);
    std::uniform_real_distribution<float> coordinate(0.0F, 3800.0F);
    const Tool tools[] = {Tool::Rectangle, Tool::Ellipse, Tool::Arrow, Tool::Pen, Tool::Star, Tool::Text, Tool::Serial};
    std::vector<AnnotationObject> objects;
    for (int i = 0; i < 1024; ++i) {
        const Tool tool = tools[static_cast<std::size_t>(i) % std::size(tools)];
        const Point start{coordinate(random), coordinate(random)};
        AnnotationObject object = new_annotation_object(tool, start, {});
        object.text = "note";
        if (tool == Tool::Pen) {
            for (int k = 1; k < 64; ++k) object.points.push_back({start.x + static_cast<float>(k) * 2.0F, start.y + std::sin(static_cast<float>(k)) * 6.0F});
        } else {
            object.points.push_back({start.x + 120.0F, start.y + 80.0F});
        }
        objects.push_back(std::move(object));
    }
    return objects;
}

// Pointer positions spread over the busy document's canvas, the same sequence on every run.
class RandomPointer {
public:
    explicit RandomPointer(unsigned seed) : random_(seed) {}
    Point next() { return {coordinate_(random_), coordinate_(random_)}; }

private:
    std::mt19937 random_;
    std::uniform_real_distribution<float> coordinate_{0.0F, 3900.0F};
};

// One pointer move over the editor: every object is hit-tested with the editor's tolerance.
void BM_HitTest1024ObjectsPerPointerMove(benchmark::State& state) {
    const auto objects = busy_document();
    RandomPointer pointers(7);
    for (auto _ : state) {
        const Point pointer = pointers.next();
        int hits = 0;
        for (const auto& object : objects) hits += annotation_hit_test(object, pointer, 4.0F, false) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_HitTest1024ObjectsPerPointerMove)->Repetitions(5);

// An editor over the busy document with the Edit tool.
AnnotationEditor busy_editor() {
    AnnotationEditor editor = new_annotation_editor({0, 0, 4000, 4000}, EditorRect{0, 0, 4000, 4000});
    document_insert_objects(editor.document, busy_document());
    editor.tool = Tool::Edit;
    return editor;
}

// The cursor under a moving pointer: the editor's classification of the point (selection
// handles, the focused object, then every object of the scope).
void BM_CursorOver1024Objects(benchmark::State& state) {
    const AnnotationEditor editor = busy_editor();
    RandomPointer pointers(11);
    for (auto _ : state) benchmark::DoNotOptimize(editor_classify_point(editor, pointers.next(), 6.0F));
}
BENCHMARK(BM_CursorOver1024Objects)->Repetitions(5);

// Dragging 100 selected objects together: each pointer move rebuilds every copy from its start.
void BM_MoveHundredSelectedObjectsPerPointerMove(benchmark::State& state) {
    AnnotationEditor editor = busy_editor();
    for (std::size_t i = 0; i < 100; ++i) editor.multi_selection.push_back(editor.document.entries[i].id);
    editor.selected = editor.multi_selection.back();
    const auto& corners = editor.document.entries[99].object.points;
    const Point grip{(corners[0].x + corners[1].x) * 0.5F, (corners[0].y + corners[1].y) * 0.5F};
    editor_pointer_down(editor, grip, 6.0F);
    if (!std::holds_alternative<TransformGesture>(editor.gesture)) {
        state.SkipWithError("the press did not grip the selection");
        return;
    }
    float step = 0.0F;
    for (auto _ : state) {
        step = step > 200.0F ? 0.0F : step + 7.0F;
        editor_pointer_move(editor, {grip.x + step, grip.y + step * 0.5F});
    }
    state.counters["moved"] = static_cast<double>(std::get<TransformGesture>(editor.gesture).copies.size());
}
BENCHMARK(BM_MoveHundredSelectedObjectsPerPointerMove)->Repetitions(5);

// A capture handed over to a pin with a full history: 400 objects (about 200 KiB stored) and 128
// steps (the objects inserted in one step, then 127 moves). The restore check replays the stack,
// and the stored form of everything is larger than 480 KiB, so old steps are dropped and the JSON
// written again until it fits.
void BM_SnapshotBusyDocumentForPin(benchmark::State& state) {
    AnnotationDocument document;
    auto objects = busy_document();
    objects.resize(400);
    document_insert_objects(document, std::move(objects));
    for (std::size_t i = 0; i < 127; ++i) {
        AnnotationObject moved = document.entries[i].object;
        for (Point& p : moved.points) p.x += 5.0F;
        document_replace_object(document, document.entries[i].id, moved);
    }
    AnnotationEditor editor = new_annotation_editor({0, 0, 4000, 4000}, std::nullopt);
    editor.document = std::move(document);
    std::size_t kept_steps = 0;
    for (auto _ : state) {
        auto record = brivanta::pin::snapshot_capture_document(editor, 4000, 4000);
        if (!record) {
            state.SkipWithError(record.error().message().zh.c_str());
            break;
        }
        kept_steps = record->history->undo.size();
        benchmark::DoNotOptimize(record);
    }
    state.counters["kept_steps"] = static_cast<double>(kept_steps);
}
BENCHMARK(BM_SnapshotBusyDocumentForPin)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace
