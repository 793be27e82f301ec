#pragma once

#include "PluginProcessor.h"

/** The plug-in's window: for now a plain panel at the size the processor remembers. */
class TallowAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit TallowAudioProcessorEditor (TallowAudioProcessor&);
    ~TallowAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    TallowAudioProcessor& audioProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TallowAudioProcessorEditor)
};
