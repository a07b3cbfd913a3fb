/*
 * Checks what a snapshot of a text field holds: its texts, focus, open composition and the window
 * that has the keyboard focus. Fields are drawn in a host window and given the focus there before
 * a snapshot is taken. Window activation completes on its own time, so the tests wait for it
 * first. A snapshot is a value from one moment and has to be taken again after each change.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QWindow>

#include "toolbar/text_field_snapshot.hpp"
#include "ui/display_fixture.hpp"

namespace brivanta::toolbar {
namespace {

using TextFieldSnapshotDisplay = ui::testing::UiDisplayTest;

// The window's callback runs this again for later frames, so the field is passed in and keeps its
// state between them.
ui::Element field_box(ui::Window& w, const std::shared_ptr<TextField>& field) {
    return ui::div().p(10).size(300, 100).child(field->render(w, "field", theme::palette_for(true)));
}

// The snapshot's texts are the field's own and the reported one; its focus window is the app's
// window with the keyboard focus, even while the field keeps the focus inside its own window.
TEST_F(TextFieldSnapshotDisplay, CarriesBothTextsAndTheWindowThatHasTheFocus) {
    const auto field = TextField::create(TextFieldModel::plain("own text", ""), {});
    field->set_text_override(new_text_field_override("watermark"));
    ui::Window& host = open({0, 0, 300, 100}, [&](ui::Window& w) { return field_box(w, field); });
    // Holds no field and lies below the host, at y = 200 against the host's bottom edge at 100, so
    // the two do not overlap.
    ui::Window& other = open({0, 200, 300, 100}, [](ui::Window&) { return ui::div().size(300, 100); });

    host.activate();
    // Asks the app and not the window, because the snapshot's focus window is compared with the
    // same handle below.
    ASSERT_TRUE(wait_until([&] { return app_->focus_window() == host.handle(); }));
    host.focus(field->focus_handle());
    draw_frame(host);
    TextFieldSnapshot snapshot = snapshot_text_field(*field, host);
    EXPECT_EQ(snapshot.text, "own text");
    EXPECT_EQ(snapshot.shown_text, "watermark");
    EXPECT_TRUE(snapshot.focused);
    EXPECT_FALSE(snapshot.composing);
    EXPECT_EQ(snapshot.focus_window, host.handle());

    other.activate();
    ASSERT_TRUE(wait_until([&] { return app_->focus_window() == other.handle(); }));
    // Still asked with the host, yet the answer must be the other window: the window passed in
    // does not decide the focus window.
    snapshot = snapshot_text_field(*field, host);
    EXPECT_EQ(snapshot.focus_window, other.handle());

    // Without an override both texts are the field's own.
    field->set_text_override(std::nullopt);
    snapshot = snapshot_text_field(*field, host);
    EXPECT_EQ(snapshot.text, "own text");
    EXPECT_EQ(snapshot.shown_text, "own text");
}

TEST_F(TextFieldSnapshotDisplay, SeesAnOpenComposition) {
    const auto field = TextField::create(TextFieldModel::plain("", ""), {});
    ui::Window& host = open({0, 0, 300, 100}, [&](ui::Window& w) { return field_box(w, field); });
    host.activate();
    ASSERT_TRUE(wait_until([&] { return host.is_active(); }));
    host.focus(field->focus_handle());
    draw_frame(host);

    const QString preedit = QStringLiteral("ni");
    // The caret goes behind the two letters of "ni" and is visible, as its length is not 0.
    QInputMethodEvent event(preedit, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, 2, 1)});
    QCoreApplication::sendEvent(host.qwindow(), &event);
    ASSERT_TRUE(wait_until([&] { return field->model().composing(); }));
    const TextFieldSnapshot snapshot = snapshot_text_field(*field, host);
    EXPECT_TRUE(snapshot.composing);
    EXPECT_TRUE(snapshot.focused);
}

}  // namespace
}  // namespace brivanta::toolbar
