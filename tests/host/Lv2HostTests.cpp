// What an LV2 host sees beyond the checks shared with VST3.

#include "HostedPlugin.h"

#include <gtest/gtest.h>

namespace
{
class Lv2Host : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plugin = host::load (host::Format::lv2);
        ASSERT_NE (plugin, nullptr) << "no plug-in " << host::lv2Uri << " in " << host::lv2Bundle().getParentDirectory().getFullPathName();
    }

    void TearDown() override
    {
        plugin.reset();
        host::pumpMessages();
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

TEST_F (Lv2Host, ShowsTheSixPortsInOrderThenTheEnabledPortAsTheFormatsBypass)
{
    // The parameters are control ports, which the host lists in port order; "enabled", the
    // format's bypass (inverted by JUCE), comes after them, as VST3's does.
    const auto names = host::parameterNames (*plugin);
    ASSERT_EQ (names.size(), host::numOwnParameters + 1) << names.joinIntoString (", ");

    for (int i = 0; i < host::numOwnParameters; ++i)
        EXPECT_EQ (names[i], juce::String (host::expectedParameters[i].name)) << i;

    ASSERT_NE (plugin->getBypassParameter(), nullptr);
    EXPECT_EQ (plugin->getBypassParameter()->getParameterIndex(), host::numOwnParameters);
    EXPECT_EQ (plugin->getBypassParameter()->getName (1024), "Bypass");
}

TEST_F (Lv2Host, SwitchesShowTheirOwnWordsAsScalePoints)
{
    struct SwitchCase
    {
        const char* parameter;
        const char* off;
        const char* on;
    };

    const SwitchCase cases[] {
        { "Mode", "Comp", "Limit" },
        { "Stereo Link", "Off", "On" },
        { "Bypass", "Off", "On" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.parameter);
        auto* parameter = host::findParameter (*plugin, c.parameter);
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->getText (0.0f, 1024), juce::String (c.off));
        EXPECT_EQ (parameter->getText (1.0f, 1024), juce::String (c.on));
    }
}
} // namespace
