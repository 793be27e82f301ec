// Helpers of the hosted-plug-in tests: loading the built VST3 and LV2 as a host does, feeding them audio, and running the renderer.
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <iterator>
#include <memory>
#include <ostream>

/** Loading the built plug-ins as a host does, feeding them audio, and running the
    offline renderer, which drives the same processor class directly. */
namespace ambrel::test
{
enum class Format
{
    vst3,
    lv2
};

juce::String formatName (Format);

/** Names the format in test names and messages. */
inline void PrintTo (Format format, std::ostream* os) { *os << formatName (format); }

/** The plug-in's own parameters as a host should see them, in host index order. */
struct ExpectedParameter
{
    const char* name;
    float defaultValue;
    const char* defaultText;
    const char* label;
};

inline const ExpectedParameter expectedParameters[] {
    { "Peak Reduction", 0.5f, "-30.0", "dB" },
    { "Gain", 0.45833334f, "+10.0", "dB" },
    { "Mode", 0.0f, "Comp", "" },
    { "HF Emphasis", 0.0f, "0", "%" },
    { "Stereo Link", 1.0f, "On", "" },
    { "Bypass", 0.0f, "Off", "" },
};

constexpr int numOwnParameters = (int) std::size (expectedParameters);

/** Where the artefacts under test are: the build's own, unless the environment names others. */
juce::File vst3Bundle();
juce::File lv2Bundle();
juce::File renderer();

/** The folder of .vstpreset files the build wrote (AMBREL_VST3_PRESETS overrides it). */
juce::File vst3PresetFolder();

constexpr const char* lv2Uri = "https://marrowplugins.com/plugins/ambrel";

/** The plug-in's description as the format's scan reports it; empty name when not found. */
juce::PluginDescription describe (Format);

/** A new instance from the format, created synchronously at the given rate and block size. */
std::unique_ptr<juce::AudioPluginInstance> load (Format, double rate = 48000.0, int blockSize = 512);

/** Drops the format objects and the modules they keep loaded; main calls it at the end. */
void releaseFormats();

//==============================================================================
/** Gives the message loop a moment, for work a format posts to the message thread. */
void pumpMessages (int milliseconds = 20);

/** The plug-in's own parameter with this display name, or nullptr. The bypass switch that
    a format adds (which LV2 also names "Bypass") is not one of them. */
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance&, const juce::String& name);

/** Sets a parameter from its text form the way a host's text entry does, through the
    format's own conversion: the plug-in's own for VST3; for LV2, the host's reading of the
    number in the port's unit, or of a scale point's label. */
void setFromText (juce::AudioPluginInstance&, const juce::String& parameterName, const juce::String& text);

/** Loads a .vstpreset file into a hosted VST3 through JUCE's own VST3 preset support. */
bool loadVst3Preset (juce::AudioPluginInstance&, const juce::File& presetFile);

/** The names of the hosted parameters, in host index order. */
juce::StringArray parameterNames (juce::AudioPluginInstance&);

//==============================================================================
/** Runs the whole signal through the plug-in in blocks, in place of a host's audio callback;
    with hostBypassed it calls processBlockBypassed instead of processBlock. */
juce::AudioBuffer<float> process (juce::AudioPluginInstance&, const juce::AudioBuffer<float>& input, int blockSize, bool hostBypassed = false);

//==============================================================================
/** Runs the renderer on a file with extra options; returns its exit code, or -1 if it could
    not run, and its console output in output. */
int runRenderer (const juce::File& in, const juce::File& out, const juce::StringArray& options, juce::String& output);

//==============================================================================
struct Difference
{
    float largest = 0.0f;
    int differingSamples = 0;
    int comparedSamples = 0;
    int firstChannel = -1, firstSample = -1; // where the first difference is
};

/** Sample-by-sample comparison; buffers of different shape count every sample as differing. */
Difference compare (const juce::AudioBuffer<float>&, const juce::AudioBuffer<float>&);
} // namespace ambrel::test
