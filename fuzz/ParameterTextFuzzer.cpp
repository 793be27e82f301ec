// Any text through every parameter's text-to-value function, as a host's text entry and
// the renderer's command line use them; the value must be a finite number from 0 to 1,
// and its text form must read back.

#include "FuzzSupport.h"

#include <state/StateBlockReader.h>

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto* bytes = reinterpret_cast<const char*> (data);

    // Hosts hand the plug-in text, not bytes: JUCE's strings hold valid Unicode.
    if (! ambrel::state::StateBlockReader::isValidUtf8 (bytes, size))
        return 0;

    const auto text = juce::String::fromUTF8 (bytes, (int) size);

    for (auto* parameter : ambrel::fuzz::processor().getParameters())
    {
        const auto value = parameter->getValueForText (text);
        AMBREL_FUZZ_CHECK (std::isfinite (value) && value >= 0.0f && value <= 1.0f)

        const auto shown = parameter->getText (value, 64);
        AMBREL_FUZZ_CHECK (shown.isNotEmpty())
        AMBREL_FUZZ_CHECK (std::isfinite (parameter->getValueForText (shown)))
    }

    return 0;
}
