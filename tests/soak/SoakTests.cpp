// The soak: output finite and bounded, memory flat and no allocation on the audio thread over a long run.
#include "SoakRun.h"
#include "SoakSettings.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <iomanip>
#include <iostream>
#include <thread>

using namespace ambrel;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define AMBREL_SOAK_UNDER_ASAN 1
#endif
#endif

#ifdef AMBREL_SOAK_UNDER_ASAN
constexpr bool runsUnderAddressSanitizer = true;
#else
constexpr bool runsUnderAddressSanitizer = false;
#endif

TEST (Soak, ProgrammeWithAutomationAndBypassStaysFiniteBoundedAndAllocationFree)
{
    test::soak::Settings settings;
    settings.programmeSeconds = test::soak::programmeSeconds;
    settings.seed = test::soak::seed;
    settings.onProgress = [] (double fraction)
    { std::cout << "[ soak     ] " << std::fixed << std::setprecision (0) << fraction * 100.0 << " %" << std::endl; };

    // The run plays the audio thread; this thread is the message thread, whose loop keeps
    // turning as in a host (the parameter tree's timer posts to it all the while).
    test::soak::Figures figures;
    std::thread audioThread ([&]
                             {
                                 figures = test::soak::run (settings);
                                 juce::MessageManager::getInstance()->stopDispatchLoop(); });
    juce::MessageManager::getInstance()->runDispatchLoop();
    audioThread.join();

    test::soak::printTo (std::cout, figures);

    EXPECT_GE (figures.programmeSeconds, settings.programmeSeconds - 0.001);
    EXPECT_EQ (figures.nonFiniteSamples, 0);
    EXPECT_EQ (figures.subnormalSamples, 0);
    EXPECT_EQ (figures.samplesOverBound, 0);
    EXPECT_EQ (figures.soundFromSilence, 0);
    EXPECT_EQ (figures.meterOutOfRange, 0);
    EXPECT_EQ (figures.allocationsOnAudioThread, 0u);
    EXPECT_TRUE (figures.parametersInRange);

    // Nothing allocates while processing, so the heap ends where it stood after the
    // warm-up, give or take what the message thread has in flight at that moment; the
    // resident size may move by a few pages of stack and page cache.
    EXPECT_LE (figures.heapAtEnd, figures.heapAfterWarmUp + 64 * 1024);

    // AddressSanitizer keeps freed blocks in quarantine, so there the resident size grows
    // with whatever the message thread frees; the heap figure above still holds.
    if (! runsUnderAddressSanitizer)
    {
        EXPECT_LE (figures.residentAtEnd, figures.residentAfterWarmUp + 4 * 1024 * 1024);
    }

    // The run did what it set out to: the leveler worked, and every path was taken.
    EXPECT_LT (figures.deepestMeterDb, -10.0f);
    EXPECT_GT (figures.ownBypassToggles, 0);
    EXPECT_GT (figures.hostBypassedBlocks, 0);
    EXPECT_GT (figures.automationChanges, 0);
    EXPECT_GT (figures.emptyBlocks, 0);
}
