#include "SoakRun.h"
#include "SoakSettings.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <iostream>

TEST (Soak, ProgrammeWithAutomationAndBypassStaysFiniteBoundedAndAllocationFree)
{
    soak::Settings settings;
    settings.programmeSeconds = soak::programmeSeconds;
    settings.seed = soak::seed;
    settings.onProgress = [] (double fraction)
    { std::cout << "[ soak     ] " << std::fixed << std::setprecision (0) << fraction * 100.0 << " %" << std::endl; };

    const auto figures = soak::run (settings);
    soak::printTo (std::cout, figures);

    EXPECT_GE (figures.programmeSeconds, settings.programmeSeconds - 0.001);
    EXPECT_EQ (figures.nonFiniteSamples, 0);
    EXPECT_EQ (figures.subnormalSamples, 0);
    EXPECT_EQ (figures.samplesOverBound, 0);
    EXPECT_EQ (figures.soundFromSilence, 0);
    EXPECT_EQ (figures.meterOutOfRange, 0);
    EXPECT_EQ (figures.allocationsOnAudioThread, 0u);
    EXPECT_TRUE (figures.parametersInRange);

    // Nothing allocates while processing, so the heap ends where it stood after the
    // warm-up; the resident size may move by a few pages of stack and page cache.
    EXPECT_EQ (figures.heapAtEnd, figures.heapAfterWarmUp);
    EXPECT_LE (figures.residentAtEnd, figures.residentAfterWarmUp + 4 * 1024 * 1024);

    // The run did what it set out to: the leveler worked, and every path was taken.
    EXPECT_LT (figures.deepestMeterDb, -10.0f);
    EXPECT_GT (figures.ownBypassToggles, 0);
    EXPECT_GT (figures.hostBypassedBlocks, 0);
    EXPECT_GT (figures.automationChanges, 0);
    EXPECT_GT (figures.emptyBlocks, 0);
}
