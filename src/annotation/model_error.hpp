#pragma once

#include "core/error.hpp"

namespace brivanta::annotation {

// The model's own failure texts are Chinese only, so both halves of the message carry the text.
// A failed size limit has the budget kind; every other refusal is bad input.
inline core::Error model_refusal(const char* text) {
    return core::Error::untranslated(core::ErrorKind::bad_input, text);
}
inline core::Error model_budget_error(const char* text) {
    return core::Error::untranslated(core::ErrorKind::budget, text);
}

// Visits a variant with one lambda per alternative.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

}  // namespace brivanta::annotation
