#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"

// When the service editor of the Translation settings asks a service for its models. The key
// goes out only for an address that passed its check, and never while it is being typed: the list
// is fetched when the editor opens, on Refresh or Retry, when the key is cleared, and when the
// user leaves the base URL or key input; typing only makes a running request stale.
namespace brivanta::translate {

enum class ModelListTrigger : std::uint8_t { editor_opened, refresh, key_cleared, field_left, field_edited };

struct ModelListSource {
    std::string endpoint;
    std::string api_key;
};

// The base URL (a built-in service's own, else the input's) and the trimmed key, or
// "填写接口地址后可获取模型列表。" when the URL does not pass its check.
core::Result<ModelListSource> model_list_source(std::string_view editing_id, std::string_view endpoint_input,
                                                std::string_view key_input);

struct ModelListIdle {};
struct ModelListLoading {};
struct ModelListFailed {
    core::BilingualText message;
};
using ModelListStatus = std::variant<ModelListIdle, ModelListLoading, std::vector<std::string>, ModelListFailed>;

struct ModelListRequest {
    ModelListSource source;
    std::uint64_t generation = 0;
};

class ModelListRefresh {
public:
    // The request to send now, if any. Every trigger makes earlier requests stale.
    std::optional<ModelListRequest> schedule(ModelListTrigger trigger, std::string_view editing_id,
                                             std::string_view endpoint_input, std::string_view key_input);
    // Takes a finished request's result while it is still the latest; false when it was dropped.
    bool apply(std::uint64_t generation, core::Result<std::vector<std::string>> result);
    // The editor closed: a late result is dropped.
    void close();

    const ModelListStatus& status() const { return status_; }
    std::uint64_t generation() const { return generation_; }

private:
    ModelListStatus status_ = ModelListIdle{};
    std::uint64_t generation_ = 0;
};

}  // namespace brivanta::translate
