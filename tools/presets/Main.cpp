// ambrel-presets: writes the factory presets as .vstpreset files, at build time (the LV2
// bundle writes its own, as port values, with the rest of its Turtle).
//
//   ambrel-presets --vst3 FOLDER    FOLDER/<preset name>.vstpreset

#include "Vst3Presets.h"

#include <cstdio>

int main (int argc, char* argv[])
{
    if (argc != 3 || juce::String (argv[1]) != "--vst3")
    {
        std::fputs ("usage: ambrel-presets --vst3 FOLDER\n", stderr);
        return 2;
    }

    // The processor's parameter tree needs JUCE's message manager, as in a host.
    juce::ScopedJuceInitialiser_GUI juce;

    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[2]));
    const auto result = ambrel::presets::vst3presets::writePresets (target);

    if (result.failed())
    {
        std::fprintf (stderr, "ambrel-presets: %s\n", result.getErrorMessage().toRawUTF8());
        return 1;
    }

    return 0;
}
