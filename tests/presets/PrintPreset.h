// Names a factory preset in GoogleTest's output.
#pragma once

#include "Presets.h"

#include <ostream>

namespace ambrel::presets
{
/** Names a preset in test output (GoogleTest finds it by argument-dependent lookup),
    instead of a dump of its bytes. */
inline void PrintTo (const FactoryPreset& preset, std::ostream* os) { *os << preset.name; }
} // namespace ambrel::presets
