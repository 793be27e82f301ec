// The LV2 adapter's reset when a host deactivates and activates it from another thread while a run is under way, as Ardour does.
#include "../Lv2AdapterHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace ambrel;

namespace
{
constexpr float loud = 1.0f, quiet = 0.02f;

/** Tells when the audio thread is inside a run: the adapter applies a changed port there,
    before it processes, and the parameter's listeners hear of it on that thread. */
struct RunWatcher final : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override { insideRun.store (true); }
    void parameterGestureChanged (int, bool) override {}

    std::atomic<bool> insideRun { false };
};

float largestDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    float largest = 0.0f;

    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        largest = std::max (largest, std::abs (a[i] - b[i]));

    return largest;
}

/** The quiet programme's output after a loud run, with the host's activations landing
    `delayMicroseconds` after that run began (or none). */
std::vector<float> quietAfterLoud (int activations, int delayMicroseconds)
{
    test::Lv2AdapterHost host (512);
    RunWatcher watcher;
    host.plugin->parameterOfPort (3).addListener (&watcher);
    host.control ("hfEmphasis") = 1.0f; // applied at the start of the loud run

    std::thread audio ([&]
                       { host.run (1 << 18, loud); });

    while (! watcher.insideRun.load())
        std::this_thread::yield();

    std::this_thread::sleep_for (std::chrono::microseconds (delayMicroseconds));

    // Back to back, as fast as the host thread can call them.
    for (int i = 0; i < activations; ++i)
    {
        host.plugin->deactivate();
        host.plugin->activate();
    }

    audio.join();
    host.plugin->parameterOfPort (3).removeListener (&watcher);

    host.run (48000, quiet);
    return host.output (0);
}

TEST (Lv2Activation, AResetAskedForWhileARunIsUnderWayHoldsForTheNextRun)
{
    test::Lv2AdapterHost fresh (512);
    fresh.control ("hfEmphasis") = 1.0f;
    fresh.run (48000, quiet);

    // The check has teeth: without a reset the quiet programme starts deep in reduction.
    ASSERT_GT (largestDifference (quietAfterLoud (0, 0), fresh.output (0)), 0.01f);

    for (const auto delay : { 0, 100, 500, 2000 })
        for (const auto activations : { 1, 50 })
            EXPECT_EQ (quietAfterLoud (activations, delay), fresh.output (0)) << activations << " activations " << delay << " us into the run";
}
} // namespace
