#include "settings_window/image_translation_tab.hpp"

#include "settings/ui_language.hpp"
#include "toolbar/toolbar_icons.hpp"
#include "translate/service_choices.hpp"
#include "ui/app.hpp"

namespace brivanta::settings_window {
namespace {

using settings::pick_ui_text;

struct EngineText {
    std::string_view value, zh, en, hint_zh, hint_en;
};
constexpr EngineText kEngines[] = {
    {"auto", "自动", "Auto", "本机识别后用上方服务翻译并排版，图片留在本机。",
     "Local OCR, then translation with the service above; the image stays local."},
    {"baidu", "百度 V2", "Baidu V2", "上传选区到百度图片翻译 V2，返回擦除重绘的贴合图。",
     "Uploads the selection to Baidu V2 and gets a re-rendered image."},
    {"local", "本机排版", "Local layout", "本机识别后用上面的翻译服务排版，图片不出本机。",
     "Local OCR plus the service above; the image stays on this PC."},
};

const EngineText& engine_text(std::string_view engine) {
    const auto normal = translate::normalize_image_engine(engine);
    for (const auto& entry : kEngines)
        if (entry.value == normal) return entry;
    return kEngines[0];
}



std::shared_ptr<toolbar::TextField> make_input(core::BilingualText placeholder, bool masked,
                                               std::function<void(toolbar::TextFieldEvent)> on_event) {
    auto model = toolbar::TextFieldModel::form("", std::move(placeholder));
    model.set_masked(masked);
    toolbar::TextFieldOwner owner;
    owner.on_event = std::move(on_event);
    return toolbar::TextField::create(std::move(model), std::move(owner));
}

}  // namespace

ImageTranslationTab::ImageTranslationTab(settings::SettingsPlaces places, const settings::Settings& saved,
                                         std::function<void()> notify_resident)
    : model_(std::move(places), saved, std::move(notify_resident)) {
    // The inputs report their text to the model and Enter to the tab: neither outlives the tab.
    const auto on_event = [this](bool key) {
        return [this, key](toolbar::TextFieldEvent event) {
            const auto& field = key ? api_key_ : app_id_;
            if (!field) return;
            if (key) model_.edit_api_key(field->model().text());
            else model_.edit_app_id(field->model().text());
            if (event == toolbar::TextFieldEvent::Submit && submit_) submit_();
        };
    };
    app_id_ = make_input({"APP ID", "APP ID"}, false, on_event(false));
    api_key_ = make_input({"API Key", "API Key"}, true, on_event(true));
    sync_inputs();
}

bool ImageTranslationTab::composing() const {
    return app_id_->model().composing() || api_key_->model().composing();
}

void ImageTranslationTab::sync_inputs() {
    if (shown_resets_ == model_.resets()) return;
    shown_resets_ = model_.resets();
    app_id_->model().set_text(model_.app_id());
    api_key_->model().set_text(model_.api_key());
}

std::vector<ui::Element> ImageTranslationTab::rows(ui::Window& window, settings::SettingsDraft& draft,
                                                   const WidgetContext& widgets, std::function<bool()> page_composing,
                                                   const ControlAction& changed) {
    sync_inputs();
    const auto act = [this, &draft, changed](std::function<void(ImageTranslationSettings&, settings::SettingsDraft&)> action) {
        return [this, &draft, changed, action = std::move(action)](ui::Window& target) {
            action(model_, draft);
            sync_inputs();
            changed(target);
        };
    };
    submit_ = submit_in_window(window, changed, [this, &draft, page_composing] {
        model_.apply(draft, page_composing());
        sync_inputs();
    });

    std::vector<ui::Element> rows;
    const auto defaults_link = [&] {
        return tight(ui::div()).flex_row().padding(ui::Edges::xy(16, 8)).justify(ui::Justify::end)
            .child(control(ui::text(std::string(pick_ui_text("恢复默认", "Restore defaults"))).font_size(12)
                               .text_color(ui::rgb(widgets.palette.accent)),
                           "settings-translation-defaults", widgets,
                           act([page_composing](ImageTranslationSettings& m, settings::SettingsDraft& d) {
                               m.restore_defaults(d, page_composing());
                           })));
    };
    const auto& saved = engine_text(draft.working.image_translate_engine);
    const bool shown = model_.details_shown(draft.working);
    auto summary = tight(ui::div()).flex_row().items(ui::Align::center).gap(6)
                       .child(muted_text(std::string(pick_ui_text(saved.zh, saved.en)), widgets, 13))
                       .child(toolbar::toolbar_icon(model_.details_open() ? toolbar::icon::kChevronUp : toolbar::icon::kChevron,
                                                    widgets.palette.text_muted, settings_icons(), 16));
    rows.push_back(control(setting_row(std::string(pick_ui_text("图片翻译", "Image translation")),
                                       std::string(pick_ui_text(saved.hint_zh, saved.hint_en)), std::move(summary), widgets)
                               .hover_bg(ui::rgb(widgets.palette.hover)),
                           "settings-translation-image-row", widgets,
                           act([](ImageTranslationSettings& m, settings::SettingsDraft&) { m.toggle_details(); })));
    if (!shown) {
        rows.push_back(defaults_link());
        return rows;
    }

    auto details = tight(ui::div()).flex_col().gap(10).padding(ui::Edges::xy(16, 12));
    const auto chosen = translate::normalize_image_engine(model_.engine_draft());
    std::vector<Segment> segments;
    for (const auto& engine : kEngines)
        segments.push_back({"settings-translation-image-" + std::string(engine.value),
                            std::string(pick_ui_text(engine.zh, engine.en)), chosen == engine.value});
    details = std::move(details).child(segmented(std::move(segments), widgets,
                                                 [act](const std::string& id, ui::Window& target) {
                                                     const auto value = id.substr(id.rfind('-') + 1);
                                                     act([value](ImageTranslationSettings& m, settings::SettingsDraft& d) {
                                                         m.choose_engine(value, d);
                                                     })(target);
                                                 }));
    if (chosen == "baidu") {
        details = std::move(details)
                      .child(muted_text(std::string(pick_ui_text("百度 APP ID", "Baidu APP ID")), widgets))
                      .child(probed(app_id_->render(window, "settings-translation-baidu-app-id", widgets.palette),
                                    "settings-translation-baidu-app-id", widgets))
                      .child(muted_text("API Key", widgets))
                      .child(probed(api_key_->render(window, "settings-translation-baidu-api-key", widgets.palette),
                                    "settings-translation-baidu-api-key", widgets))
                      .child(muted_text(std::string(pick_ui_text(
                                            "在百度翻译开放平台开通「图片翻译 V2.0」，APP ID 见管理控制台，API Key 在「API Key 管理」创建；只保存在本机。",
                                            "Enable Picture Translation V2.0 on Baidu Translate Open Platform. The APP ID is in the "
                                            "console; create the API Key under API Key management. Stored locally only.")),
                                        widgets));
    }
    if (model_.changed(draft.working)) {
        details = std::move(details).child(
            tight(ui::div()).flex_row().items(ui::Align::center).gap(8)
                .child(muted_text(std::string(pick_ui_text("图片翻译有改动，应用后下次翻译生效。",
                                                           "Image translation changes take effect after Apply.")),
                                  widgets, 13)
                           .grow(1).min_w(ui::Length::px(140)))
                .child(action_button("settings-translation-cancel", std::string(pick_ui_text("取消修改", "Cancel")), false, widgets,
                              act([page_composing](ImageTranslationSettings& m, settings::SettingsDraft& d) {
                                  m.revert(d, page_composing());
                              })))
                .child(action_button("settings-translation-apply", std::string(pick_ui_text("应用", "Apply")), true, widgets,
                              act([page_composing](ImageTranslationSettings& m, settings::SettingsDraft& d) {
                                  m.apply(d, page_composing());
                              }))));
    }
    rows.push_back(std::move(details));
    rows.push_back(defaults_link());
    return rows;
}

}  // namespace brivanta::settings_window
