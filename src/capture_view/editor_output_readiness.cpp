/*
 * Takes an annotation editor from a half-drawn state to one an output can render.
 * complete_editor_local_fill() has to run first: it computes the pending fill over a scene of the
 * committed objects and hands the object back to the editor. commit_editor_for_output() then
 * commits the gesture and the text edit. Both report failure through their result, so a caller has
 * to check it before it renders.
 */
#include "capture_view/editor_output_readiness.hpp"

#include <string>
#include <variant>
#include <vector>

#include "annotation/editor/commit.hpp"
#include "annotation/editor/operations.hpp"
#include "render/local_fill_scene.hpp"
#include "render/scene_build.hpp"

namespace brivanta::capture_view {

// Keeps just the second member of each failure: "a" and "b" give "a;b". A scene without failures
// gives an empty message, so check for failures first.
core::Error scene_problems(const render::Scene& scene) {
    std::string joined;
    for (const auto& failure : scene.failures) {
        if (!joined.empty()) joined += ";";
        joined += failure.second;
    }
    return core::Error::internal(joined);
}

core::Result<std::optional<render::SharedScene>> complete_editor_local_fill(annotation::AnnotationEditor& editor,
                                                                            const render::SceneSource& source,
                                                                            const render::SharedScene& base) {
    const auto pending = annotation::editor_pending_local_fill(editor);
    if (!pending) return std::optional<render::SharedScene>();
    // The fill takes its background from what lies under the draft: the committed objects only.
    std::vector<annotation::AnnotationObject> committed;
    committed.reserve(editor.document.entries.size());
    for (const auto& entry : editor.document.entries) committed.push_back(entry.object);
    const auto scene = render::build_scene(base ? base : render::new_empty_scene(), committed, source);
    // The fill reads its background from this scene, so a failed build stops here, before the
    // editor is changed.
    if (!scene->failures.empty()) return scene_problems(*scene);
    BRIVANTA_TRY(const auto pass, render::local_fill_scene_pass(*pending, source, *scene));
    if (std::holds_alternative<render::NothingToAdd>(pass)) {
        annotation::editor_end_gesture(editor);
        return std::optional<render::SharedScene>();
    }
    // The scene builds the fill pixels of a committed LocalFill itself: the object goes back as it was.
    if (!annotation::editor_replace_pending_local_fill(editor, *pending, *pending)) {
        return core::Error::bad_input({"局部填充区域已变化，请重试", "The local fill area changed; please retry"});
    }
    return std::optional<render::SharedScene>(scene);
}

core::Result<void> commit_editor_for_output(annotation::AnnotationEditor& editor) {
    // A false from the gesture commit is an error only while a LocalFill is still pending. The
    // error returns before the text edit is touched, so that stays open.
    if (!annotation::editor_commit_gesture(editor) && annotation::editor_pending_local_fill(editor)) {
        return core::Error::bad_input({"局部填充尚未准备完成", "Local fill isn't ready yet"});
    }
    if (editor.text_edit) annotation::editor_commit_text_edit(editor);
    return core::ok();
}

}  // namespace brivanta::capture_view
