// The LV2 plug-in through the calls a host makes around playback: activation resets it, its
// parameters start at their defaults, and a saved session or a preset comes back whole.

#include "Lv2Host.h"
#include "Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <dlfcn.h>
#include <iostream>
#include <map>
#include <random>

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

//==============================================================================
/** A host that sets the ports while it runs nothing (its transport stopped, the track idle)
    and saves then, as a validator's state test does straight after setting every parameter
    several times: save, set the first port, restore, and the ports and the plug-in must both
    hold what was set before saving. lilv's hosts write a port when its value is set, and
    save its value with the plug-in's own state. */
struct SetThenSaveCase
{
    const char* label;
    bool runBeforeSaving;
    test::Instance::Order restoreOrder;
};

void PrintTo (const SetThenSaveCase& c, std::ostream* os) { *os << c.label; }

const SetThenSaveCase setThenSaveCases[] {
    { "SavedAtOnce_StateRestoredFirst", false, test::Instance::Order::stateFirst },
    { "SavedAtOnce_PortsRestoredFirst", false, test::Instance::Order::portsFirst },
    { "SavedAfterARun_StateRestoredFirst", true, test::Instance::Order::stateFirst },
    { "SavedAfterARun_PortsRestoredFirst", true, test::Instance::Order::portsFirst },
};

class Lv2StateSavedRightAfterTheHostSetPorts : public Lv2Plugin, public ::testing::WithParamInterface<SetThenSaveCase>
{
protected:
    /** Every parameter port set five times over within its range, a switch at 0 or 1; the
        plug-in's bypass ends off, so that the sound shows every other setting. */
    static std::map<std::string, float> setEveryPort (test::Instance& plugin)
    {
        const std::map<std::string, std::pair<float, float>> ranges {
            { "peakReduction", { -50.0f, -10.0f } },
            { "gain", { -12.0f, 36.0f } },
            { "mode", { 0.0f, 1.0f } },
            { "hfEmphasis", { 0.0f, 100.0f } },
            { "stereoLink", { 0.0f, 1.0f } },
            { "bypass", { 0.0f, 1.0f } },
        };

        std::mt19937 random (0x799071);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        std::map<std::string, float> set;

        for (int round = 0; round < 5; ++round)
        {
            for (const auto& [symbol, range] : ranges)
            {
                const auto [low, high] = range;
                const auto value = low + unit (random) * (high - low);
                set[symbol] = high == 1.0f ? std::round (value) : value;
                plugin.port (symbol) = set[symbol];
            }
        }

        set["bypass"] = plugin.port ("bypass") = 0.0f;
        return set;
    }

    static void runSilence (test::Instance& plugin) { plugin.process (test::signals::silence (4 * blockSize)); }
};

TEST_P (Lv2StateSavedRightAfterTheHostSetPorts, HoldsWhatTheHostSet)
{
    const auto& c = GetParam();
    auto plugin = instantiate();
    plugin->activate();
    runSilence (*plugin);

    const auto set = setEveryPort (*plugin);

    if (c.runBeforeSaving)
        runSilence (*plugin);

    auto* saved = plugin->saveState();
    ASSERT_NE (saved, nullptr);

    plugin->port ("peakReduction") = set.at ("peakReduction") == -10.0f ? -50.0f : -10.0f;
    plugin->restoreState (saved, c.restoreOrder);

    for (const auto& [symbol, value] : set)
        EXPECT_EQ (plugin->port (symbol), value) << symbol;

    // The plug-in's side: what it saved, and how it sounds after the restore, against an
    // instance given the same ports and run before its state was saved.
    auto reference = instantiate();

    for (const auto& [symbol, value] : set)
        reference->port (symbol) = value;

    reference->activate();
    runSilence (*reference);
    auto* savedAfterARun = reference->saveState();
    EXPECT_TRUE (lilv_state_equals (saved, savedAfterARun)) << "the saved state is not the one saved after a run with these ports";

    runSilence (*plugin);
    const auto programme = test::signals::quietThenLoud (sampleRate, 1.0);
    const auto difference = test::signals::compare (plugin->process (programme), reference->process (programme));
    EXPECT_EQ (difference.differingSamples, 0) << "largest difference " << difference.largest << ", first at frame " << difference.firstDifferingFrame;

    lilv_state_free (savedAfterARun);
    lilv_state_free (saved);
}

INSTANTIATE_TEST_SUITE_P (Hosts, Lv2StateSavedRightAfterTheHostSetPorts, ::testing::ValuesIn (setThenSaveCases), [] (const auto& caseInfo)
                          { return std::string (caseInfo.param.label); });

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
