// The LV2 plug-in's ports: their indices, and the six parameters as control ports in the units the panel shows.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <optional>

/** What an LV2 host sees of the plug-in: two audio inputs, two audio outputs, one control
    input per parameter in host order, the event ports the editor and the host's transport
    use, and the ports every JUCE-style plug-in offers (latency, free-wheeling, and the
    host's own bypass as lv2:enabled).

    A parameter's port carries the value in the unit its text form shows: Peak Reduction and
    Gain in dB, HF Emphasis in percent, and the switches as 0 or 1. A port value becomes a
    stored value through the same mapping the parameter's text-to-value function uses, so a
    host that sets -35 on the Peak Reduction port gets exactly what typing "-35" gives. */
namespace ambrel::lv2
{
namespace PortIndex
{
    inline constexpr uint32_t audioIn = 0;        // 0 and 1
    inline constexpr uint32_t audioOut = 2;       // 2 and 3
    inline constexpr uint32_t firstParameter = 4; // 4 to 9, in host order
    inline constexpr uint32_t eventsIn = 10;
    inline constexpr uint32_t eventsOut = 11;
    inline constexpr uint32_t latency = 12;
    inline constexpr uint32_t freeWheeling = 13;
    inline constexpr uint32_t enabled = 14;
    inline constexpr uint32_t count = 15;
} // namespace PortIndex

inline constexpr int numAudioChannels = 2;
inline constexpr int numParameterPorts = 6;

/** The parameter port number (0 to 5) of a port index, or nothing for any other port. A
    host may send any index: it is compared as the unsigned number it is before anything is
    subtracted, since an index from 2^31 up is negative as an int, and subtracting from it
    overflowed. */
constexpr std::optional<int> parameterPortNumber (uint32_t portIndex) noexcept
{
    if (portIndex < PortIndex::firstParameter || portIndex >= PortIndex::firstParameter + (uint32_t) numParameterPorts)
        return std::nullopt;

    return (int) (portIndex - PortIndex::firstParameter);
}

/** How a parameter port's value reads. */
enum class PortKind
{
    decibels,
    percent,
    enumeration, // Mode: 0 Comp, 1 Limit
    toggle
};

/** One parameter as a control port. The symbol is the parameter's ID. */
struct ParameterPort
{
    const char* symbol;
    PortKind kind;
    float minimum, maximum;
    float (*toStored) (float portValue) noexcept;
    float (*fromStored) (float stored) noexcept;

    /** The stored value for a port value, limited to the parameter's range; nothing for a
        value that is not a finite number, which leaves the parameter as it was. */
    std::optional<float> storedFor (float portValue) const noexcept;

    /** The port value that a stored value stands for. */
    float portValueFor (float stored) const noexcept { return fromStored (stored); }

    /** The shortest decimal text of a port value that stores exactly this stored value
        ("30.0" for the stored 0.3, whose port value is 30.000002 in single precision), as
        Turtle wants a decimal in a default or a preset. */
    juce::String portText (float stored) const;

    bool isWhole() const noexcept { return kind == PortKind::enumeration || kind == PortKind::toggle; }
};

/** The six parameter ports in host order (port index PortIndex::firstParameter + i). */
const std::array<ParameterPort, numParameterPorts>& parameterPorts();

/** The parameter ports' index for a parameter ID, or -1. */
int parameterPortFor (const juce::String& parameterID);

/** The shortest decimal text that reads back as exactly this float, with at least one
    digit after the point, as Turtle wants a decimal ("-30.0", "0.458333343"). */
juce::String decimalText (float value);
} // namespace ambrel::lv2
