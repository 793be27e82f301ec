#include "TestHelpers.h"

namespace
{
struct ParameterCase
{
    const char* id;
    const char* name;
    float defaultStored;
    const char* defaultText;
    const char* label;
};

const ParameterCase parameterTable[] = {
    { "peakReduction", "Peak Reduction", 0.5f, "-30.0", "dB" },
    { "gain", "Gain", 0.45833334f, "+10.0", "dB" },
    { "mode", "Mode", 0.0f, "Comp", "" },
    { "hfEmphasis", "HF Emphasis", 0.0f, "0", "%" },
    { "stereoLink", "Stereo Link", 1.0f, "On", "" },
    { "bypass", "Bypass", 0.0f, "Off", "" },
};
} // namespace

TEST (Parameters, SixInHostOrderWithNamesDefaultsAndLabels)
{
    TallowAudioProcessor p;
    const auto& params = p.getParameters();
    ASSERT_EQ (params.size(), 6);

    for (int index = 0; index < 6; ++index)
    {
        const auto& expected = parameterTable[index];
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (params[index]);
        ASSERT_NE (param, nullptr);
        SCOPED_TRACE (expected.id);

        EXPECT_EQ (param->getParameterID(), expected.id);
        EXPECT_EQ (param->getName (100), expected.name);
        EXPECT_EQ (param->getLabel(), expected.label);
        EXPECT_EQ (param->getCurrentValueAsText(), expected.defaultText);
        EXPECT_FLOAT_EQ (param->convertFrom0to1 (param->getDefaultValue()), expected.defaultStored);
        EXPECT_FLOAT_EQ (p.parameters.getRawParameterValue (expected.id)->load(), expected.defaultStored);
        EXPECT_TRUE (param->isAutomatable());
        EXPECT_FALSE (param->isMetaParameter());

        const auto& range = param->getNormalisableRange();
        EXPECT_EQ (range.start, 0.0f);
        EXPECT_EQ (range.end, 1.0f);

        if (dynamic_cast<juce::AudioParameterFloat*> (param) != nullptr)
        {
            EXPECT_EQ (range.interval, 0.0f);
            EXPECT_EQ (range.skew, 1.0f);
        }
        else
        {
            EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (param), nullptr);
        }
    }

    EXPECT_EQ (p.getBypassParameter(), nullptr) << "bypass is an ordinary parameter, not the host's";
}

TEST (Parameters, TextToStoredValue)
{
    struct Case
    {
        const char* id;
        const char* text;
        float stored;
        const char* readsBack;
    };

    const Case cases[] = {
        { "peakReduction", "-30 dB", 0.5f, "-30.0" },
        { "peakReduction", "-60", 1.0f, "-50.0" },
        { "peakReduction", "5", 0.0f, "-10.0" },
        { "peakReduction", "abc", 0.0f, "-10.0" },
        { "peakReduction", "  -42.5dB", 0.8125f, "-42.5" },
        { "gain", "+10", 0.45833334f, "+10.0" },
        { "gain", "40", 1.0f, "+36.0" },
        { "gain", "-20", 0.0f, "-12.0" },
        { "gain", "0", 0.25f, "+0.0" },
        { "gain", "no number", 0.25f, "+0.0" },
        { "hfEmphasis", "50%", 0.5f, "50" },
        { "hfEmphasis", "150", 1.0f, "100" },
        { "hfEmphasis", "-3", 0.0f, "0" },
        { "mode", " LIMIT ", 1.0f, "Limit" },
        { "mode", "true", 1.0f, "Limit" },
        { "mode", "on", 1.0f, "Limit" },
        { "mode", "1", 1.0f, "Limit" },
        { "mode", "Comp", 0.0f, "Comp" },
        { "mode", "0", 0.0f, "Comp" },
        { "mode", "off", 0.0f, "Comp" },
        { "mode", "", 0.0f, "Comp" },
        { "stereoLink", "ON", 1.0f, "On" },
        { "stereoLink", "yes", 0.0f, "Off" },
        { "stereoLink", "limit", 0.0f, "Off" },
        { "bypass", "ON", 1.0f, "On" },
        { "bypass", " true", 1.0f, "On" },
        { "bypass", "yes", 0.0f, "Off" },
        // Words that read as non-finite numbers: "nan" is no number, infinities lie past the ends.
        { "gain", "nan", 0.25f, "+0.0" },
        { "gain", "-nan", 0.25f, "+0.0" },
        { "gain", "inf", 1.0f, "+36.0" },
        { "gain", "-inf dB", 0.0f, "-12.0" },
        { "gain", "1e300", 1.0f, "+36.0" },
        { "peakReduction", "NaN", 0.0f, "-10.0" },
        { "peakReduction", "-Infinity", 1.0f, "-50.0" },
        { "hfEmphasis", "nan %", 0.0f, "0" },
        { "hfEmphasis", "1e39", 1.0f, "100" },
        { "gain", "1e2222222222", 0.25f, "+0.0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " <- \"" + c.text + "\"");
        TallowAudioProcessor p;
        auto& param = test::parameter (p, c.id);

        // Start away from the expected value so that the conversion has to move it.
        test::setRaw (p, c.id, c.stored > 0.5f ? 0.0f : 1.0f);

        EXPECT_FLOAT_EQ (param.getValueForText (c.text), c.stored);
        test::setText (p, c.id, c.text);
        EXPECT_FLOAT_EQ (p.parameters.getRawParameterValue (c.id)->load(), c.stored);
        EXPECT_EQ (param.getCurrentValueAsText(), c.readsBack);
    }
}

TEST (Parameters, StoredValueToText)
{
    struct Case
    {
        const char* id;
        float stored;
        const char* text;
    };

    const Case cases[] = {
        { "peakReduction", 0.0f, "-10.0" },
        { "peakReduction", 0.5f, "-30.0" },
        { "peakReduction", 1.0f, "-50.0" },
        { "peakReduction", 0.123f, "-14.9" },
        { "gain", 0.0f, "-12.0" },
        { "gain", 0.25f, "+0.0" },
        { "gain", 1.0f, "+36.0" },
        { "gain", 0.2497f, "-0.0" }, // between -0.05 and 0: the minus sign stays, no plus is added
        { "hfEmphasis", 0.0f, "0" },
        { "hfEmphasis", 0.125f, "13" },
        { "hfEmphasis", 0.994f, "99" },
        { "hfEmphasis", 0.995f, "100" },
        { "hfEmphasis", 1.0f, "100" },
        { "mode", 1.0f, "Limit" },
        { "mode", 0.0f, "Comp" },
        { "stereoLink", 0.0f, "Off" },
        { "bypass", 1.0f, "On" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " = " + juce::String (c.stored));
        TallowAudioProcessor p;
        auto& param = test::parameter (p, c.id);
        EXPECT_EQ (param.getText (param.convertTo0to1 (c.stored), 0), c.text);
        EXPECT_EQ (param.getText (param.convertTo0to1 (c.stored), 2), c.text) << "texts are never shortened";
    }
}
