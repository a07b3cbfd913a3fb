#pragma once

#include <optional>

#include "annotation/editor/editor.hpp"
#include "core/error.hpp"
#include "render/scene.hpp"

// Getting an annotation editor ready for output, whoever hosts it (the capture view, a pin's
// annotation layer): the LocalFill being drawn is completed over the committed objects, then the
// pending gesture and the open text edit are committed.
namespace brivanta::capture_view {

// Completes the LocalFill being drawn: its fill is computed over the committed objects of
// `editor` on `source`, building on the scene `base` (none: an empty one), and handed back to the
// editor, which may then commit it. Gives the scene with the fill, or none when there was no
// LocalFill or nothing to fill (the draft then goes without a history step).
core::Result<std::optional<render::SharedScene>> complete_editor_local_fill(annotation::AnnotationEditor& editor,
                                                                            const render::SceneSource& source,
                                                                            const render::SharedScene& base);

// After the fill: commits the pending gesture and the open text edit; an error while a LocalFill
// still waits for its fill ("局部填充尚未准备完成").
core::Result<void> commit_editor_for_output(annotation::AnnotationEditor& editor);

// The scene's problems joined by ";" as one internal error.
core::Error scene_problems(const render::Scene& scene);

}  // namespace brivanta::capture_view
