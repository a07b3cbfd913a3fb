#!/usr/bin/env python3
"""Runs scripts/check-state-writes.py on small generated trees: a clean one passes, and each
planted direct write of the pin view's state outside its folder is reported with its own line."""
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

REPOSITORY = Path(__file__).resolve().parents[2]
CHECKER = REPOSITORY / "scripts" / "check-state-writes.py"

# The view and two parts, the way the pin window declares them: private members behind
# operations, one struct with public fields, functions and nested types that are no members.
CLEAN_FILES = {
    "src/pin_window/pin_view.hpp": (
        "#pragma once\n"
        "class PinView final : public ui::View {\n"
        "public:\n"
        "    static constexpr int kRoot = 1;\n"
        "    PinJobs& jobs() { return jobs_; }\n"
        "    template <class S> bool is() const { return true; }\n"
        "private:\n"
        "    PinJobs jobs_;\n"
        "    std::optional<PinRecordLink> record_{};\n"
        "};\n"),
    "src/pin_window/state/pin_jobs.hpp": (
        "struct PinRecordLink {\n"
        "    std::shared_ptr<Lease> lease;\n"
        "    std::uint8_t attempts = 0;  // count = 0 in a comment is no member\n"
        "};\n"
        "class PinJobs {\n"
        "public:\n"
        "    void start_output() { output_ = true; }\n"
        "    enum class Kind : std::uint8_t { copy, save };\n"
        "private:\n"
        "    bool output_ = false;\n"
        "};\n"),
    # The owner writes what it likes.
    "src/pin_window/pin_output.cpp": (
        "void f(PinView& view, PinRecordLink& link) {\n"
        "    link.attempts = 3;\n"
        "    ++link.attempts;\n"
        "    link.lease.reset();\n"
        "}\n"),
    # Outside: reads, comparisons and operations; a write in a comment or a string; a member of the
    # same name on a file that never names the view.
    "src/selftest/pin_probe.cpp": (
        "bool probe(PinView& view) {\n"
        "    view.jobs().start_output();\n"
        "    // view.record_->attempts = 1;\n"
        '    log("link.attempts = 2");\n'
        "    return view.record()->attempts == 0 && view.record()->lease != nullptr;\n"
        "}\n"),
    "src/capture_view/retry.cpp": "void g(Retry& retry) { retry.attempts = 4; }\n",
    # The capture view with one part, and its window writing it: the window is one of its owners.
    "src/capture_view/capture_view.hpp": (
        "struct CaptureView {\n"
        "    CaptureJobs jobs;\n"
        "};\n"),
    "src/capture_view/state/capture_jobs.hpp": (
        "class CaptureJobs {\n"
        "public:\n"
        "    void start_save() { saving_ = true; }\n"
        "private:\n"
        "    bool saving_ = false;\n"
        "};\n"),
    "src/capture_window/capture_save.cpp": "void s(CaptureView& view) { view.jobs.saving_ = true; }\n",
    # The main window's view and one part.
    "src/main_window/main_window_view.hpp": (
        "class MainWindowView final : public ui::View {\n"
        "private:\n"
        "    HistoryListing listing_;\n"
        "};\n"),
    "src/main_window/state/history_listing.hpp": (
        "class HistoryListing {\n"
        "private:\n"
        "    LibraryFilter filter_ = LibraryFilter::all;\n"
        "};\n"),
    "tests/capture_view/save_test.cpp": "void t(CaptureView& view) { view.jobs.start_save(); }\n",
    # The annotation editor the capture view hosts, and the tests' setup helper that writes it.
    "src/annotation/editor/editor.hpp": (
        "struct TextEdit {\n"
        "    bool changed = false;\n"
        "};\n"
        "struct AnnotationEditor {\n"
        "    Tool tool = Tool::Crop;\n"
        "    std::optional<TextEdit> text_edit;\n"
        "    std::uint64_t change_counter = 0;\n"
        "};\n"),
    "tests/capture_view/editor_setup.hpp": (
        "inline void set_tool_alone(EditorHost& host, Tool tool) { host.writable_editor().tool = tool; }\n"),
    # The long-image editor's view and one part.
    "src/long_capture/editor/long_editor_view.hpp": (
        "class LongEditor {\n"
        "private:\n"
        "    EditorSelection selection_;\n"
        "};\n"),
    "src/long_capture/editor/long_editor_state.hpp": (
        "class EditorSelection {\n"
        "public:\n"
        "    void clear() { band_.reset(); }\n"
        "private:\n"
        "    std::optional<Band> band_;\n"
        "};\n"),
}


def run_checker(files=None, removed=(), base=None):
    with tempfile.TemporaryDirectory() as directory:
        root = Path(directory)
        for path, text in {**(CLEAN_FILES if base is None else base), **(files or {})}.items():
            if path in removed:
                continue
            (root / path).parent.mkdir(parents=True, exist_ok=True)
            (root / path).write_text(text, encoding="utf-8")
        return subprocess.run([sys.executable, CHECKER, "--root", directory],
                              capture_output=True, text=True, check=False)


def write_line(path, line, member, state="PinView", owners="src/pin_window/"):
    return f"{path}:{line}: writes {state} member `{member}` (owned by {owners})"


class CheckStateWrites(unittest.TestCase):
    def test_clean_tree_passes(self):
        result = run_checker()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")

    def test_each_planted_write_is_reported_with_its_line(self):
        cases = [
            ("an assignment in a test", "tests/pin_window/lock_test.cpp",
             "TEST(Lock, Held) {\n    with_pin([](PinView& view) {\n"
             "        view.record()->attempts = 2;\n    });\n}\n", [(3, "attempts")]),
            ("a compound assignment and an increment", "src/studio/pin_hand_over.cpp",
             "void h(PinView& view) {\n    view.record()->attempts += 1;\n"
             "    ++view.record()->attempts;\n}\n",
             [(2, "attempts"), (3, "attempts")]),
            ("a reset through a pointer", "bench/pin_bench.cpp",
             "void b(PinView* view) { view->record()->lease.reset(); }\n", [(1, "lease")]),
            ("a private member reached by name", "src/selftest/pin_probe.cpp",
             "void p(PinView& view) {\n    view.jobs_.output_ = true;\n}\n", [(2, "output_")]),
        ]
        for name, path, text, expected in cases:
            with self.subTest(name):
                result = run_checker({path: text})
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(result.stderr.splitlines(),
                                 [write_line(path, line, member) for line, member in expected])

    def test_a_planted_write_of_the_capture_views_part_is_reported(self):
        path = "tests/capture_view/busy_test.cpp"
        result = run_checker({path: "void t(CaptureView& view) {\n    view.jobs.saving_ = true;\n}\n"})
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(result.stderr.splitlines(),
                         [write_line(path, 2, "saving_", "CaptureView", "src/capture_view/, src/capture_window/")])

    def assert_each_real_part_write_reported(self, view_header, state, owners, path, cases, clean_body):
        """The view's header and its part headers as checked in (`<folder>/state/*.hpp`): a file
        doing `clean_body` passes, and each planted write of `cases` is reported with its member."""
        headers = [REPOSITORY / view_header, *sorted((REPOSITORY / view_header).parent.joinpath("state").glob("*.hpp"))]
        real = {**CLEAN_FILES, **{header.relative_to(REPOSITORY).as_posix(): header.read_text(encoding="utf-8")
                for header in headers}}
        self.assertEqual(run_checker({path: clean_body}, base=real).returncode, 0)
        for name, write, member in cases:
            with self.subTest(name):
                result = run_checker({path: f"void t({state}& view) {{\n    {write}\n}}\n"}, base=real)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(result.stderr.splitlines(), [write_line(path, 2, member, state, owners)])

    def test_a_planted_write_of_each_real_capture_view_part_is_reported(self):
        # The capture view and its own part headers, as checked in: the view's parts and each part's
        # private fields count.
        cases = [
            ("the hover target", "view.selection.hover_target_.reset();", "hover_target_"),
            ("the size input", "view.selection.size_input_ = {};", "size_input_"),
            ("the click arm", "view.editing.click_arm_cancelled_ = true;", "click_arm_cancelled_"),
            ("the tool presets", "view.editing.tool_presets_ = {};", "tool_presets_"),
            ("the finish preset", "++view.output.finish_preset_;", "finish_preset_"),
            ("the status line", "view.output.status_message_ = \"\";", "status_message_"),
            ("the screens", "view.frozen.screens_.push_back({});", "screens_"),
            ("the frozen image's stamp", "++view.frozen.source_stamp_;", "source_stamp_"),
            ("the magnifier switch", "view.switches.magnifier_ = false;", "magnifier_"),
            ("the guides' Alt tap", "view.switches.guides_tap_key_.reset();", "guides_tap_key_"),
            ("the pointer's position", "view.pointer.position_ = {3, 4};", "position_"),
            ("the text press", "view.pointer.text_press_.emplace();", "text_press_"),
            ("the release marks", "view.pointer.release_marks_ = {};", "release_marks_"),
            ("the shown result", "view.recognised.ocr_.reset();", "ocr_"),
            ("the wheel's unspent steps", "view.wheel.remainder_ = 0.5f;", "remainder_"),
            ("the lent recognition worker", "view.recognition.worker_ = {};", "worker_"),
            ("the running recognition's trace", "view.recognition.trace_.reset();", "trace_"),
            ("the block translation", "view.image_translation.local_job_.reset();", "local_job_"),
            ("the translation job counter", "++view.image_translation.job_counter_;", "job_counter_"),
            ("the quick action's recipe", "view.quick.recipe_ = std::nullopt;", "recipe_"),
            ("the quick action's progress", "view.quick.position_ += 1;", "position_"),
            ("the composed frame", "view.scene.composed_frame_.reset();", "composed_frame_"),
            ("a replay mark", "view.replay.nudge_key_ = true;", "nudge_key_"),
            ("a whole part", "view.switches = {};", "switches"),
        ]
        # Reads, operations and a write through a part to what is no state of the view pass.
        clean = ("void t(CaptureView& view) {\n    view.pointer.move_to({view.frozen.screens().size(), 0});\n"
                 "    ++view.editing.editor().document.revision;\n}\n")
        self.assert_each_real_part_write_reported("src/capture_view/capture_view.hpp", "CaptureView",
                                                  "src/capture_view/, src/capture_window/",
                                                  "tests/capture_view/planted_test.cpp", cases, clean)

    def test_a_planted_write_of_each_real_pin_recognition_part_is_reported(self):
        # The pin view and its part headers, as checked in: the recognition's parts are read with
        # them, so each part's private fields count.
        cases = [
            ("the recognition generation", "++view.ocr().generation_;", "generation_"),
            ("the running job", "view.ocr().job().task_.reset();", "task_"),
            ("the progress start", "view.ocr().job().progress_start_ = {};", "progress_start_"),
            ("the installed result", "view.ocr().result().installed_.reset();", "installed_"),
            ("the table cache", "view.ocr().result().table_ = std::nullopt;", "table_"),
            ("the text selection switch", "view.ocr().text().on_ = true;", "on_"),
            ("the drag anchor", "view.ocr().text().drag_anchor_.emplace(3);", "drag_anchor_"),
            ("the find bar", "view.ocr().panels().find_.reset();", "find_"),
            ("the line retry", "view.ocr().panels().retry_ = {};", "retry_"),
            ("the whole recognition state", "view.ocr_ = {};", "ocr_"),
        ]
        # Reads and operations pass.
        clean = ("void t(PinView& view) {\n    view.ocr().text().set_on(view.ocr().generation() > 0);\n"
                 "    view.ocr().panels().close_find();\n}\n")
        self.assert_each_real_part_write_reported("src/pin_window/pin_view.hpp", "PinView", "src/pin_window/",
                                                  "tests/pin_window/planted_test.cpp", cases, clean)

    def test_a_planted_write_of_the_hosted_editor_is_reported(self):
        # The annotation editor as checked in: every member of the editor counts, reached through
        # the host's accessor.
        header = "src/annotation/editor/editor.hpp"
        real = {**CLEAN_FILES, header: (REPOSITORY / header).read_text(encoding="utf-8")}
        path = "tests/capture_window/planted_test.cpp"
        owners = "src/capture_view/, src/capture_window/, tests/capture_view/editor_setup.hpp"
        writes = [
            ("the tool", "view.editing.editor().tool = Tool::Text;", "tool"),
            ("a gesture through a display test's view", "view().editing.editor().gesture = {};", "gesture"),
            ("the lasso outline", "view.editing.editor().lasso_result.reset();", "lasso_result"),
            ("the redraw counter", "++view.editing.editor().change_counter;", "change_counter"),
            ("a remembered style", "view.editing.editor().tool_styles.erase(Tool::Text);", "tool_styles"),
            ("the whole document", "view.editing.editor().document = {};", "document"),
        ]
        for name, write, member in writes:
            with self.subTest(name):
                result = run_checker({path: f"void t(CaptureView& view) {{\n    {write}\n}}\n"}, base=real)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(result.stderr.splitlines(), [write_line(path, 2, member, "CaptureView", owners)])

        def handle_line(line, handle):
            return f"{path}:{line}: takes a writable CaptureView `{handle}` (owned by {owners})"
        handles = [
            ("the writable editor kept", "void t(CaptureView& view) {\n    auto& editor = view.editing.writable_editor();\n}\n",
             [handle_line(2, "writable_editor()")]),
            ("the writable editor written", "void t(CaptureView& view) {\n    view.editing.writable_editor().tool = {};\n}\n",
             [write_line(path, 2, "tool", "CaptureView", owners), handle_line(2, "writable_editor()")]),
            ("a helper that takes the editor writable",
             "void t(CaptureView& view);\nvoid set(annotation::AnnotationEditor& editor) { editor.auto_width = true; }\n",
             [handle_line(2, "AnnotationEditor&")]),
            # A fixture's view reaches the editor without the file naming the view.
            ("the writable editor through a fixture", "void t(Fixture& f) {\n    f.view().editing.writable_editor();\n}\n",
             [handle_line(2, "writable_editor()")]),
        ]
        for name, text, expected in handles:
            with self.subTest(name):
                result = run_checker({path: text}, base=real)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(result.stderr.splitlines(), expected)

        # Reads, the host's operations, a const editor, a local object's own members, the setup
        # helper and the editor's own tests (which never name the view) pass.
        clean = {
            path: ("void t(CaptureView& view, annotation::AnnotationObject object) {\n"
                   "    const annotation::AnnotationEditor& editor = view.editing.editor();\n"
                   "    view.editing.apply(annotation::editor_set_tool, Tool::Text);\n"
                   "    view.editing.hold_lasso_outline(std::nullopt);\n"
                   "    object.tool = editor.tool == Tool::Text ? Tool::Arrow : Tool::Pen;\n"
                   "    bool same = view.editing.editor().change_counter == 0;\n"
                   "}\n"),
            "tests/annotation/editor_test.cpp": "void e(annotation::AnnotationEditor& editor) { editor.tool = Tool::Pen; }\n",
        }
        result = run_checker(clean, base=real)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_a_missing_header_is_a_fault(self):
        result = run_checker(removed={"src/pin_window/state/pin_jobs.hpp"})
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(result.stderr.splitlines(),
                         ["src/pin_window/state/*.hpp: no header for the PinView row"])


if __name__ == "__main__":
    unittest.main()
