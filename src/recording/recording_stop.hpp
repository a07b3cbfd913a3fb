#pragma once
// The stop of a recording runs every stage even after one failed (the tail audio, handing the
// held frames to the encoder, finishing the MP4), so that what was captured still reaches the
// file. Each failure is kept with its stage's name; the first decides the message the user sees
// and the later ones are appended to it.
#include <optional>
#include <utility>
#include <vector>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"

namespace brivanta::recording {

namespace stage_label {
inline const core::BilingualText recording{"录制", "recording"};
inline const core::BilingualText stop_boundary{"停止边界", "stop boundary"};
inline const core::BilingualText clock_closure{"时钟封口", "clock closure"};
inline const core::BilingualText tail_audio{"尾部音频", "tail audio"};
inline const core::BilingualText encoder_handoff{"编码器交接", "encoder handoff"};
inline const core::BilingualText mp4_finalization{"MP4 收尾", "MP4 finalization"};
}  // namespace stage_label

struct StageError {
    core::BilingualText stage;
    core::Error error;
};

class StageErrors {
public:
    // The first failure keeps no label; later ones are listed with theirs. A success is nothing.
    void record(const core::BilingualText& stage, std::optional<core::Error> error);
    // Records a stage's failure and says whether the stage succeeded.
    bool record_result(const core::BilingualText& stage, core::Result<void> result);

    bool failed() const { return first_.has_value(); }
    const std::optional<core::Error>& first() const { return first_; }
    const std::vector<StageError>& further() const { return further_; }

private:
    std::optional<core::Error> first_;
    std::vector<StageError> further_;
};

// None when nothing failed; the first error unchanged when it failed alone; otherwise the first
// error's kind with every later failure appended to its text:
// "…；<stage>另有错误：…" / "…; also failed during <stage>: …".
std::optional<core::Error> combine_stage_errors(const StageErrors& errors);

// As above for a first error and a list collected apart: without a first error the first listed
// one (its stage dropped) takes its place.
std::optional<core::Error> combine_listed_errors(std::optional<core::Error> first, std::vector<StageError> listed);

}  // namespace brivanta::recording
