// The soak's entry point: its length and seed from the command line.
#include "SoakSettings.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <cstring>

using namespace ambrel;

// The soak's length comes from the command line, after GoogleTest has taken its own flags:
// --soak-minutes=N or --soak-seconds=N of programme (the test command runs the default).
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    for (int i = 1; i < argc; ++i)
    {
        if (std::strncmp (argv[i], "--soak-minutes=", 15) == 0)
            test::soak::programmeSeconds = 60.0 * std::atof (argv[i] + 15);
        else if (std::strncmp (argv[i], "--soak-seconds=", 15) == 0)
            test::soak::programmeSeconds = std::atof (argv[i] + 15);
        else if (std::strncmp (argv[i], "--soak-seed=", 12) == 0)
            test::soak::seed = std::atoll (argv[i] + 12);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
