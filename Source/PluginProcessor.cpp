#include "PluginProcessor.h"
#include "LoadedState.h"
#include "PluginEditor.h"
#include "StateBlockReader.h"

#include <cmath>

namespace
{
namespace IDs
{
    const juce::Identifier uiW { "uiW" };
    const juce::Identifier uiH { "uiH" };
    const juce::Identifier param { "PARAM" };
    const juce::Identifier id { "id" };
    const juce::Identifier value { "value" };
} // namespace IDs

constexpr float compRatioFactor = 1.0f - 1.0f / 3.0f;
constexpr float limitRatioFactor = 1.0f - 1.0f / 10.0f;

// The quietest level the detector reads (-120 dBFS) and the lowest level in dB.
constexpr float detectorPowerFloor = 1.0e-12f;
constexpr float levelAmplitudeFloor = 1.0e-12f;

constexpr float meterFloorDb = -20.0f;

bool isOn (const std::atomic<float>* raw) noexcept
{
    return raw->load (std::memory_order_relaxed) >= 0.5f;
}

float readRaw (const std::atomic<float>* raw) noexcept
{
    return raw->load (std::memory_order_relaxed);
}

/** 10^(dB/20), and exactly 0 at -100 dB or below. */
float decibelsToGain (float decibels) noexcept
{
    return decibels > -100.0f ? std::pow (10.0f, decibels / 20.0f) : 0.0f;
}

/** One-pole coefficient for a time constant in seconds. */
float onePoleCoefficient (float seconds, float sampleRate) noexcept
{
    return 1.0f - std::exp (-1.0f / (seconds * sampleRate));
}

/** Wanted reduction in dB for an overshoot of the threshold, before the ratio.
    The knee is the parabola that meets 0 at -3 dB and the straight line (value 3,
    slope 1) at +3 dB. */
float staticCurve (float overshootDb) noexcept
{
    if (overshootDb <= -3.0f)
        return 0.0f;

    if (overshootDb >= 3.0f)
        return overshootDb;

    const auto intoKnee = overshootDb + 3.0f;
    return intoKnee * intoKnee / 12.0f;
}

//==============================================================================
// Text forms of the parameters: the same words in hosts, in the editor's pop-ups
// and on the renderer's command line.

/** True when the number at the start of the text has an exponent of more than four
    digits: JUCE's reader overflows an int on ten, and four reach past any float. */
bool hasLongExponent (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();

    if (*p == '+' || *p == '-')
        ++p;

    while (p.isDigit() || *p == '.')
        ++p;

    if (*p != 'e' && *p != 'E')
        return false;

    ++p;

    if (*p == '+' || *p == '-')
        ++p;

    int digits = 0;

    for (; p.isDigit(); ++p)
        ++digits;

    return digits > 4;
}

float readLeadingNumber (const juce::String& text)
{
    if (hasLongExponent (text))
        return 0.0f;

    auto p = text.getCharPointer();
    const auto number = juce::CharacterFunctions::readDoubleValue (p);

    // JUCE reads "nan" and "inf" as numbers; a parameter must never become one of them.
    if (std::isnan (number))
        return 0.0f;

    return (float) juce::jlimit (-1.0e6, 1.0e6, number);
}

float clampUnit (float v) noexcept
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

juce::String oneDecimal (float value)
{
    return juce::String ((double) value, 1);
}

juce::String peakReductionToText (float v, int)
{
    return oneDecimal (v * -40.0f + -10.0f);
}

float peakReductionFromText (const juce::String& text)
{
    return clampUnit ((readLeadingNumber (text) + 10.0f) / -40.0f);
}

juce::String gainToText (float v, int)
{
    const auto decibels = v * 48.0f + -12.0f;
    return decibels >= 0.0f ? "+" + oneDecimal (decibels) : oneDecimal (decibels);
}

float gainFromText (const juce::String& text)
{
    return clampUnit ((readLeadingNumber (text) + 12.0f) / 48.0f);
}

juce::String hfEmphasisToText (float v, int)
{
    return juce::String ((int) std::lround (v * 100.0f));
}

float hfEmphasisFromText (const juce::String& text)
{
    return clampUnit (readLeadingNumber (text) / 100.0f);
}

std::unique_ptr<juce::AudioParameterFloat> makeContinuous (const char* id,
                                                           const char* name,
                                                           float defaultValue,
                                                           const char* label,
                                                           juce::String (*toText) (float, int),
                                                           float (*fromText) (const juce::String&))
{
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 },
                                                        name,
                                                        juce::NormalisableRange<float> (0.0f, 1.0f),
                                                        defaultValue,
                                                        juce::AudioParameterFloatAttributes()
                                                            .withLabel (label)
                                                            .withStringFromValueFunction (toText)
                                                            .withValueFromStringFunction (fromText));
}

std::unique_ptr<juce::AudioParameterBool> makeSwitch (const char* id,
                                                      const char* name,
                                                      bool defaultValue,
                                                      const char* onText,
                                                      const char* offText,
                                                      std::initializer_list<const char*> onWords)
{
    const std::vector<const char*> words (onWords);

    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 },
                                                       name,
                                                       defaultValue,
                                                       juce::AudioParameterBoolAttributes()
                                                           .withStringFromValueFunction ([onText, offText] (bool v, int)
                                                                                         { return juce::String (v ? onText : offText); })
                                                           .withValueFromStringFunction ([words] (const juce::String& text)
                                                                                         {
                                                                                                 const auto word = text.trim().toLowerCase();
                                                                                                 return std::any_of (words.begin(), words.end(), [&] (const char* w)
                                                                                                                     { return word == w; }); }));
}
} // namespace

//==============================================================================
TallowAudioProcessor::TallowAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , parameters (*this, nullptr, "PARAMS", createParameterLayout())
{
    peakReductionParam = parameters.getRawParameterValue ("peakReduction");
    gainParam = parameters.getRawParameterValue ("gain");
    modeParam = parameters.getRawParameterValue ("mode");
    hfEmphasisParam = parameters.getRawParameterValue ("hfEmphasis");
    stereoLinkParam = parameters.getRawParameterValue ("stereoLink");
    bypassParam = parameters.getRawParameterValue ("bypass");
}

TallowAudioProcessor::~TallowAudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout TallowAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (makeContinuous ("peakReduction", "Peak Reduction", 0.5f, "dB", peakReductionToText, peakReductionFromText),
                makeContinuous ("gain", "Gain", 11.0f / 24.0f, "dB", gainToText, gainFromText),
                makeSwitch ("mode", "Mode", false, "Limit", "Comp", { "limit", "1", "on", "true" }),
                makeContinuous ("hfEmphasis", "HF Emphasis", 0.0f, "%", hfEmphasisToText, hfEmphasisFromText),
                makeSwitch ("stereoLink", "Stereo Link", true, "On", "Off", { "on", "1", "true" }),
                makeSwitch ("bypass", "Bypass", false, "On", "Off", { "on", "1", "true" }));

    return layout;
}

//==============================================================================
const juce::String TallowAudioProcessor::getName() const { return "Marrow Ambrel"; }

double TallowAudioProcessor::getTailLengthSeconds() const { return 0.0; }

bool TallowAudioProcessor::acceptsMidi() const { return false; }
bool TallowAudioProcessor::producesMidi() const { return false; }
bool TallowAudioProcessor::isMidiEffect() const { return false; }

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

    return layouts.getMainInputChannelSet() == out;
}

//==============================================================================
void TallowAudioProcessor::setEditorSize (int width, int height)
{
    const juce::ScopedLock sizeLock (editorSizeLock);
    editorWidth = juce::jmax (width, minimumEditorWidth);
    editorHeight = juce::jmax (height, minimumEditorHeight);
    storeEditorSizeInState();
}

void TallowAudioProcessor::storeEditorSizeInState()
{
    const juce::ScopedLock treeLock (stateTreeLock);
    parameters.state.setProperty (IDs::uiW, editorWidth, nullptr);
    parameters.state.setProperty (IDs::uiH, editorHeight, nullptr);
}

void TallowAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    {
        const juce::ScopedLock sizeLock (editorSizeLock);
        storeEditorSizeInState();
    }

    juce::ValueTree copy;
    {
        const juce::ScopedLock treeLock (stateTreeLock);
        copy = parameters.copyState();
    }

    if (auto xml = copy.createXml())
        copyXmlToBinary (*xml, destData);
}

void TallowAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The block comes from a project file: only the flat shape the plug-in writes is read.
    const auto xml = StateBlockReader::read (data, sizeInBytes);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (parameters.state.getType().toString()))
        return;

    auto loaded = juce::ValueTree::fromXml (*xml);
    LoadedState::makeParameterValuesSafe (loaded, parameters);
    addMissingParameterChildren (loaded);

    {
        const juce::ScopedLock treeLock (stateTreeLock);
        parameters.replaceState (loaded);
    }

    if (const auto width = LoadedState::editorDimension (loaded.getProperty (IDs::uiW), minimumEditorWidth, maximumEditorWidth))
    {
        const juce::ScopedLock sizeLock (editorSizeLock);
        editorWidth = *width;
    }

    if (const auto height = LoadedState::editorDimension (loaded.getProperty (IDs::uiH), minimumEditorHeight, maximumEditorHeight))
    {
        const juce::ScopedLock sizeLock (editorSizeLock);
        editorHeight = *height;
    }
}

void TallowAudioProcessor::addMissingParameterChildren (juce::ValueTree& loaded) const
{
    // The parameter tree would give a parameter that a block does not mention its default
    // value; a preset that leaves a parameter out leaves it as it is instead.
    for (auto* param : getParameters())
    {
        const auto& id = static_cast<juce::RangedAudioParameter*> (param)->getParameterID();

        if (! loaded.getChildWithProperty (IDs::id, id).isValid())
            loaded.appendChild (juce::ValueTree (IDs::param, { { IDs::id, id }, { IDs::value, parameters.getRawParameterValue (id)->load() } }), nullptr);
    }
}

//==============================================================================
int TallowAudioProcessor::fadeLengthFor (float sampleRate) noexcept
{
    return juce::jmax (32, (int) std::lround (sampleRate * 0.008f));
}

void TallowAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    currentSampleRate = sampleRate > 0.0 ? (float) sampleRate : 44100.0f;
    fadeLength = fadeLengthFor (currentSampleRate);
    fadeRemaining = 0;
    fadeDirection = 0;

    bypassTarget = isOn (bypassParam);
    bypassActive = bypassTarget;

    for (int slot = 0; slot < 2; ++slot)
        emphasisLowpass[slot] = meanSquare[slot] = reductionDb[slot] = 0.0f;

    meterReductionDb.store (0.0f, std::memory_order_relaxed);

    const auto channels = juce::jmax (2, getTotalNumInputChannels(), getTotalNumOutputChannels());
    dryBuffer.setSize (channels, juce::jmax (1, maximumExpectedSamplesPerBlock), false, false, true);
}

void TallowAudioProcessor::releaseResources() {}

void TallowAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    clearOutputsWithoutInput (buffer);
}

void TallowAudioProcessor::clearOutputsWithoutInput (juce::AudioBuffer<float>& buffer) const
{
    const auto last = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());

    for (auto channel = getTotalNumInputChannels(); channel < last; ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

void TallowAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto numSamples = buffer.getNumSamples();

    if (numSamples <= 0)
        return;

    juce::ScopedNoDenormals noDenormals;

    bypassTarget = isOn (bypassParam);

    const auto sampleRate = currentSampleRate > 0.0f ? currentSampleRate : 44100.0f;

    if (fadeLength == 0)
        fadeLength = fadeLengthFor (sampleRate);

    if (bypassTarget != bypassActive && fadeRemaining == 0)
    {
        fadeRemaining = fadeLength;
        fadeDirection = bypassTarget ? 1 : -1;
    }

    if (bypassActive && fadeRemaining == 0)
    {
        clearOutputsWithoutInput (buffer);
        meterReductionDb.store (0.0f, std::memory_order_relaxed);
        return;
    }

    takeDryCopy (buffer);
    const auto blockReductionDb = levelBlock (buffer, sampleRate);

    if (fadeRemaining > 0)
        applyBypassFade (buffer);

    smoothMeter (blockReductionDb, numSamples, sampleRate);
}

void TallowAudioProcessor::takeDryCopy (const juce::AudioBuffer<float>& buffer)
{
    // Reuses the storage from prepareToPlay whenever the block fits in it.
    dryBuffer.setSize (buffer.getNumChannels(), buffer.getNumSamples(), false, false, true);

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        dryBuffer.copyFrom (channel, 0, buffer, channel, 0, buffer.getNumSamples());
}

//==============================================================================
float TallowAudioProcessor::detectSlot (int slot, float input, float emphasisAmount, float lowpassCoefficient, float averaging) noexcept
{
    // Adding the high-pass complement of a 1 kHz low-pass lifts the side-chain by up
    // to 6 dB at high frequencies.
    auto& lowpass = emphasisLowpass[slot];
    lowpass = lowpass + (input - lowpass) * lowpassCoefficient;

    const auto sideChain = input + (input - lowpass) * emphasisAmount;
    auto& power = meanSquare[slot];
    power = power + (sideChain * sideChain - power) * averaging;

    return std::sqrt (juce::jmax (power, detectorPowerFloor));
}

void TallowAudioProcessor::smoothSlotReduction (int slot, float target, float attack, float release60, float release700) noexcept
{
    auto& reduction = reductionDb[slot];

    if (target > reduction)
    {
        reduction = reduction + (target - reduction) * attack;
        return;
    }

    // The deeper the cell is reducing, the slower it lets go: 60 ms when barely
    // reducing, 700 ms from 20 dB on.
    const auto depth = juce::jlimit (0.0f, 1.0f, reduction / 20.0f);
    const auto release = depth * release700 + (1.0f - depth) * release60;
    reduction = reduction + (target - reduction) * release;
}

float TallowAudioProcessor::levelBlock (juce::AudioBuffer<float>& buffer, float sampleRate)
{
    const auto threshold = -10.0f - 40.0f * readRaw (peakReductionParam);
    const auto outputGain = decibelsToGain (48.0f * readRaw (gainParam) - 12.0f);
    const auto emphasisAmount = readRaw (hfEmphasisParam);
    const auto link = readRaw (stereoLinkParam);
    const auto ratioFactor = isOn (modeParam) ? limitRatioFactor : compRatioFactor;

    const auto c10 = onePoleCoefficient (0.01f, sampleRate);
    const auto c60 = onePoleCoefficient (0.06f, sampleRate);
    const auto c700 = onePoleCoefficient (0.7f, sampleRate);
    const auto cHf = 1.0f - std::exp (-juce::MathConstants<float>::twoPi * 1000.0f / sampleRate);

    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();
    auto* left = numChannels > 0 ? buffer.getWritePointer (0) : nullptr;
    auto* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;

    auto deepest = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto xL = left != nullptr ? left[i] : 0.0f;
        const auto xR = right != nullptr ? right[i] : xL;

        const auto r0 = detectSlot (0, xL, emphasisAmount, cHf, c10);
        const auto r1 = right != nullptr ? detectSlot (1, xR, emphasisAmount, cHf, c10) : r0;

        const auto mean = (r0 + r1) * 0.5f * link;
        const auto d0 = (1.0f - link) * r0 + mean;
        const auto d1 = (1.0f - link) * r1 + mean;

        const auto level0 = 20.0f * std::log10 (juce::jmax (d0, levelAmplitudeFloor));
        const auto level1 = 20.0f * std::log10 (juce::jmax (d1, levelAmplitudeFloor));

        smoothSlotReduction (0, ratioFactor * staticCurve (level0 - threshold), c10, c60, c700);
        smoothSlotReduction (1, ratioFactor * staticCurve (level1 - threshold), c10, c60, c700);

        deepest = juce::jmax (meterFloorDb, juce::jmin (deepest, -(reductionDb[0] + reductionDb[1]) / 2.0f));

        const auto g0 = reductionDb[0] < 100.0f ? std::pow (10.0f, -reductionDb[0] / 20.0f) : 0.0f;
        const auto g1 = reductionDb[1] < 100.0f ? std::pow (10.0f, -reductionDb[1] / 20.0f) : 0.0f;

        if (left != nullptr)
            left[i] = xL * g0 * outputGain;

        if (right != nullptr)
            right[i] = xR * g1 * outputGain;
    }

    restartNonFiniteSlots();
    return deepest;
}

void TallowAudioProcessor::restartNonFiniteSlots() noexcept
{
    // A NaN or infinite input sample would otherwise poison the detector and the gain
    // cell for good; the block that carried it is lost, the following ones are not.
    for (int slot = 0; slot < 2; ++slot)
    {
        if (! std::isfinite (emphasisLowpass[slot]) || ! std::isfinite (meanSquare[slot]) || ! std::isfinite (reductionDb[slot]))
            emphasisLowpass[slot] = meanSquare[slot] = reductionDb[slot] = 0.0f;
    }
}

//==============================================================================
void TallowAudioProcessor::applyBypassFade (juce::AudioBuffer<float>& buffer)
{
    const auto numSamples = buffer.getNumSamples();
    const auto done = fadeLength - fadeRemaining;
    const auto faded = juce::jmin (fadeRemaining, numSamples);
    const auto denominator = (float) juce::jmax (fadeLength, 1);

    auto mixAt = [&] (int index, int position)
    {
        auto p = (float) position / denominator;

        if (fadeDirection <= 0)
            p = 1.0f - p;

        // cos (theta) written as sin (pi/2 - theta): in single precision cos (pi/2) is not
        // 0, and the end of a fade into bypass must be the dry signal exactly.
        const auto dryWeight = std::sin (p * juce::MathConstants<float>::halfPi);
        const auto wetWeight = std::sin ((1.0f - p) * juce::MathConstants<float>::halfPi);

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            auto* out = buffer.getWritePointer (channel);
            out[index] = dryBuffer.getSample (channel, index) * dryWeight + out[index] * wetWeight;
        }
    };

    for (int j = 0; j < faded; ++j)
        mixAt (j, done + j);

    // A fade that ends inside the block holds its end mix for the rest of it.
    for (int j = faded; j < numSamples; ++j)
        mixAt (j, done + faded);

    fadeRemaining -= numSamples;

    if (fadeRemaining <= 0)
    {
        fadeRemaining = 0;
        bypassActive = bypassTarget;
        fadeDirection = 0;
    }
}

void TallowAudioProcessor::smoothMeter (float blockReductionDb, int numSamples, float sampleRate) noexcept
{
    auto meter = meterReductionDb.load (std::memory_order_relaxed);
    const auto seconds = (float) numSamples / sampleRate;
    const auto timeConstant = blockReductionDb < meter ? 0.01f : 0.3f;
    const auto coefficient = 1.0f - std::exp (-seconds / timeConstant);

    meter = juce::jlimit (meterFloorDb, 0.0f, meter + (blockReductionDb - meter) * coefficient);
    meterReductionDb.store (meter, std::memory_order_relaxed);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TallowAudioProcessor();
}
