/*
 * Collects the failures of successive stages and folds them into one error, with the first kept
 * apart from the later ones because it supplies the kind and the start of the text.
 */
#include "recording/recording_stop.hpp"

namespace brivanta::recording {

void StageErrors::record(const core::BilingualText& stage, std::optional<core::Error> error) {
    if (!error) return;
    if (!first_) {
        first_ = std::move(error);
        return;
    }
    further_.push_back({stage, std::move(*error)});
}

bool StageErrors::record_result(const core::BilingualText& stage, core::Result<void> result) {
    if (result) return true;
    record(stage, std::optional<core::Error>(std::move(result).error()));
    return false;
}

std::optional<core::Error> combine_stage_errors(const StageErrors& errors) {
    return combine_listed_errors(errors.first(), errors.further());
}

// With no first error and A and B listed, A moves to the front without its stage name and B is
// appended with its own. A lone error comes back with its text untouched.
std::optional<core::Error> combine_listed_errors(std::optional<core::Error> first, std::vector<StageError> listed) {
    auto rest = listed.begin();
    if (!first) {
        if (rest == listed.end()) return std::nullopt;
        first = std::move(rest->error);
        ++rest;
    }
    if (rest == listed.end()) return first;
    core::BilingualText text = first->message();
    for (; rest != listed.end(); ++rest) {
        text.zh += "；" + rest->stage.zh + "另有错误：" + rest->error.message().zh;
        text.en += "; also failed during " + rest->stage.en + ": " + rest->error.message().en;
    }
    return core::Error(first->kind(), std::move(text));
}

}  // namespace brivanta::recording
