// ambrel-presets: writes the factory presets in the formats' own files, at build time.
//
//   ambrel-presets --lv2 BUNDLE     BUNDLE/presets.ttl, listed in BUNDLE/manifest.ttl
//   ambrel-presets --vst3 FOLDER    FOLDER/<preset name>.vstpreset

#include "Lv2Presets.h"
#include "Vst3Presets.h"

#include <cstdio>

int main (int argc, char* argv[])
{
    if (argc != 3 || (juce::String (argv[1]) != "--lv2" && juce::String (argv[1]) != "--vst3"))
    {
        std::fputs ("usage: ambrel-presets --lv2 BUNDLE | --vst3 FOLDER\n", stderr);
        return 2;
    }

    // The processor's parameter tree needs JUCE's message manager, as in a host.
    juce::ScopedJuceInitialiser_GUI juce;

    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[2]));
    const auto result = juce::String (argv[1]) == "--lv2" ? lv2presets::writePresets (target)
                                                          : vst3presets::writePresets (target);

    if (result.failed())
    {
        std::fprintf (stderr, "ambrel-presets: %s\n", result.getErrorMessage().toRawUTF8());
        return 1;
    }

    return 0;
}
