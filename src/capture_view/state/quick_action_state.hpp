#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/bilingual_text.hpp"
#include "settings/quick_action_recipe.hpp"

// The quick action the capture was started for and how far its run has come: its steps run one
// at a time on the capture's output, each starting once the one before has finished.
namespace brivanta::capture_view {

class QuickActionState {
public:
    const std::optional<settings::QuickActionRecipe>& recipe() const { return recipe_; }
    void set_recipe(std::optional<settings::QuickActionRecipe> recipe) { recipe_ = std::move(recipe); }

    // The next step slot; the number of steps done.
    std::uint64_t position() const { return position_; }
    // The automatic start has happened.
    bool started() const { return started_; }
    // A step runs or waits for its job.
    bool running() const { return running_; }
    bool completed() const { return completed_; }
    // Moves with a cancel, so that a job's result that comes back afterwards is dropped.
    std::uint64_t generation() const { return generation_; }
    const core::BilingualText& summary() const { return summary_; }
    const std::vector<core::BilingualText>& notes() const { return notes_; }
    // The capture's output went into the capture history: by a copy, a save or a step. It is
    // never cleared, so one capture adds one history image however it is output.
    bool history_saved() const { return history_saved_; }
    // The recipe keeps this capture out of the history.
    bool skips_history() const { return recipe_ && recipe_->skip_history; }

    void start() {
        started_ = true;
        running_ = true;
    }
    void complete() {
        running_ = false;
        completed_ = true;
    }
    void stop() { running_ = false; }
    void drop_pending_results() { ++generation_; }
    void set_summary(core::BilingualText summary) { summary_ = std::move(summary); }
    void mark_history_saved() { history_saved_ = true; }
    // A note repeated word for word is kept once.
    void add_note(core::BilingualText note) {
        if (std::find(notes_.begin(), notes_.end(), note) == notes_.end()) notes_.push_back(std::move(note));
    }
    // A finished step moves the run to the next slot, while the recipe has one.
    void advance() {
        if (recipe_ && position_ <= 2 && recipe_->steps[position_] != 0) ++position_;
    }

private:
    std::optional<settings::QuickActionRecipe> recipe_;
    std::uint64_t position_ = 0;
    bool started_ = false;
    bool running_ = false;
    bool completed_ = false;
    bool history_saved_ = false;
    std::uint64_t generation_ = 0;
    core::BilingualText summary_;
    std::vector<core::BilingualText> notes_;
};

}  // namespace brivanta::capture_view
