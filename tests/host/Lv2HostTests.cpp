// What an LV2 host sees beyond the checks shared with VST3.

#include "HostedPlugin.h"

#include <gtest/gtest.h>

using namespace ambrel;

namespace
{
class Lv2Host : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plugin = test::load (test::Format::lv2);
        ASSERT_NE (plugin, nullptr) << "no plug-in " << test::lv2Uri << " in " << test::lv2Bundle().getParentDirectory().getFullPathName();
    }

    void TearDown() override
    {
        plugin.reset();
        test::pumpMessages();
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

TEST_F (Lv2Host, ShowsTheSixPortsInOrderThenTheEnabledPortAsTheFormatsBypass)
{
    // The parameters are control ports, which the host lists in port order; "enabled", the
    // format's bypass (inverted by JUCE), comes after them, as VST3's does.
    const auto names = test::parameterNames (*plugin);
    ASSERT_EQ (names.size(), test::numOwnParameters + 1) << names.joinIntoString (", ");

    for (int i = 0; i < test::numOwnParameters; ++i)
        EXPECT_EQ (names[i], juce::String (test::expectedParameters[i].name)) << i;

    ASSERT_NE (plugin->getBypassParameter(), nullptr);
    EXPECT_EQ (plugin->getBypassParameter()->getParameterIndex(), test::numOwnParameters);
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
        auto* parameter = test::findParameter (*plugin, c.parameter);
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->getText (0.0f, 1024), juce::String (c.off));
        EXPECT_EQ (parameter->getText (1.0f, 1024), juce::String (c.on));
    }
}
} // namespace
