// Values a host has set that the processor has not taken yet, and the save that holds them: for format adapters that pass a host's value on only at the next block.
#pragma once

#include "../ParameterTable.h"

#include <juce_core/juce_core.h>

#include <array>
#include <iterator>
#include <optional>

namespace ambrel::state
{
/** A host can set a value that a format adapter passes to the processor only with the host's
    next block: an LV2 port is read at the next run, and JUCE's VST3 controller keeps what the
    host sets while the host's transport plays for the next process call. A host that saves
    in between (its transport stopped, the track idle) must still find in the state what it
    set. The adapter hands over those values, normalised and by parameter index, and the state
    is saved as it will be once they have arrived; the parameters themselves are left alone,
    so that each value still reaches the audio thread once, through the adapter's own path. */
using PendingValues = std::array<std::optional<float>, std::size (Parameters::IDs::inHostOrder)>;

/** What a format adapter asks of a processor whose state can hold pending values. */
class SavesPendingValues
{
public:
    virtual ~SavesPendingValues() = default;

    /** The state block getStateInformation writes, with each pending value in place of its
        parameter's current one: byte for byte the block saved once the value has arrived. */
    virtual void saveStateWith (juce::MemoryBlock& destData, const PendingValues& pending) = 0;
};
} // namespace ambrel::state
