// The parameter ports' table and their conversions.
#include "Lv2Ports.h"

#include "../Parameters.h"

#include <cmath>

namespace ambrel::lv2
{
namespace
{
    // The switch conversions use isOn in both directions, so the result is exactly 0 or 1, even
    // for a port value in between.
    float switchToStored (float portValue) noexcept { return Parameters::isOn (portValue) ? 1.0f : 0.0f; }
    float switchFromStored (float stored) noexcept { return Parameters::isOn (stored) ? 1.0f : 0.0f; }

    // The signatures, noexcept included, must match the toStored and fromStored pointers of
    // ParameterPort, or the table below does not compile.
    float thresholdToStored (float decibels) noexcept { return Parameters::storedForThresholdDb (decibels); }
    float gainToStored (float decibels) noexcept { return Parameters::storedForGainDb (decibels); }
    float emphasisToStored (float percent) noexcept { return Parameters::storedForEmphasisPercent (percent); }
    float thresholdFromStored (float stored) noexcept { return Parameters::thresholdDb (stored); }
    float gainFromStored (float stored) noexcept { return Parameters::gainDb (stored); }
    float emphasisFromStored (float stored) noexcept { return Parameters::emphasisPercent (stored); }
} // namespace

std::optional<float> ParameterPort::storedFor (float portValue) const noexcept
{
    // Returning nothing makes applyPortValue stop before it records the value as seen, so a NaN on
    // a port never becomes the last accepted value.
    if (! std::isfinite (portValue))
        return std::nullopt;

    return toStored (portValue);
}

const std::array<ParameterPort, numParameterPorts>& parameterPorts()
{
    namespace IDs = Parameters::IDs;

    // Row order is a contract: row i is paired with the processor's parameter i and with port
    // firstParameter + i. Peak Reduction takes its minimum from stored 1 and its maximum from
    // stored 0, because its decibels fall as the stored value rises.
    static const std::array<ParameterPort, numParameterPorts> ports { {
        { IDs::peakReduction, PortKind::decibels, Parameters::thresholdDb (1.0f), Parameters::thresholdDb (0.0f), thresholdToStored, thresholdFromStored },
        { IDs::gain, PortKind::decibels, Parameters::gainDb (0.0f), Parameters::gainDb (1.0f), gainToStored, gainFromStored },
        { IDs::mode, PortKind::enumeration, 0.0f, 1.0f, switchToStored, switchFromStored },
        { IDs::hfEmphasis, PortKind::percent, Parameters::emphasisPercent (0.0f), Parameters::emphasisPercent (1.0f), emphasisToStored, emphasisFromStored },
        { IDs::stereoLink, PortKind::toggle, 0.0f, 1.0f, switchToStored, switchFromStored },
        { IDs::bypass, PortKind::toggle, 0.0f, 1.0f, switchToStored, switchFromStored },
    } };

    return ports;
}

juce::String ParameterPort::portText (float stored) const
{
    const auto value = portValueFor (stored);

    // The test compares stored values, not port values, so it can accept a shorter text than
    // decimalText would, as long as the conversion lands on the same float.
    for (int places = 1; places < 10; ++places)
    {
        const juce::String text ((double) value, places);

        if (storedFor ((float) text.getDoubleValue()) == stored)
            return text;
    }

    return decimalText (value);
}

int parameterPortFor (const juce::String& parameterID)
{
    const auto& ports = parameterPorts();

    for (size_t i = 0; i < ports.size(); ++i)
        if (parameterID == ports[i].symbol)
            return (int) i;

    return -1;
}

juce::String decimalText (float value)
{
    // Counting starts at one place so that a whole number keeps its point. For 0.25, one place
    // does not read back as the same float, and two places give "0.25".
    for (int places = 1; places < 12; ++places)
    {
        const juce::String text ((double) value, places);

        if ((float) text.getDoubleValue() == value)
            return text;
    }

    return juce::String ((double) value, 12);
}
} // namespace ambrel::lv2
