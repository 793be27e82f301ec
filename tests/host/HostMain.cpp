// The hosted-plug-in tests' entry point, which releases the plug-in formats before JUCE shuts down.
#include "HostedPlugin.h"

#include <gtest/gtest.h>

using namespace ambrel;

// Hosting needs JUCE's message manager, as in a host; the plug-in formats (and the
// modules they loaded) are released before it shuts down.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;

    const auto result = RUN_ALL_TESTS();
    test::releaseFormats();
    return result;
}
