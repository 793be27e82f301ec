// The LV2 plug-in through the calls a host makes around playback: activation resets it, its
// parameters start at their defaults, and a saved session or a preset comes back whole.

#include "Lv2Host.h"
#include "Signals.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <iostream>
#include <map>

using namespace ambrel;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// The ports' defaults, in the units the panel shows.
const std::map<std::string, float> defaultValues {
    { "peakReduction", -30.0f },
    { "gain", 10.0f },
    { "mode", 0.0f },
    { "hfEmphasis", 0.0f },
    { "stereoLink", 1.0f },
    { "bypass", 0.0f },
};

class Lv2Plugin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (world.plugin(), nullptr) << "no plug-in " << test::pluginUri << " in " << test::bundlePath();
    }

    std::unique_ptr<test::Instance> instantiate()
    {
        auto instance = std::make_unique<test::Instance> (world, urids, sampleRate, blockSize);
        EXPECT_TRUE (instance->valid());
        return instance;
    }

    test::World world;
    test::UridMap urids;
};

//==============================================================================
TEST_F (Lv2Plugin, ReactivationLeavesItSoundingAsAFreshInstance)
{
    // Loud bursts leave the leveler deep in gain reduction; the programme after them starts
    // quietly, where any reduction left over shows.
    const auto loud = test::signals::loudBursts (sampleRate, 1.0);
    const auto programme = test::signals::quietThenLoud (sampleRate, 1.0);

    const auto run = [&] (bool reactivate, bool playLoudFirst)
    {
        auto plugin = instantiate();
        plugin->port ("gain") = 24.0f; // kept across the reactivation, as a host expects
        plugin->activate();

        if (playLoudFirst)
            plugin->process (loud);

        if (reactivate)
        {
            plugin->deactivate();
            plugin->activate();
        }

        return plugin->process (programme);
    };

    const auto fresh = run (false, false);
    const auto reactivated = run (true, true);
    const auto stale = run (false, true);

    // The check has teeth: without a reset, the programme sounds different after the bursts.
    const auto staleDifference = test::signals::compare (stale, fresh);
    ASSERT_GT (staleDifference.largestDb, 1.0f) << "the bursts left no gain reduction to reset";

    const auto difference = test::signals::compare (reactivated, fresh);
    std::cout << "[ figures  ] without reactivation the output differs from a fresh instance's in "
              << staleDifference.differingSamples << " samples, by up to " << staleDifference.largestDb
              << " dB, for the first " << static_cast<double> (staleDifference.lastDifferingFrame) * 1000.0 / sampleRate << " ms; after deactivate and activate in "
              << difference.differingSamples << " samples" << std::endl;

    EXPECT_EQ (difference.differingSamples, 0) << "largest difference " << difference.largest << " (" << difference.largestDb
                                               << " dB), first at frame " << difference.firstDifferingFrame;
}

//==============================================================================
TEST_F (Lv2Plugin, ItsBinaryStaysLoadedAfterItsLastInstanceIsFreed)
{
    // lilv unloads the binary as it frees the last instance, while the threads that instance
    // stopped may still be finishing their last instructions in it.
    auto* path = lilv_file_uri_parse (lilv_node_as_uri (lilv_plugin_get_library_uri (world.plugin())), nullptr);
    const std::string binary (path);
    lilv_free (path);

    instantiate().reset();

    auto* stillLoaded = dlopen (binary.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE (stillLoaded, nullptr) << binary << " was unloaded with its last instance";

    if (stillLoaded != nullptr)
        dlclose (stillLoaded);
}

//==============================================================================
TEST_F (Lv2Plugin, StartsFromItsDefaults)
{
    auto plugin = instantiate();

    for (const auto& [symbol, value] : defaultValues)
        EXPECT_EQ (plugin->port (symbol), value) << symbol;
}

const std::map<std::string, float> session {
    { "peakReduction", -42.5f },
    { "gain", 3.0f },
    { "mode", 1.0f },
    { "hfEmphasis", 37.0f },
    { "stereoLink", 0.0f },
    { "bypass", 0.0f },
};

TEST_F (Lv2Plugin, ASessionSoundsTheSameWhicheverPartTheHostRestoresFirst)
{
    const auto programme = test::signals::quietThenLoud (sampleRate, 1.0);

    auto original = instantiate();
    original->activate();

    for (const auto& [symbol, value] : session)
        original->port (symbol) = value;

    const auto expected = original->process (programme);
    auto* state = original->saveState();
    ASSERT_NE (state, nullptr);

    for (const auto order : { test::Instance::Order::portsFirst, test::Instance::Order::stateFirst })
    {
        auto reopened = instantiate();
        reopened->restoreState (state, order);
        reopened->activate();

        for (const auto& [symbol, value] : session)
            EXPECT_EQ (reopened->port (symbol), value) << symbol;

        const auto difference = test::signals::compare (reopened->process (programme), expected);
        EXPECT_EQ (difference.differingSamples, 0) << (order == test::Instance::Order::portsFirst ? "ports first" : "state first");
    }

    lilv_state_free (state);
}

TEST_F (Lv2Plugin, APresetsPortValuesGiveItsSound)
{
    // Broadcast Limit: Limit, -24 dB, +7 dB, 50 %, linked.
    const auto programme = test::signals::quietThenLoud (sampleRate, 1.0);

    auto preset = instantiate();
    preset->applyPreset (std::string (test::pluginUri) + "/presets/broadcast-limit");
    EXPECT_EQ (preset->port ("mode"), 1.0f);
    EXPECT_EQ (preset->port ("peakReduction"), -24.0f);
    EXPECT_EQ (preset->port ("gain"), 7.0f);
    EXPECT_EQ (preset->port ("hfEmphasis"), 50.0f);
    EXPECT_EQ (preset->port ("stereoLink"), 1.0f);
    preset->activate();

    auto bySetting = instantiate();
    for (const auto& [symbol, value] : std::map<std::string, float> { { "mode", 1.0f }, { "peakReduction", -24.0f }, { "gain", 7.0f }, { "hfEmphasis", 50.0f } })
        bySetting->port (symbol) = value;
    bySetting->activate();

    const auto difference = test::signals::compare (preset->process (programme), bySetting->process (programme));
    EXPECT_EQ (difference.differingSamples, 0);
}

TEST_F (Lv2Plugin, ADamagedStateInAPresetIsRefusedAndTheSettingsStay)
{
    // Texts whose declared length JUCE's decoder would have allocated (or aborted on).
    for (const auto* text : { "-1.VMjLgHQ", "4000000000.VMjLgHQ", "2000000000.VMjLgHQ" })
    {
        SCOPED_TRACE (text);
        const auto turtle = std::string ("@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                                         "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                         "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                                         "<urn:ambrel:damaged> a pset:Preset ;\n"
                                         "  lv2:appliesTo <")
                            + test::pluginUri + "> ;\n  state:state [ <" + test::pluginUri + ":StateString> \"" + text + "\" ] .\n";

        auto* state = lilv_state_new_from_string (world.get(), urids.mapFeatureData(), turtle.c_str());
        ASSERT_NE (state, nullptr);

        auto plugin = instantiate();
        plugin->port ("gain") = 5.0f;
        plugin->activate();
        const auto before = plugin->process (test::signals::quietThenLoud (sampleRate, 0.25));

        plugin->restoreState (state);
        lilv_state_free (state);

        auto reference = instantiate();
        reference->port ("gain") = 5.0f;
        reference->activate();
        reference->process (test::signals::quietThenLoud (sampleRate, 0.25));

        const auto difference = test::signals::compare (plugin->process (test::signals::quietThenLoud (sampleRate, 0.5)), reference->process (test::signals::quietThenLoud (sampleRate, 0.5)));
        EXPECT_EQ (difference.differingSamples, 0);
        EXPECT_FALSE (before.empty());
    }
}
} // namespace
