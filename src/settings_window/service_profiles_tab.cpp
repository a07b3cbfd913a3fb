/*
 * Draws the list of translation services with its inline editor and connects the text fields to
 * the editor model. Typed text lives in two places: read_inputs copies it from the fields to the
 * model before an action, and sync_inputs copies it back when the model's load count has moved.
 * Each call of sections() brings the fields up to date, notices when focus has left the address
 * and key, renews the callbacks and then builds the rows. Model lists are fetched in the
 * background and handed back with a generation number, by which the model drops late results.
 */
#include "settings_window/service_profiles_tab.hpp"

#include "settings/service_profiles.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/toolbar_icons.hpp"
#include "translate/chat_client.hpp"
#include "translate/chat_transport.hpp"
#include "translate/service_choices.hpp"
#include "translate/text_characters.hpp"
#include "translate/translation_service.hpp"
#include "ui/app.hpp"

namespace brivanta::settings_window {
namespace {

using settings::pick_ui_text;

std::string without_scheme(std::string_view url) {
    if (url.starts_with("https://")) url.remove_prefix(8);
    else if (url.starts_with("http://")) url.remove_prefix(7);
    return std::string(url);
}

// The separator is added only once the text is non-empty, so an empty list gives an empty string
// and a single use has no separator.
std::string joined_uses(const std::vector<core::BilingualText>& uses) {
    std::string text;
    for (const auto& use : uses) {
        if (!text.empty()) text += pick_ui_text("、", ", ");
        text += settings::pick_ui_text_pair(use);
    }
    return text;
}

struct KeyChip {
    std::string_view zh, en;
    bool danger;
};

// The order of the tests decides the result. A readable key wins; encrypted text without a
// readable key is reported as unreadable even for a service that needs no key; only a profile with
// neither is judged by whether it requires one.
KeyChip key_chip(const settings::ServiceProfile& profile) {
    if (!profile.api_key.empty()) return {"Key 已保存", "Key saved", false};
    if (!profile.api_key_encrypted.empty()) return {"Key 无法解密", "Key unreadable", true};
    if (translate::profile_requires_key(profile)) return {"缺 Key", "Needs key", true};
    return {"免 Key", "No key", false};
}

std::string profile_subtitle(const settings::ServiceProfile& profile) {
    std::string text = translate::effective_model(profile) + " · " +
                       std::string(profile.vision ? pick_ui_text("文字、图像", "Text, images") : pick_ui_text("文字", "Text"));
    if (!settings::find_service_preset(profile.id)) text += " · " + without_scheme(profile.endpoint);
    else if (!translate::profile_needs_setup(profile)) text += std::string(pick_ui_text(" · 内置，免配置", " · Built-in, no setup"));
    return text;
}

// The field starts empty; its text arrives later through sync_inputs. The field keeps the
// callback, so whatever the callback captures has to live as long as the field can send events.
std::shared_ptr<toolbar::TextField> make_input(core::BilingualText placeholder, bool masked,
                                               std::function<void(toolbar::TextFieldEvent)> on_event) {
    auto model = toolbar::TextFieldModel::form("", std::move(placeholder));
    model.set_masked(masked);
    toolbar::TextFieldOwner owner;
    owner.on_event = std::move(on_event);
    return toolbar::TextField::create(std::move(model), std::move(owner));
}

// The fixed label width, which may not shrink, makes the fields of all rows start at the same
// place. field_hint and the other indents of the editor depend on these two widths.
ui::Element field_row(std::string label, ui::Element field) {
    const float width = settings::ui_language_is_english() ? 76.f : 64.f;
    return tight(ui::div()).flex_row().items(ui::Align::center).gap(12)
        .child(tight(ui::text(std::move(label))).font_size(13).w(ui::Length::px(width)).shrink(0))
        .child(tight(std::move(field)).grow(1));
}

// The indent is the label width of field_row plus its gap of 12, so 76 + 12 = 88 in English and 64
// + 12 = 76 in Chinese. A change to either number there must be repeated here. The margin of -4
// draws the hint closer to the row it explains: the editor's gap of 10 becomes 6.
ui::Element field_hint(std::string text, const WidgetContext& widgets, bool danger = false) {
    const float indent = settings::ui_language_is_english() ? 88.f : 76.f;
    auto hint = muted_text(std::move(text), widgets);
    if (danger) hint = std::move(hint).text_color(ui::rgb(widgets.palette.danger));
    return tight(ui::div()).padding(ui::Edges{0, 0, 0, indent}).margin(ui::Edges{-4, 0, 0, 0}).child(std::move(hint));
}

}  // namespace

ServiceProfilesTab::ServiceProfilesTab(settings::SettingsPlaces places, core::Environment environment)
    : model_(std::move(places)), environment_(std::move(environment)) {
    // The inputs report their text to the model and Enter to the tab: neither outlives the tab.
    // Typing an address or key makes a running model request stale.
    const auto on_event = [this](bool source) {
        // The flag marks the address and key fields, the two inputs that decide where and how
        // models are requested.
        return [this, source](toolbar::TextFieldEvent event) {
            read_inputs();
            // submit_ is empty until sections() has run once, hence the test. Enter in the address
            // or key field then submits and skips the refresh step.
            if (event == toolbar::TextFieldEvent::Submit && submit_) submit_();
            else if (source) (void)model_.refresh_models(translate::ModelListTrigger::field_edited);
        };
    };
    name_ = make_input({"例如：本机 Ollama", "e.g. Local Ollama"}, false, on_event(false));
    endpoint_ = make_input({"https://…/v1", "https://…/v1"}, false, on_event(true));
    model_name_ = make_input({"模型名称", "Model name"}, false, on_event(false));
    api_key_ = make_input({"API Key", "API Key"}, true, on_event(true));
    // Weak pointers, because each field is given a group that contains itself; shared pointers
    // would let the fields keep one another alive in a cycle.
    const std::vector<std::weak_ptr<toolbar::TextField>> group{name_, endpoint_, model_name_, api_key_};
    for (const auto& field : {name_, endpoint_, model_name_, api_key_}) field->set_tab_group(group);
}

// Covers only the four fields of this editor. The actions use the page-wide check that sections()
// receives.
bool ServiceProfilesTab::composing() const {
    return name_->model().composing() || endpoint_->model().composing() || model_name_->model().composing() ||
           api_key_->model().composing();
}

// The vision switch is missing here because it has no text field and changes the model's inputs
// directly. For a built-in service the name and address fields are not drawn but still hold what
// sync_inputs gave them, so copying them back changes nothing.
void ServiceProfilesTab::read_inputs() {
    auto& inputs = model_.edit();
    inputs.name = name_->model().text();
    inputs.endpoint = endpoint_->model().text();
    inputs.model = model_name_->model().text();
    inputs.api_key = api_key_->model().text();
}

void ServiceProfilesTab::request_models(ui::Window& window, translate::ModelListTrigger trigger) {
    auto request = model_.refresh_models(trigger);
    // Without a request nothing is spawned, and the task stored earlier stays in place.
    if (!request) return;
    using Listed = core::Result<std::vector<std::string>>;
    // The new task takes the place of the one held before. Whether an older result still counts is
    // decided by its generation, not by this assignment.
    models_task_ = window.app().background().spawn<Listed>(
        [options = translate::chat_client_options(environment_), source = request->source] {
            // Works on its own copies of the options, address and key, so typing during the
            // request cannot change it, and it touches neither the tab nor the model.
            return translate::list_service_models(options, source.endpoint, source.api_key);
        },
        [this, generation = request->generation, handle = window.handle(), app = &window.app()](Listed listed) {
            // A late result ends here without a redraw, so it cannot replace the list or error of
            // a newer request.
            if (!model_.take_models(generation, std::move(listed))) return;
            // The window may have closed while the request ran, so it is looked up again by its
            // handle instead of being captured directly.
            if (auto* target = app->window(handle)) target->refresh();
        });
}

// Retry and refresh are the same action under two ids; which link appears depends on the state of
// the list. The pick function is called once for each offered model and returns the click action
// of its chip.
ui::Element ServiceProfilesTab::model_status(const WidgetContext& widgets, const ControlAction& refresh,
                                             const std::function<ControlAction(std::string)>& pick) {
    const auto& palette = widgets.palette;
    const auto link = [&](const std::string& id, std::string_view zh, std::string_view en) {
        return control(tight(ui::text(std::string(pick_ui_text(zh, en)))).font_size(12).text_color(ui::rgb(palette.accent)),
                       id, widgets, refresh);
    };
    auto line = tight(ui::div()).flex_row().items(ui::Align::center).gap(6).flex_wrap();
    const auto& inputs = model_.inputs();
    // Checks the current inputs before looking at the list state: if they do not give a source to
    // ask, the reason is shown as a hint and neither list nor link is drawn.
    const auto source = translate::model_list_source(model_.editing_id().value_or(""), inputs.endpoint, inputs.api_key);
    if (!source) return field_hint(settings::pick_ui_text_pair(source.error().message()), widgets);
    std::vector<ui::Element> options;
    // Each branch is compiled only for its own status type. A status that matches none of them
    // adds nothing, which leaves the line empty.
    std::visit(
        [&](const auto& status) {
            using Status = std::decay_t<decltype(status)>;
            if constexpr (std::is_same_v<Status, translate::ModelListLoading>) {
                line = std::move(line).child(muted_text(std::string(pick_ui_text("正在获取模型列表…", "Loading models…")), widgets));
            } else if constexpr (std::is_same_v<Status, translate::ModelListFailed>) {
                line = std::move(line)
                           .child(muted_text(settings::pick_ui_text_pair({"获取模型列表失败：" + status.message.zh,
                                                                          "Could not load models: " + status.message.en}),
                                             widgets))
                           .child(link("settings-translation-model-retry", "重试", "Retry"));
            } else if constexpr (std::is_same_v<Status, std::vector<std::string>>) {
                const auto count = std::to_string(status.size());
                const auto url = without_scheme(source->endpoint);
                line = std::move(line)
                           .child(muted_text(settings::pick_ui_text_pair({url + " 提供 " + count + " 个模型 ·",
                                                                          "From " + url + ": " + count + " models ·"}),
                                             widgets))
                           .child(link("settings-translation-model-refresh", "刷新", "Refresh"));
                // Trimmed the same way as in model_options. With "m " in the field the chip "m"
                // still counts as chosen, where a comparison with the raw text would select none.
                const std::string chosen(translate::trim_white_space(inputs.model));
                const auto offered = model_options(model_.editing_id().value_or(""), status, inputs.model);
                for (std::size_t i = 0; i < offered.size(); ++i) {
                    const auto& option = offered[i];
                    const bool selected = option.name == chosen;
                    auto chip = tight(ui::div()).flex_row().items(ui::Align::center).gap(6).padding(ui::Edges::xy(10, 4))
                                    .rounded(ui::Corners::all(5)).font_size(12).border(ui::Edges::all(1))
                                    .border_color(ui::rgb(selected ? palette.accent : palette.border))
                                    .child(ui::text(option.name).no_wrap());
                    // Testing one language is enough, since model_options fills in both texts of a
                    // tag or neither.
                    if (!option.tag.en.empty())
                        chip = std::move(chip).child(muted_text(settings::pick_ui_text_pair(option.tag), widgets).no_wrap());
                    if (selected) chip = std::move(chip).text_color(ui::rgb(palette.accent)).font_weight(ui::FontWeight::semibold);
                    else chip = std::move(chip).hover_bg(ui::rgb(palette.hover));
                    // The id is built from the position, not the name, so two chips get different
                    // ids even if the service lists a name twice.
                    options.push_back(control(std::move(chip), "settings-translation-model-option-" + std::to_string(i),
                                              widgets, pick(option.name)));
                }
            }
        },
        model_.models());
    auto column = tight(ui::div()).flex_col().gap(6).child(std::move(line));
    if (!options.empty()) {
        auto grid = tight(ui::div()).flex_row().flex_wrap().gap(6);
        for (auto& option : options) grid = std::move(grid).child(std::move(option));
        column = std::move(column).child(std::move(grid));
    }
    // The same indent as in field_hint, so the status and the chips line up with the text fields.
    const float indent = settings::ui_language_is_english() ? 88.f : 76.f;
    return tight(ui::div()).padding(ui::Edges{0, 0, 0, indent}).margin(ui::Edges{-4, 0, 0, 0}).child(std::move(column));
}

void ServiceProfilesTab::sync_inputs() {
    // The fields are rewritten only after a load or a pick, not on every render. If 3 loads are
    // shown and the model still counts 3, nothing happens and the text being typed stays; a pick
    // raises the count to 4 and the next call copies all the inputs.
    if (shown_loads_ == model_.loads()) return;
    shown_loads_ = model_.loads();
    const auto& inputs = model_.inputs();
    name_->model().set_text(inputs.name);
    endpoint_->model().set_text(inputs.endpoint);
    model_name_->model().set_text(inputs.model);
    api_key_->model().set_text(inputs.api_key);
}

// Must be called only while an editor is open, because the id is dereferenced without a test.
// sections() ensures this by comparing the open id first.
ui::Element ServiceProfilesTab::editor(ui::Window& window, settings::SettingsDraft& draft, const WidgetContext& widgets,
                                       const std::function<ControlAction(std::function<void(settings::SettingsDraft&)>)>& act) {
    const auto& palette = widgets.palette;
    const auto& id = *model_.editing_id();
    // Null for a new service, and then there is no Delete button and the save button reads "Add".
    // It points into the working settings, so it serves for drawing only and no callback captures
    // it.
    const auto* saved = settings::find_service_profile(draft.working, id);
    const bool preset = model_.editing_preset();
    auto column = tight(ui::div()).flex_col().gap(10).padding(ui::Edges{4, 16, 14, 16});
    const auto input = [&](const std::shared_ptr<toolbar::TextField>& field, const std::string& field_id) {
        return probed(field->render(window, field_id, palette), field_id, widgets);
    };
    if (!preset) {
        column = std::move(column)
                     .child(field_row(std::string(pick_ui_text("名称", "Name")), input(name_, "settings-translation-profile-name")))
                     .child(field_row(std::string(pick_ui_text("接口地址", "Base URL")),
                                      input(endpoint_, "settings-translation-endpoint")))
                     .child(field_hint(std::string(pick_ui_text("OpenAI 兼容接口，通常以 /v1 结尾。",
                                                                "OpenAI-compatible, usually ends in /v1.")),
                                       widgets));
    }
    column = std::move(column).child(
        field_row(std::string(pick_ui_text("模型", "Model")), input(model_name_, "settings-translation-model")));
    column = std::move(column).child(model_status(
        widgets,
        [this](ui::Window& target) {
            // Brings the inputs up to the text on screen first, so the request uses the address
            // and key the user sees.
            read_inputs();
            request_models(target, translate::ModelListTrigger::refresh);
            target.refresh();
        },
        [this, &act](std::string name) {
            // The outer function runs only while model_status builds the chips, so act may be held
            // by reference. The action it returns outlives this call and therefore owns its copy
            // of the name.
            return act([this, name = std::move(name)](settings::SettingsDraft& d) {
                // The pick raises the load count, and the sync step inside act then puts the name
                // into the text field.
                model_.pick_model(name);
                d.status.reset();
            });
        }));
    if (preset && model_.inputs().model.empty() && saved) {
        column = std::move(column).child(field_hint(
            translate::effective_model(*saved) + std::string(pick_ui_text(" · 默认", " · default")), widgets));
    }
    // The box is the parent of the clear button, which is laid over the right end of the field and
    // exists only while there is a key to clear.
    auto key_box = tight(ui::div()).child(input(api_key_, "settings-translation-api-key"));
    if (!model_.inputs().api_key.empty()) {
        // Empties the key and asks for the models without it.
        auto clear = tight(ui::div()).absolute().top(6).right(6).size(24, 24).flex_row().items(ui::Align::center)
                         .justify(ui::Justify::center).rounded(ui::Corners::all(4)).hover_bg(ui::rgb(palette.hover))
                         .child(toolbar::toolbar_icon(toolbar::icon::kClose, palette.text_muted, settings_icons(), 14));
        key_box = std::move(key_box).child(control(std::move(clear), "settings-translation-api-key-clear", widgets,
                                                   [this](ui::Window& target) {
                                                       // The order matters: the field is emptied,
                                                       // read_inputs carries that to the model, and only
                                                       // then is the request built. Built earlier, it would
                                                       // still contain the old key.
                                                       api_key_->model().set_text("");
                                                       read_inputs();
                                                       target.focus(api_key_->focus_handle());
                                                       // Asks at once, although focus goes back to the key
                                                       // field. Leaving that field later requests the
                                                       // models again through sections().
                                                       request_models(target, translate::ModelListTrigger::key_cleared);
                                                       target.refresh();
                                                   }));
    }
    column = std::move(column).child(field_row("API Key", std::move(key_box)));
    const auto& typed_key = model_.inputs().api_key;
    // Comes first because it judges the profile in the working settings, which typing does not
    // change: the warning stays while a new key is entered, until a save replaces that profile.
    if (saved && !saved->api_key_encrypted.empty() && saved->api_key.empty()) {
        column = std::move(column).child(field_hint(std::string(pick_ui_text(
                                                        "原 API Key 无法解密，请重新填写；原密文仍保留。",
                                                        "The saved API key cannot be decrypted. Enter it again; its encrypted value is kept.")),
                                                    widgets, true));
    } else if (!typed_key.empty() && typed_key == model_.stored_key()) {
        column = std::move(column).child(field_hint(
            std::string(pick_ui_text("已加密保存，只有当前用户可解密。", "Encrypted; only this user can decrypt it.")),
            widgets));
    } else if (!(saved && translate::profile_requires_key(*saved))) {
        column = std::move(column).child(field_hint(
            std::string(pick_ui_text("可选；本机服务通常不需要。", "Optional; local servers usually need none.")), widgets));
    }
    if (!preset) {
        auto vision = tight(ui::div()).flex_row().items(ui::Align::center).gap(8)
                          .padding(ui::Edges{0, 0, 0, settings::ui_language_is_english() ? 88.f : 76.f})
                          .child(switch_track(model_.inputs().vision, widgets))
                          .child(tight(ui::text(std::string(pick_ui_text("支持图像输入，可用于公式识别",
                                                                         "Accepts images; usable for formulas"))))
                                     .font_size(13));
        column = std::move(column).child(control(std::move(vision), "settings-translation-profile-vision", widgets,
                                                 act([this](settings::SettingsDraft& d) {
                                                     // Flips the input only. Like typed text, it reaches
                                                     // the settings file with the next save.
                                                     model_.edit().vision = !model_.inputs().vision;
                                                     d.status.reset();
                                                 })));
    }
    // Computed once, so that the note, the Cancel or Close label and the state of the save button
    // agree within one drawing.
    const bool changes = model_.changed(draft.working);
    auto footer = tight(ui::div()).flex_row().items(ui::Align::center).gap(8).padding(ui::Edges{10, 0, 0, 0})
                      .border(ui::Edges{1, 0, 0, 0}).border_color(ui::rgb(palette.border));
    // Shows the button under the conditions remove() also checks, so a click is not silently
    // ignored.
    if (saved && !preset) {
        footer = std::move(footer).child(control(tight(ui::text(std::string(pick_ui_text("删除服务", "Delete"))))
                                                     .font_size(12).text_color(ui::rgb(palette.danger)),
                                                 "settings-translation-profile-delete", widgets,
                                                 act([this](settings::SettingsDraft& d) { model_.remove(d, page_composing_()); })));
    }
    // The growing spacer keeps Delete on the left and pushes everything added after it to the
    // right.
    footer = std::move(footer).child(ui::div().grow(1));
    if (changes)
        footer = std::move(footer).child(muted_text(std::string(pick_ui_text("有未保存的修改", "Unsaved changes")), widgets));
    footer = std::move(footer).child(
        action_button("settings-translation-profile-cancel",
                      std::string(changes ? pick_ui_text("取消", "Cancel") : pick_ui_text("收起", "Close")), false, widgets,
                      act([this](settings::SettingsDraft& d) { model_.close(d); })));
    const std::string save_label(saved ? pick_ui_text("保存", "Save") : pick_ui_text("添加", "Add"));
    if (changes) {
        // The composition test runs at the click, not while drawing, because a composition may
        // begin after the button was built.
        footer = std::move(footer).child(action_button("settings-translation-profile-save", save_label, true, widgets,
                                                       act([this](settings::SettingsDraft& d) { model_.save(d, page_composing_()); })));
    } else {
        // Nothing to save yet: shown dimmed and not clickable.
        footer = std::move(footer).child(
            probed(tight(ui::div()).id_as("settings-translation-profile-save").flex_row().items(ui::Align::center)
                       .h(ui::Length::px(32)).padding(ui::Edges::xy(14, 0)).rounded(ui::Corners::all(6)).font_size(13)
                       .bg(ui::rgb(palette.accent)).text_color(ui::rgb(palette.on_accent)).opacity(0.45f)
                       .child(ui::text(save_label)),
                   "settings-translation-profile-save", widgets));
    }
    return std::move(column).child(std::move(footer));
}

std::vector<ui::Element> ServiceProfilesTab::sections(ui::Window& window, settings::SettingsDraft& draft,
                                                      const WidgetContext& widgets, std::function<bool()> page_composing,
                                                      const ControlAction& changed) {
    // Has to come before any read_inputs: after a load the fields still hold the previous text,
    // and reading them would overwrite the inputs just loaded.
    sync_inputs();
    // The address and the key count as one group, so moving from one to the other does not start a
    // request for half-entered data.
    const bool source_focused = endpoint_->focus_handle().is_focused(window) || api_key_->focus_handle().is_focused(window);
    // Only the change from focused to not focused counts. Focus in the address, then the key, then
    // the model name gives true, true, false, and the request goes out once, on the third render.
    if (source_focused_ && !source_focused) {
        read_inputs();
        request_models(window, translate::ModelListTrigger::field_left);
    }
    source_focused_ = source_focused;
    const auto& palette = widgets.palette;
    // Opening, saving and deleting refuse while any input of the tab composes.
    page_composing_ = page_composing;
    // Wraps every editor action in the same order: typed text goes to the model, the action runs,
    // inputs the action replaced go back to the fields, and the window is told last, when all of
    // it is consistent. The draft is held by reference and must outlive the elements built here.
    const auto act = [this, &draft, changed](std::function<void(settings::SettingsDraft&)> action) -> ControlAction {
        return [this, &draft, changed, action = std::move(action)](ui::Window& target) {
            read_inputs();
            action(draft);
            sync_inputs();
            changed(target);
        };
    };
    // Renewed on each render so that Enter works with the current window, draft and composition
    // check. It does not read the fields, because the event handler that calls it has already done
    // so.
    submit_ = submit_in_window(window, changed, [this, &draft, page_composing] {
        model_.save(draft, page_composing());
        sync_inputs();
    });

    // An editor that opens asks its service for the models at once.
    const auto opening = [this](ControlAction toggle) -> ControlAction {
        return [this, toggle = std::move(toggle)](ui::Window& target) {
            toggle(target);
            // Tested after the toggle, since the same click may have closed the editor, and then
            // there is nothing to ask for.
            if (model_.editing_id()) request_models(target, translate::ModelListTrigger::editor_opened);
            target.refresh();
        };
    };
    std::vector<ui::Element> rows;
    // Rows are drawn from the working settings, not from the typed inputs, so an unsaved name or
    // model does not show in the list.
    for (const auto& profile : draft.working.service_profiles) {
        const bool open = model_.editing(profile.id);
        auto left = tight(ui::div()).flex_col().gap(2).grow(1)
                        .child(tight(ui::text(settings::pick_ui_text_pair(settings::service_profile_display_name(profile))))
                                   .font_size(14))
                        .child(muted_text(profile_subtitle(profile), widgets));
        const auto uses = translate::profile_usage_labels(draft.working, profile);
        if (!uses.empty())
            left = std::move(left).child(muted_text(std::string(pick_ui_text("用于", "For ")) + joined_uses(uses), widgets));
        const auto chip_text = key_chip(profile);
        auto chip = tight(ui::div()).flex_row().items(ui::Align::center).h(ui::Length::px(22)).padding(ui::Edges::xy(8, 0))
                        .rounded(ui::Corners::all(11)).font_size(12).border(ui::Edges::all(1))
                        .border_color(ui::rgb(chip_text.danger ? palette.danger : palette.border))
                        .text_color(ui::rgb(chip_text.danger ? palette.danger : palette.text_muted))
                        .child(ui::text(std::string(pick_ui_text(chip_text.zh, chip_text.en))).no_wrap());
        auto row = tight(ui::div()).flex_row().items(ui::Align::center).gap(12).padding(ui::Edges::xy(16, 12))
                       .child(std::move(left)).child(std::move(chip));
        if (open) row = std::move(row).bg(ui::rgb(palette.selected));
        // Only a service that needs setup can be clicked open; the others get no control and no
        // chevron.
        if (translate::profile_needs_setup(profile)) {
            row = std::move(row).child(toolbar::toolbar_icon(open ? toolbar::icon::kChevronUp : toolbar::icon::kChevron,
                                                             palette.text_muted, settings_icons(), 16));
            if (!open) row = std::move(row).hover_bg(ui::rgb(palette.hover));
            // The id is copied into the action because the action may replace the working
            // settings, which own this profile.
            row = control(std::move(row), "settings-translation-profile-" + profile.id, widgets,
                          opening(act([this, id = profile.id](settings::SettingsDraft& d) { model_.toggle(id, d, page_composing_()); })));
        } else {
            // As wide as the chevron of the other rows, so the key chips stay in one column.
            row = std::move(row).child(ui::div().w(ui::Length::px(16)).shrink(0));
        }
        if (!open) {
            rows.push_back(std::move(row));
            continue;
        }
        // The open row and its editor are pushed as one entry, so the divider drawn between
        // entries does not fall between them.
        rows.push_back(tight(ui::div()).flex_col().bg(ui::rgb(palette.selected)).child(std::move(row))
                           .child(editor(window, draft, widgets, act)));
    }
    // A new service is not in the working settings yet, so the loop above has no row for it and
    // its editor follows the list as a last entry. The model holds a single id, so this does not
    // appear beside another open editor.
    if (model_.editing("")) {
        auto header = tight(ui::div()).flex_col().gap(2).padding(ui::Edges::xy(16, 12))
                          .child(tight(ui::text(std::string(pick_ui_text("新服务", "New service")))).font_size(14))
                          .child(muted_text(std::string(pick_ui_text(
                                                "OpenAI 兼容接口，如本机 Ollama、LM Studio 或其它在线服务。",
                                                "Any OpenAI-compatible API, such as local Ollama, LM Studio, or another online service.")),
                                            widgets));
        rows.push_back(tight(ui::div()).flex_col().bg(ui::rgb(palette.selected)).child(std::move(header))
                           .child(editor(window, draft, widgets, act)));
    }

    auto heading = tight(ui::div()).flex_row().items(ui::Align::center).h(ui::Length::px(28))
                       .child(tight(ui::text(std::string(pick_ui_text("服务配置", "Services")))).font_size(13)
                                  .font_weight(ui::FontWeight::semibold).text_color(ui::rgb(palette.text_muted)).grow(1))
                       .child(action_button("settings-translation-profile-add",
                                            std::string(pick_ui_text("添加服务", "Add service")), false, widgets,
                                            opening(act([this](settings::SettingsDraft& d) { model_.toggle("", d, page_composing_()); }))));
    // The heading's button toggles the empty id, so a second press closes the editor for a new
    // service again.
    auto panel = tight(ui::div()).flex_col().rounded(ui::Corners::all(8)).border(ui::Edges::all(1))
                     .border_color(ui::rgb(palette.border)).bg(ui::rgb(palette.control));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Dividers go only between entries: three rows get two lines, and a single row gets none.
        if (i > 0) panel = std::move(panel).child(ui::div().h(ui::Length::px(1)).bg(ui::rgb(palette.border)));
        panel = std::move(panel).child(std::move(rows[i]));
    }
    std::vector<ui::Element> sections;
    sections.push_back(tight(ui::div()).flex_col().gap(8).child(std::move(heading)).child(std::move(panel)));
    sections.push_back(muted_text(std::string(pick_ui_text(
                                      "翻译只发送所选文字；公式识别只发送选区图片；表格识别在本机。Key 仅当前用户可解密。",
                                      "Translation sends only the selected text; formulas send only the selection image; "
                                      "tables stay local. Keys are encrypted for this user.")),
                                  widgets));
    return sections;
}

}  // namespace brivanta::settings_window
