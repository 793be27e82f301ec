#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

//==============================================================================
/**
    The leveling amplifier: a 10 ms mean-square detector (optionally tilted towards
    high frequencies), a soft-knee Comp or Limit curve, an optical-style gain cell
    whose release slows as the reduction deepens, output gain, and its own bypass
    with an 8 ms equal-power cross-fade.
*/
class TallowAudioProcessor : public juce::AudioProcessor
{
public:
    TallowAudioProcessor();
    ~TallowAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;

    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    /** Records the editor's size (at least 235 x 237) and mirrors it into the state tree. */
    void setEditorSize (int width, int height);

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    //==============================================================================
    juce::AudioProcessorValueTreeState parameters;

    std::atomic<float>* peakReductionParam = nullptr;
    std::atomic<float>* gainParam = nullptr;
    std::atomic<float>* modeParam = nullptr;
    std::atomic<float>* hfEmphasisParam = nullptr;
    std::atomic<float>* stereoLinkParam = nullptr;
    std::atomic<float>* bypassParam = nullptr;

    /** The smoothed gain reduction for the meter, in dB from -20 to 0 (0 = none). */
    std::atomic<float> meterReductionDb { 0.0f };

    /** The editor's last size; read and written under editorSizeLock. */
    int editorWidth = 706;
    int editorHeight = 711;
    juce::CriticalSection editorSizeLock;

    static constexpr int minimumEditorWidth = 235;
    static constexpr int minimumEditorHeight = 237;
    static constexpr int maximumEditorWidth = 1884;
    static constexpr int maximumEditorHeight = 1896;

private:
    //==============================================================================
    /** Runs the leveling pass over channels 0 and 1 and returns the block's deepest
        reduction for the meter, in dB from -20 to 0. */
    float levelBlock (juce::AudioBuffer<float>& buffer, float sampleRate);
    float detectSlot (int slot, float input, float emphasisAmount, float lowpassCoefficient, float averaging) noexcept;
    void smoothSlotReduction (int slot, float target, float attack, float release60, float release700) noexcept;
    void restartNonFiniteSlots() noexcept;

    void applyBypassFade (juce::AudioBuffer<float>& buffer);
    void smoothMeter (float blockReductionDb, int numSamples, float sampleRate) noexcept;
    void takeDryCopy (const juce::AudioBuffer<float>& buffer);
    void clearOutputsWithoutInput (juce::AudioBuffer<float>& buffer) const;
    void storeEditorSizeInState();
    void addMissingParameterChildren (juce::ValueTree& loaded) const;

    static int fadeLengthFor (float sampleRate) noexcept;

    //==============================================================================
    // Leveling state, one per channel slot; touched by the audio thread and prepareToPlay only.
    float emphasisLowpass[2] {};
    float meanSquare[2] {};
    float reductionDb[2] {};

    float currentSampleRate = 44100.0f;

    int fadeLength = 0;
    int fadeRemaining = 0;
    int fadeDirection = 0;
    bool bypassTarget = false;
    bool bypassActive = false;

    // The unprocessed side of the bypass cross-fade, sized in prepareToPlay so that
    // blocks up to the announced size copy into it without allocating.
    juce::AudioBuffer<float> dryBuffer;

    // JUCE keeps the parameter tree's own lock private, so the state tree's root
    // properties (written by setEditorSize on the message thread) and the copy or
    // replacement of the whole tree (on the host's thread) are serialised by this one.
    // Always taken after editorSizeLock, never before it.
    juce::CriticalSection stateTreeLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TallowAudioProcessor)
};
