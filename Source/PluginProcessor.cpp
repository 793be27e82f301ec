// The processor's construction, host answers and block driver.
#include "PluginProcessor.h"

#include "Parameters.h"
#include "PluginEditor.h"
#include "dsp/MeterBallistics.h"

namespace ambrel
{
namespace
{
    // The pointer must not be null, so it relies on the lookups in the constructor. Relaxed order
    // is enough because each value is used on its own and no other data is published through it.
    float readRaw (const std::atomic<float>* raw) noexcept
    {
        return raw->load (std::memory_order_relaxed);
    }
} // namespace

//==============================================================================
TallowAudioProcessor::TallowAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , parameters (*this, nullptr, "PARAMS", createParameterLayout())
{
    // These lookups by ID happen once, so that the audio thread later reads through the pointers
    // without searching by string. The atomics belong to the parameter tree and live as long as it
    // does. An ID missing from the layout would give a null pointer, which readRaw would then
    // dereference.
    peakReductionParam = parameters.getRawParameterValue (Parameters::IDs::peakReduction);
    gainParam = parameters.getRawParameterValue (Parameters::IDs::gain);
    modeParam = parameters.getRawParameterValue (Parameters::IDs::mode);
    hfEmphasisParam = parameters.getRawParameterValue (Parameters::IDs::hfEmphasis);
    stereoLinkParam = parameters.getRawParameterValue (Parameters::IDs::stereoLink);
    bypassParam = parameters.getRawParameterValue (Parameters::IDs::bypass);
}

TallowAudioProcessor::~TallowAudioProcessor() = default;

// Static, because the constructor calls it while the parameter tree member is still being built.
juce::AudioProcessorValueTreeState::ParameterLayout TallowAudioProcessor::createParameterLayout()
{
    return Parameters::createLayout();
}

//==============================================================================
const juce::String TallowAudioProcessor::getName() const { return "Marrow Ambrel"; }

double TallowAudioProcessor::getTailLengthSeconds() const { return 0.0; }

bool TallowAudioProcessor::acceptsMidi() const { return false; }
bool TallowAudioProcessor::producesMidi() const { return false; }
bool TallowAudioProcessor::isMidiEffect() const { return false; }

// The caller takes ownership of the new editor.
juce::AudioProcessorEditor* TallowAudioProcessor::createEditor() { return new TallowAudioProcessorEditor (*this); }
bool TallowAudioProcessor::hasEditor() const { return true; }

int TallowAudioProcessor::getNumPrograms() { return 1; }
int TallowAudioProcessor::getCurrentProgram() { return 0; }
void TallowAudioProcessor::setCurrentProgram (int) {}
void TallowAudioProcessor::changeProgramName (int, const juce::String&) {}

// VST3 hosts reject a program list whose only program has no name, so it has one.
const juce::String TallowAudioProcessor::getProgramName (int) { return "Default"; }

bool TallowAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();

    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    // Input and output must match: mono to mono and stereo to stereo pass, mono to stereo is
    // refused. A disabled main output has already failed the test above.
    return layouts.getMainInputChannelSet() == out;
}

//==============================================================================
void TallowAudioProcessor::setEditorSize (int width, int height)
{
    // Held across both fields and the copy into the state tree, so that two calls cannot
    // interleave and leave a width from one with a height from the other. Only the minimum is
    // enforced here; loadState also hands over the maximum.
    const juce::ScopedLock sizeLock (editorSizeLock);
    editorWidth = juce::jmax (width, minimumEditorWidth);
    editorHeight = juce::jmax (height, minimumEditorHeight);
    pluginState.storeEditorSize (editorWidth, editorHeight);
}

void TallowAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    saveStateWith (destData, {});
}

void TallowAudioProcessor::saveStateWith (juce::MemoryBlock& destData, const state::PendingValues& pending)
{
    // The pair is copied under the lock and the lock released before saving, so that building the
    // block does not hold up a caller of setEditorSize.
    int width, height;
    {
        const juce::ScopedLock sizeLock (editorSizeLock);
        width = editorWidth;
        height = editorHeight;
    }

    pluginState.save (destData, width, height, pending);
}

void TallowAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    loadState (data, sizeInBytes);
}

bool TallowAudioProcessor::loadState (const void* data, int sizeInBytes)
{
    const auto loaded = pluginState.load (data, sizeInBytes, { minimumEditorWidth, maximumEditorWidth, minimumEditorHeight, maximumEditorHeight });

    // Leaves before either size field is touched, so a refused block keeps the present editor
    // size.
    if (! loaded.has_value())
        return false;

    // Width and height are separate optionals: a block that carries only one of them replaces that
    // one and leaves the other as it stands.
    if (loaded->width.has_value())
    {
        const juce::ScopedLock sizeLock (editorSizeLock);
        editorWidth = *loaded->width;
    }

    if (loaded->height.has_value())
    {
        const juce::ScopedLock sizeLock (editorSizeLock);
        editorHeight = *loaded->height;
    }

    return true;
}

//==============================================================================
void TallowAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // A rate of zero or below falls back to 44100, so the preparations below get a positive rate.
    currentSampleRate = sampleRate > 0.0 ? (float) sampleRate : 44100.0f;

    // At least two channels even in a mono layout: the largest of 2, 1 and 1 is 2.
    const auto channels = juce::jmax (2, getTotalNumInputChannels(), getTotalNumOutputChannels());
    bypassFade.prepare (currentSampleRate, Parameters::isOn (readRaw (bypassParam)), channels, maximumExpectedSamplesPerBlock);
    leveler.prepare (currentSampleRate);
    // Comes last, so that the freshly prepared parts and the meter start from the same state that
    // a host's own call to reset() gives.
    reset();
}

void TallowAudioProcessor::reset()
{
    leveler.reset();
    bypassFade.reset (Parameters::isOn (readRaw (bypassParam)));
    meterReductionDb.store (0.0f, std::memory_order_relaxed);
}

void TallowAudioProcessor::releaseResources() {}

void TallowAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    clearOutputsWithoutInput (buffer);
}

void TallowAudioProcessor::clearOutputsWithoutInput (juce::AudioBuffer<float>& buffer) const
{
    // Bounded by the buffer as well, which may hold fewer channels than the layout names. With one
    // input and two outputs only channel 1 is cleared; with equal counts the loop does not run and
    // the input passes through in place.
    const auto last = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());

    for (auto channel = getTotalNumInputChannels(); channel < last; ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

dsp::Leveler::Settings TallowAudioProcessor::readLevelerSettings() const noexcept
{
    // The decibel values come from the mappings the text forms use: a stored peak reduction of 0.5
    // gives -10 - 40 * 0.5 = -30 dB, and the default gain of 11/24 gives 22 - 12 = +10 dB.
    // Emphasis and link go in as stored, from 0 to 1, while the mode becomes a bool at 0.5.
    dsp::Leveler::Settings settings;
    settings.thresholdDb = Parameters::thresholdDb (readRaw (peakReductionParam));
    settings.outputGainDb = Parameters::gainDb (readRaw (gainParam));
    settings.emphasis = readRaw (hfEmphasisParam);
    settings.link = readRaw (stereoLinkParam);
    settings.limit = Parameters::isOn (readRaw (modeParam));
    return settings;
}

void TallowAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto numSamples = buffer.getNumSamples();

    // An empty block leaves the fade, the leveler and the meter untouched.
    if (numSamples <= 0)
        return;

    // Decaying detector and gain values can shrink into denormals, which are slow to compute on
    // many processors; they are flushed to zero until this function returns.
    juce::ScopedNoDenormals noDenormals;

    const auto sampleRate = currentSampleRate > 0.0f ? currentSampleRate : 44100.0f;
    // Set before the fade is asked whether bypass is complete, so that the switch position of this
    // block is already known to it.
    bypassFade.setTarget (Parameters::isOn (readRaw (bypassParam)), sampleRate);

    // Once the fade has finished, the leveler is skipped and its state stands still. The meter
    // goes straight to 0 instead of falling through its ballistics.
    if (bypassFade.isFullyBypassed())
    {
        clearOutputsWithoutInput (buffer);
        meterReductionDb.store (0.0f, std::memory_order_relaxed);
        return;
    }

    // Must come before the leveler, which overwrites the buffer in place: the fade further down
    // needs the untouched input to blend with the processed signal.
    bypassFade.keepDryCopy (buffer);
    // Parameters are read once per block, so a change made during a block is heard from the next
    // one.
    leveler.setSettings (readLevelerSettings());
    const auto blockReductionDb = leveler.process (buffer);
    bypassFade.process (buffer);

    // The shown value itself carries the meter's state from block to block. The sample count and
    // rate tell the ballistics how much time has passed, for example 480 samples at 48000 Hz for
    // 10 ms, so the movement need not depend on the host's block size.
    const auto shown = meterReductionDb.load (std::memory_order_relaxed);
    meterReductionDb.store (dsp::MeterBallistics::follow (shown, blockReductionDb, numSamples, sampleRate), std::memory_order_relaxed);
}
} // namespace ambrel

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The plug-in wrapper that calls this owns the instance and deletes it.
    return new ambrel::TallowAudioProcessor();
}
