/*
 * Decides when a model list is requested and whether a result still counts. schedule raises the
 * generation and may hand out a request carrying it; the caller passes that number back to apply
 * with the result. status_ holds what there is to show between those calls.
 */
#include "translate/model_list_refresh.hpp"

#include "settings/service_profiles.hpp"
#include "translate/profile_commit.hpp"
#include "translate/text_characters.hpp"

namespace brivanta::translate {

core::Result<ModelListSource> model_list_source(std::string_view editing_id, std::string_view endpoint_input,
                                                std::string_view key_input) {
    const auto* preset = settings::find_service_preset(editing_id);
    const std::string endpoint(preset ? preset->endpoint : trim_white_space(endpoint_input));
    if (!check_service_base_url(endpoint))
        return std::unexpected(
            core::Error::bad_input({"填写接口地址后可获取模型列表。", "Enter the base URL to load models."}));
    return ModelListSource{endpoint, std::string(trim_white_space(key_input))};
}

std::optional<ModelListRequest> ModelListRefresh::schedule(ModelListTrigger trigger, std::string_view editing_id,
                                                           std::string_view endpoint_input, std::string_view key_input) {
    ++generation_;
    // A half-typed address or key is never sent anything; the request waits for the user to leave
    // the input or ask.
    if (trigger == ModelListTrigger::field_edited) return std::nullopt;
    auto source = model_list_source(editing_id, endpoint_input, key_input);
    if (!source) {
        // Any earlier request is stale by now, so a Loading status left standing would never be
        // resolved by its result.
        status_ = ModelListIdle{};
        return std::nullopt;
    }
    status_ = ModelListLoading{};
    return ModelListRequest{std::move(*source), generation_};
}

bool ModelListRefresh::apply(std::uint64_t generation, core::Result<std::vector<std::string>> result) {
    // If request 3 is running and the user types, the generation becomes 4, and the result for 3
    // is dropped without touching status_.
    if (generation != generation_) return false;
    if (result) status_ = std::move(*result);
    else status_ = ModelListFailed{result.error().message()};
    return true;
}

void ModelListRefresh::close() {
    ++generation_;
    status_ = ModelListIdle{};
}

}  // namespace brivanta::translate
