// StandaloneSettings: a damaged saved state is dropped, one that reads is left alone.
#include "StandaloneSettings.h"

#include "../state/StateText.h"

namespace ambrel::standalone::StandaloneSettings
{
bool dropUnreadableState (juce::PropertySet& settings)
{
    // getValue also looks in the fallback set, which on Linux JUCE reads from the same file.
    const auto text = settings.getValue (stateKey);

    if (text.isEmpty() || state::StateText::decodeStateText (text).has_value())
        return false;

    // Emptied rather than removed: a removed key would be looked up in the fallback set
    // again, and JUCE's window reads an empty text as no state.
    settings.setValue (stateKey, juce::String());
    return true;
}
} // namespace ambrel::standalone::StandaloneSettings
