// TallowAudioProcessorEditor, the plug-in's window: it composes the panel's controls, pictures and animation, lays them out and paints them in order.
#pragma once

#include "PluginProcessor.h"
#include "ui/FaceplateLayers.h"
#include "ui/KnobStrip.h"
#include "ui/PanelAnimation.h"
#include "ui/PanelChanges.h"
#include "ui/PanelImages.h"
#include "ui/PowerLamp.h"
#include "ui/ToggleSwitchPicture.h"
#include "ui/meter/MeterFrameSets.h"

namespace ambrel
{
//==============================================================================
/**
    The plug-in's window: a resizable panel drawn entirely from images on a 942 x 948
    design canvas, over six invisible controls that take the mouse and are bound to the
    parameters. A 33 ms timer fades the faceplate with bypass, drifts a faint flicker
    over the lit panel, and moves the meter needle.

    Each control carries the ID of the parameter it is bound to as its component ID.
*/
class TallowAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   public juce::Button::Listener,
                                   public juce::TextEditor::Listener,
                                   private juce::Timer
{
public:
    explicit TallowAudioProcessorEditor (TallowAudioProcessor&);
    ~TallowAudioProcessorEditor() override;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    //==============================================================================
    /** The meter's frame cache (in Source/ui/meter/DiskFrameWindow.h). */
    using DiskFrameWindow = ambrel::ui::DiskFrameWindow;

private:
    //==============================================================================
    void timerCallback() override;

    /** What a paint would read now, and where each part of the panel is drawn. */
    ambrel::ui::PanelLook currentLook() const;
    ambrel::ui::PanelAreas currentAreas (ambrel::ui::PanelScale) const;

    /** Asks for a repaint of what differs from the look of the previous tick. */
    void repaintChanges();

    void setUpSlider (juce::Slider&, const juce::String& parameterId);
    /** The button takes the parameter's name as its text. */
    void setUpButton (juce::Button&, const juce::String& parameterId);
    void drawValuePopup (juce::Graphics&, juce::Slider&, float scaleY);

    //==============================================================================
    TallowAudioProcessor& audioProcessor;

    juce::Slider peakReductionSlider;
    juce::Slider gainSlider;
    juce::Slider hfEmphasisSlider;

    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> peakReductionAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> gainAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> hfEmphasisAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> modeAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> stereoLinkAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;

    ambrel::ui::PanelImages images;

    juce::ToggleButton bypassButton;
    juce::ToggleButton stereoLinkButton;
    juce::ToggleButton modeButton;

    juce::HashMap<const juce::Slider*, juce::String> sliderParamIds;

    ambrel::ui::PanelAnimation animation;
    ambrel::ui::MeterFrameSets meterFrames;

    // The pictures, each keeping its images scaled to the current editor size.
    ambrel::ui::FaceplateLayers faceplates;
    ambrel::ui::KnobStrip peakReductionKnob { ambrel::ui::panel::peakReductionKnob };
    ambrel::ui::KnobStrip hfEmphasisKnob { ambrel::ui::panel::hfEmphasisKnob };
    ambrel::ui::KnobStrip gainKnob { ambrel::ui::panel::gainKnob };
    ambrel::ui::PowerLamp lamp;
    ambrel::ui::ToggleSwitchPicture modeSwitch { ambrel::ui::panel::modeSwitch };
    ambrel::ui::ToggleSwitchPicture linkSwitch { ambrel::ui::panel::linkSwitch };

    // The look at the previous tick, and the areas the last tick asked to repaint: only
    // they are painted again, the rest of the window already shows the same pixels.
    ambrel::ui::PanelLook previousLook;
    bool previousLookKnown = false;
    ambrel::ui::ChangedAreas changedAreas;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TallowAudioProcessorEditor)
};
} // namespace ambrel
