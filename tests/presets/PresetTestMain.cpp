// The preset tests' entry point, with JUCE's message manager running.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The processor's parameter tree needs JUCE's message manager, as in a host.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
