#include "recording/recovery_manifest.hpp"

#include <limits>

#include <nlohmann/json.hpp>

#include "core/base64.hpp"

namespace brivanta::recording {
namespace {

constexpr const char* kPhaseNames[] = {"preparing", "recording", "interrupted"};

core::Error invalid() {
    return core::Error::bad_input({"恢复记录无效", "The recovery record is invalid"});
}

}  // namespace

std::string write_recovery_manifest(const RecoveryManifest& manifest) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(manifest.destination_name.data());
    const nlohmann::json json = {
        {"version", 1},
        {"destination_name", core::encode_base64({bytes, manifest.destination_name.size()})},
        {"phase", kPhaseNames[static_cast<std::size_t>(manifest.phase)]},
        {"created_unix_ms", manifest.created_unix_ms},
    };
    return json.dump();
}

core::Result<RecoveryManifest> read_recovery_manifest(std::string_view text) {
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) return std::unexpected(invalid());
    const auto version = json.find("version");
    const auto name = json.find("destination_name");
    const auto phase = json.find("phase");
    const auto created = json.find("created_unix_ms");
    if (version == json.end() || !version->is_number_unsigned() || version->get<std::uint64_t>() != 1 ||
        name == json.end() || !name->is_string() || phase == json.end() || !phase->is_string() ||
        created == json.end() || !created->is_number_integer() ||
        (created->is_number_unsigned() && created->get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max()))
        return std::unexpected(invalid());
    RecoveryManifest manifest;
    const auto decoded = core::decode_base64_lenient(name->get_ref<const std::string&>());
    if (!decoded) return std::unexpected(invalid());
    manifest.destination_name.assign(decoded->begin(), decoded->end());
    const std::string& n = manifest.destination_name;
    if (n.empty() || n == "." || n == ".." || n.find('/') != std::string::npos || n.find('\0') != std::string::npos)
        return std::unexpected(invalid());
    bool known = false;
    for (std::size_t i = 0; i < std::size(kPhaseNames); ++i)
        if (phase->get_ref<const std::string&>() == kPhaseNames[i]) {
            manifest.phase = static_cast<StagingPhase>(i);
            known = true;
        }
    if (!known) return std::unexpected(invalid());
    manifest.created_unix_ms = created->get<std::int64_t>();
    return manifest;
}

}  // namespace brivanta::recording
