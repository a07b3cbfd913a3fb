#pragma once

#include "core/json/description.hpp"
#include "core/json/tagged.hpp"

// The pin document records are described once each (see core/json/description.hpp); these are
// the names their descriptions use.
namespace brivanta::pin {

// The one error of every pin document reader: a message and its line and column.
using WireReadError = core::json::ReadError;
template <class T>
using WireReadResult = core::json::ReadResult<T>;

using core::json::field;
using core::json::Presence;
using core::json::Reader;
using core::json::record;
using core::json::UnknownKeys;
using core::json::Write;
using core::json::Writer;

template <class T>
using Type = core::json::Type<T>;

}  // namespace brivanta::pin
