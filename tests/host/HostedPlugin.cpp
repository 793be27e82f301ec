// Loading and driving the built plug-ins through JUCE's hosting, and running the renderer for comparison.
#include "HostedPlugin.h"

#include "ArtefactPaths.h"
#include "ChildCommand.h"

#include <cmath>
#include <limits>

namespace ambrel::test
{
namespace
{
    // Picks a path for one artefact: a variable that is set and not empty wins, otherwise the path
    // compiled in from the build is used. With both empty the result is a default juce::File,
    // which names no file. juce::File expects absolute paths, so the variable has to hold one.
    juce::File fromEnvironmentOr (const char* variable, const char* builtPath)
    {
        const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable (variable, {});
        const auto path = fromEnvironment.isNotEmpty() ? fromEnvironment : juce::String (builtPath);
        return path.isNotEmpty() ? juce::File (path) : juce::File();
    }

    // One object per format for the whole run, as a host keeps its format manager: the LV2
    // format's world of loaded bundles is built once, and the modules stay loaded while
    // any instance of them lives.
    std::unique_ptr<juce::VST3PluginFormat> vst3Format;
    std::unique_ptr<juce::LV2PluginFormat> lv2Format;

    // Creates the format object on first use and hands back the same one afterwards. The reference
    // holds until releaseFormats() deletes the object. Nothing here locks, so calls must not
    // overlap between threads.
    juce::AudioPluginFormat& formatFor (Format format)
    {
        if (format == Format::vst3)
        {
            if (vst3Format == nullptr)
                vst3Format = std::make_unique<juce::VST3PluginFormat>();

            return *vst3Format;
        }

        if (lv2Format == nullptr)
        {
            // The search runs only when the object is created, so AMBREL_LV2_BUNDLE has to be set
            // before the first LV2 call. It covers the bundle's parent folder: for /a/b.lv2 that
            // is /a.
            lv2Format = std::make_unique<juce::LV2PluginFormat>();

            // JUCE's LV2 hosting reads no LV2_PATH: the folder holding the bundle has to be
            // searched explicitly before the plug-in can be found by its URI.
            lv2Format->searchPathsForPlugins (juce::FileSearchPath (lv2Bundle().getParentDirectory().getFullPathName()), false, false);
        }

        return *lv2Format;
    }

    // VST3 is looked up by file path, LV2 by URI.
    juce::String identifierFor (Format format)
    {
        return format == Format::vst3 ? vst3Bundle().getFullPathName() : juce::String (lv2Uri);
    }
} // namespace

juce::String formatName (Format format)
{
    return format == Format::vst3 ? "VST3" : "LV2";
}

juce::File vst3Bundle() { return fromEnvironmentOr ("AMBREL_VST3_BUNDLE", artefacts::vst3Bundle); }
juce::File lv2Bundle() { return fromEnvironmentOr ("AMBREL_LV2_BUNDLE", artefacts::lv2Bundle); }
juce::File renderer() { return fromEnvironmentOr ("AMBREL_RENDER", artefacts::renderer); }
juce::File vst3PresetFolder() { return fromEnvironmentOr ("AMBREL_VST3_PRESETS", artefacts::vst3Presets); }

// Takes the first type the format reports, copied out before the array deletes its elements.
juce::PluginDescription describe (Format format)
{
    juce::OwnedArray<juce::PluginDescription> found;
    formatFor (format).findAllTypesForFile (found, identifierFor (format));
    return found.isEmpty() ? juce::PluginDescription() : *found.getFirst();
}

// Gives nullptr both when the scan finds nothing and when creation fails; the error text is
// dropped. Callers still have to call prepareToPlay before processing. It pumps messages, so it
// belongs on the message thread.
std::unique_ptr<juce::AudioPluginInstance> load (Format format, double rate, int blockSize)
{
    const auto description = describe (format);

    if (description.name.isEmpty())
        return nullptr;

    juce::String error;
    auto instance = formatFor (format).createInstanceFromDescription (description, rate, blockSize, error);
    pumpMessages();
    return instance;
}

void releaseFormats()
{
    vst3Format.reset();
    lv2Format.reset();
}

//==============================================================================
void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    // The limit of 1024 characters keeps a long name from being cut short, which would break the
    // exact comparison.
    for (auto* parameter : plugin.getParameters())
        if (parameter != plugin.getBypassParameter() && parameter->getName (1024) == name)
            return parameter;

    return nullptr;
}

void setFromText (juce::AudioPluginInstance& plugin, const juce::String& parameterName, const juce::String& text)
{
    // An unknown name changes nothing and reports nothing. The text becomes a normalised value
    // from 0 to 1 before it is set.
    if (auto* parameter = findParameter (plugin, parameterName))
        parameter->setValueNotifyingHost (parameter->getValueForText (text));
}

bool loadVst3Preset (juce::AudioPluginInstance& plugin, const juce::File& presetFile)
{
    juce::MemoryBlock data;

    if (! presetFile.loadFileAsData (data))
        return false;

    // The visitor is called back during getExtensions(), and only for a VST3 client, so for
    // another format loaded stays false.
    struct PresetLoader : juce::ExtensionsVisitor
    {
        explicit PresetLoader (const juce::MemoryBlock& d)
            : data (d)
        {
        }

        void visitVST3Client (const VST3Client& client) override { loaded = client.setPreset (data); }

        const juce::MemoryBlock& data;
        bool loaded = false;
    } loader (data);

    plugin.getExtensions (loader);
    return loader.loaded;
}

juce::StringArray parameterNames (juce::AudioPluginInstance& plugin)
{
    juce::StringArray names;

    for (auto* parameter : plugin.getParameters())
        names.add (parameter->getName (1024));

    return names;
}

//==============================================================================
juce::AudioBuffer<float> process (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input, int blockSize, bool hostBypassed)
{
    // The blocks below point into this copy, so the plug-in works in place and the caller's input
    // stays unchanged.
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;

    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        // The last block takes what is left: 1000 samples at a block size of 512 give 512 and 488.
        // The block size must be above zero, or start would not advance.
        const auto length = juce::jmin (blockSize, output.getNumSamples() - start);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, length);

        if (hostBypassed)
            plugin.processBlockBypassed (block, midi);
        else
            plugin.processBlock (block, midi);

        // Events the plug-in wrote into the buffer would otherwise arrive as input with the next
        // block.
        midi.clear();
    }

    return output;
}

//==============================================================================
int runRenderer (const juce::File& in, const juce::File& out, const juce::StringArray& options, juce::String& output)
{
    juce::StringArray command { renderer().getFullPathName(), in.getFullPathName(), out.getFullPathName() };
    command.addArray (options);

    juce::ChildProcess child;

    if (! child.start (reportingSignals (command), juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return -1;

    // Reading comes before waiting: a child that fills its output pipe with nobody reading would
    // block and never exit.
    output = child.readAllProcessOutput();

    if (! child.waitForProcessToFinish (120000))
        return -1;

    return (int) child.getExitCode();
}

//==============================================================================
Difference compare (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    Difference difference;

    // Shapes that differ are not compared at all. Two channels of 100 samples against two of 90
    // report 200 differing, none compared and no first position; the minimum of 1 makes even empty
    // buffers of unlike shape count as different.
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
    {
        difference.largest = std::numeric_limits<float>::infinity();
        difference.differingSamples = juce::jmax (a.getNumChannels() * a.getNumSamples(), b.getNumChannels() * b.getNumSamples(), 1);
        return difference;
    }

    // Channels are walked one after another, so the first difference is the earliest in the lowest
    // differing channel, not necessarily the earliest in time.
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
    {
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const auto x = a.getSample (ch, i), y = b.getSample (ch, i);
            ++difference.comparedSamples;

            if (x != y && difference.firstSample < 0)
            {
                difference.firstChannel = ch;
                difference.firstSample = i;
            }

            // A NaN or infinity counts as differing even when both buffers hold it, so two runs
            // that fail alike do not pass as equal. Testing this first also keeps a NaN out of the
            // subtraction below.
            if (! std::isfinite (x) || ! std::isfinite (y))
            {
                ++difference.differingSamples;
                difference.largest = std::numeric_limits<float>::infinity();
            }
            else if (x != y)
            {
                ++difference.differingSamples;
                difference.largest = juce::jmax (difference.largest, std::abs (x - y));
            }
        }
    }

    return difference;
}
} // namespace ambrel::test
