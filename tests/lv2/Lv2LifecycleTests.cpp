// The LV2 plug-in through the calls a host makes around playback: activation resets it, and
// the host always learns the parameter values (the messages on the atom ports).

#include "Lv2Host.h"
#include "Signals.h"

#include <gtest/gtest.h>

#include <iostream>
#include <map>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// The parameters as a host reads them from the plug-in: JUCE's LV2 client sends each one's
// value in its own range, which is 0 to 1 for all six.
const std::map<std::string, float> defaultValues {
    { "peakReduction", 0.5f },
    { "gain", 0.45833334f },
    { "mode", 0.0f },
    { "hfEmphasis", 0.0f },
    { "stereoLink", 1.0f },
    { "bypass", 0.0f },
};

std::map<std::string, float> byParameterID (const std::vector<lv2host::Announcement>& announcements)
{
    std::map<std::string, float> values;
    const auto prefix = lv2host::parameterUri ("");

    for (const auto& a : announcements)
        values[a.property.rfind (prefix, 0) == 0 ? a.property.substr (prefix.size()) : a.property] = a.value;

    return values;
}

/** The same parameters, each with its value as a float would carry it through a state block. */
void expectValues (const std::map<std::string, float>& announced, const std::map<std::string, float>& expected)
{
    std::vector<std::string> announcedIDs, expectedIDs;

    for (const auto& entry : announced)
        announcedIDs.push_back (entry.first);

    for (const auto& entry : expected)
        expectedIDs.push_back (entry.first);

    EXPECT_EQ (announcedIDs, expectedIDs);

    for (const auto& [id, value] : expected)
    {
        if (const auto it = announced.find (id); it != announced.end())
        {
            EXPECT_NEAR (it->second, value, 1.0e-6f) << id;
        }
    }
}

class Lv2Plugin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (world.plugin(), nullptr) << "no plug-in " << lv2host::pluginUri << " in " << lv2host::bundlePath();
    }

    std::unique_ptr<lv2host::Instance> instantiate()
    {
        auto instance = std::make_unique<lv2host::Instance> (world, urids, sampleRate, blockSize);
        EXPECT_TRUE (instance->valid());
        return instance;
    }

    lv2host::World world;
    lv2host::UridMap urids;
};

//==============================================================================
TEST_F (Lv2Plugin, ReactivationLeavesItSoundingAsAFreshInstance)
{
    // Loud bursts leave the leveler deep in gain reduction; the programme after them starts
    // quietly, where any reduction left over shows.
    const auto loud = signals::loudBursts (sampleRate, 1.0);
    const auto programme = signals::quietThenLoud (sampleRate, 1.0);

    const auto run = [&] (bool reactivate, bool playLoudFirst)
    {
        auto plugin = instantiate();
        plugin->setParameter ("gain", 0.75f); // kept across the reactivation, as a host expects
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
    const auto staleDifference = signals::compare (stale, fresh);
    ASSERT_GT (staleDifference.largestDb, 1.0f) << "the bursts left no gain reduction to reset";

    const auto difference = signals::compare (reactivated, fresh);
    std::cout << "[ figures  ] without reactivation the output differs from a fresh instance's in "
              << staleDifference.differingSamples << " samples, by up to " << staleDifference.largestDb
              << " dB, for the first " << staleDifference.lastDifferingFrame * 1000.0 / sampleRate << " ms; after deactivate and activate in "
              << difference.differingSamples << " samples" << std::endl;

    EXPECT_EQ (difference.differingSamples, 0) << "largest difference " << difference.largest << " (" << difference.largestDb
                                               << " dB), first at frame " << difference.firstDifferingFrame;
}

//==============================================================================
TEST_F (Lv2Plugin, SendsEveryParameterValueAfterInstantiation)
{
    auto plugin = instantiate();
    plugin->activate();
    plugin->process (signals::silence (blockSize));

    expectValues (byParameterID (plugin->takeAnnouncements()), defaultValues);

    plugin->process (signals::silence (blockSize));
    EXPECT_TRUE (plugin->takeAnnouncements().empty()) << "values are sent again without a reason";
}

TEST_F (Lv2Plugin, AnswersPatchGetWithEveryCurrentValue)
{
    auto plugin = instantiate();
    plugin->activate();
    plugin->process (signals::silence (blockSize));
    plugin->takeAnnouncements();

    // The host's own changes are not echoed...
    plugin->setParameter ("gain", 0.25f);
    plugin->setParameter ("mode", 1.0f);
    plugin->process (signals::silence (blockSize));
    EXPECT_TRUE (plugin->takeAnnouncements().empty());

    // ...but a patch:Get gets every value, the changed ones included.
    plugin->requestValues();
    plugin->process (signals::silence (blockSize));

    auto expected = defaultValues;
    expected["gain"] = 0.25f;
    expected["mode"] = 1.0f;
    expectValues (byParameterID (plugin->takeAnnouncements()), expected);
}

TEST_F (Lv2Plugin, SendsTheRestoredValuesAfterAStateRestore)
{
    const std::map<std::string, float> settings {
        { "peakReduction", 0.8125f },
        { "gain", 0.3125f },
        { "mode", 1.0f },
        { "hfEmphasis", 0.37f },
        { "stereoLink", 0.0f },
        { "bypass", 1.0f },
    };

    auto original = instantiate();
    original->activate();

    for (const auto& [id, value] : settings)
        original->setParameter (id, value);

    original->process (signals::silence (blockSize));
    auto* state = original->saveState();
    ASSERT_NE (state, nullptr);

    // As a host reopening a project: a new instance, its state restored, then run.
    auto restored = instantiate();
    restored->activate();
    restored->process (signals::silence (blockSize));
    restored->takeAnnouncements();

    restored->restoreState (state);
    lilv_state_free (state);
    restored->process (signals::silence (blockSize));

    expectValues (byParameterID (restored->takeAnnouncements()), settings);
}
} // namespace
