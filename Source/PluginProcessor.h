// The plug-in instance the host drives: its buses, its parameter tree, its answers to the host, and the wiring of the signal path.
#pragma once

#include "dsp/BypassFade.h"
#include "dsp/Leveler.h"
#include "state/PluginState.h"
#include "ui/PanelLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace ambrel
{
//==============================================================================
/**
    The leveling amplifier: a 10 ms mean-square detector (optionally tilted towards
    high frequencies), a soft-knee Comp or Limit curve, an optical-style gain cell
    whose release slows as the reduction deepens, output gain, and its own bypass
    with an 8 ms equal-power cross-fade.
*/
class TallowAudioProcessor : public juce::AudioProcessor, public state::SavesPendingValues
{
public:
    TallowAudioProcessor();
    ~TallowAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    /** Forgets the signal so far (detectors, gain cells, a bypass fade, the meter) as a fresh
        instance would start, without allocating: an LV2 activation makes it on the audio thread. */
    void reset() override;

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

    /** The state with values a format adapter holds for the next block: see PendingValues. */
    void saveStateWith (juce::MemoryBlock& destData, const state::PendingValues& pending) override;

    /** A host has no use for the answer: this is loadState for it. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Installs a saved state block. False, with nothing changed, when the block is not one
        this plug-in wrote (or it is damaged): for callers that must report it, such as the
        renderer, which would otherwise render with other settings than asked for, and the
        LV2 adapter, whose host is told whether a restore took. */
    bool loadState (const void* data, int sizeInBytes);

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    /** Records the editor's size (at least the minimum) and mirrors it into the state tree. */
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
    int editorWidth = ambrel::ui::panel::openingWidth;
    int editorHeight = ambrel::ui::panel::openingHeight;
    juce::CriticalSection editorSizeLock;

    static constexpr int minimumEditorWidth = ambrel::ui::panel::minimumWidth;
    static constexpr int minimumEditorHeight = ambrel::ui::panel::minimumHeight;
    static constexpr int maximumEditorWidth = ambrel::ui::panel::maximumWidth;
    static constexpr int maximumEditorHeight = ambrel::ui::panel::maximumHeight;

    /** The form of the leveling pass processBlock runs: the fast one, unless a test holds
        it to the reference. Call it before processing starts. */
    void setLevelingForm (dsp::Leveler::Form form) noexcept { leveler.setForm (form); }

private:
    //==============================================================================
    dsp::Leveler::Settings readLevelerSettings() const noexcept;
    void clearOutputsWithoutInput (juce::AudioBuffer<float>& buffer) const;

    // Touched by the audio thread and prepareToPlay only.
    float currentSampleRate = 44100.0f;
    dsp::Leveler leveler;
    dsp::BypassFade bypassFade;

    state::PluginState pluginState { parameters };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TallowAudioProcessor)
};
} // namespace ambrel
