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

TEST_F (Lv2Host, ShowsTheEnabledPortAsTheFormatsBypassBeforeTheSix)
{
    // The plug-in's parameters travel as patch parameters, which carry no order in the
    // Turtle; the host lists them after the control ports, of which only "enabled" (the
    // format's bypass, inverted by JUCE) is shown.
    const auto names = host::parameterNames (*plugin);
    ASSERT_EQ (names.size(), host::numOwnParameters + 1) << names.joinIntoString (", ");

    ASSERT_NE (plugin->getBypassParameter(), nullptr);
    EXPECT_EQ (plugin->getBypassParameter()->getParameterIndex(), 0);
    EXPECT_EQ (plugin->getBypassParameter()->getName (1024), "Bypass");

    // Each of the six once, among the six entries after the format's bypass.
    for (const auto& expected : host::expectedParameters)
    {
        int count = 0;

        for (int i = 1; i < names.size(); ++i)
            count += names[i] == expected.name ? 1 : 0;

        EXPECT_EQ (count, 1) << expected.name << " in " << names.joinIntoString (", ");
    }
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
