#include "PluginEditor.h"

TallowAudioProcessorEditor::TallowAudioProcessorEditor (TallowAudioProcessor& p)
    : AudioProcessorEditor (&p)
    , audioProcessor (p)
{
    int width = 0, height = 0;
    {
        const juce::ScopedLock sizeLock (p.editorSizeLock);
        width = p.editorWidth;
        height = p.editorHeight;
    }

    setSize (width > 0 ? width : 628, height > 0 ? height : 632);
}

TallowAudioProcessorEditor::~TallowAudioProcessorEditor()
{
    audioProcessor.setEditorSize (getWidth(), getHeight());
}

void TallowAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void TallowAudioProcessorEditor::resized()
{
    audioProcessor.setEditorSize (getWidth(), getHeight());
}
