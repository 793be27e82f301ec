#pragma once

#include "PluginProcessor.h"

struct EditorTestAccess;

//==============================================================================
/**
    The plug-in's window: a resizable panel drawn entirely from images on a 942 x 948
    design canvas, over six invisible controls that take the mouse and are bound to the
    parameters. A 33 ms timer fades the faceplate with bypass, drifts a faint flicker
    over the lit panel, and moves the meter needle.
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
    /**
        Meter frames read from numbered image files ("0001.png" for frame 0) in one
        folder, each scaled once to the size the meter is drawn at, and kept only for
        a window of frames around the one shown.
    */
    class DiskFrameWindow
    {
    public:
        DiskFrameWindow() = default;
        ~DiskFrameWindow();

        /** Points the window at a folder of numberOfFrames frames and forgets what it held. */
        void setFolder (const juce::File& newFolder, int numberOfFrames);

        /** Reads one frame file and returns it filling width x height (centred, cropped
            on the longer side), or a null image if the file is missing or unreadable. */
        juce::Image loadScaled (int frameIndex, int width, int height) const;

        /** Loads the frames around centreFrame at the given size and evicts all others. */
        void updateWindow (int centreFrame, int width, int height);

        /** The cached frame, or a newly loaded one (kept when valid). */
        juce::Image getFrame (int frameIndex, int width, int height);

    private:
        juce::File folder;
        int numFrames = 0;
        int radius = 0;
        int cachedWidth = -1;
        int cachedHeight = -1;
        juce::HashMap<int, juce::Image> cache;

        friend struct ::EditorTestAccess;
        JUCE_DECLARE_NON_COPYABLE (DiskFrameWindow)
    };

private:
    //==============================================================================
    /** One image kept scaled to the rectangle it is drawn into, so that a paint at an
        unchanged size only copies pixels instead of resampling the source again. */
    struct ScaledPicture
    {
        juce::Image source;
        juce::Rectangle<int> sourceArea;
        juce::Image scaled;
    };

    void timerCallback() override;

    void decodeEmbeddedImages();
    void setUpSlider (juce::Slider&);
    void setUpButton (juce::Button&, const juce::String& text);

    void advanceFade();
    void advanceFlicker (int width, int height, float scaleX, float scaleY);
    void startFlickerPatch (int width, int height, float scaleX, float scaleY);
    void moveFlickerPatch (int width, int height);
    void advanceMeter();
    DiskFrameWindow& activeMeterFrames();

    void drawFaceplates (juce::Graphics&, juce::Rectangle<int> wholeEditor);
    void drawFaceplateLayers (juce::Graphics&, float unlitOpacity, juce::Rectangle<int> wholeEditor);
    void drawKnob (juce::Graphics&, ScaledPicture&, const juce::Image& strip, const juce::Slider&, float designX, float scaleX, float scaleY);
    void drawValuePopup (juce::Graphics&, juce::Slider&, float scaleY);
    void drawLamp (juce::Graphics&, float scaleX, float scaleY);
    void drawMeter (juce::Graphics&, float scaleX, float scaleY);
    void drawSwitches (juce::Graphics&, float scaleX, float scaleY);

    /** Draws sourceArea of image scaled into destination with high-quality resampling,
        through a copy kept at the destination's size where the context allows it. */
    void drawScaled (juce::Graphics&, ScaledPicture&, const juce::Image& image, juce::Rectangle<int> sourceArea, juce::Rectangle<int> destination);

    static bool canKeepScaledCopies (juce::Graphics&);
    static int knobFrameIndex (const juce::Slider&);
    static int meterFrameIndex (float meterDb);
    static juce::Rectangle<float> valuePopupBox (juce::Rectangle<int> sliderBounds, float textWidth, float fontHeight, float scaleY, int editorWidth, int editorHeight);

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

    juce::Image peakReductionKnobStrip;
    juce::Image hfEmphasisKnobStrip;
    juce::Image gainKnobStrip;
    juce::Image faceplateLit;
    juce::Image faceplateUnlit;
    juce::Image powerDimImage;
    juce::Image powerOnImage;
    juce::Image powerOffImage;
    juce::Image modeSwitchComp;
    juce::Image modeSwitchLimit;
    juce::Image linkSwitchOff;
    juce::Image linkSwitchOn;

    juce::ToggleButton bypassButton;
    juce::ToggleButton stereoLinkButton;
    juce::ToggleButton modeButton;

    float dimLevel = 0.0f;
    float dimTarget = 0.0f;

    juce::HashMap<const juce::Slider*, juce::String> sliderParamIds;

    juce::Random random;
    float flickerAlpha = 0.0f;
    juce::Rectangle<int> flickerArea;
    juce::Point<float> flickerVelocity;

    float meterDb = 0.0f;

    DiskFrameWindow vuOnFrames;
    DiskFrameWindow vuOffFrames;

    // Scaled copies of the embedded images at the current editor size, and the black
    // background with the faceplates over it, composed once for each resting look.
    ScaledPicture litPicture, unlitPicture;
    juce::Image litPanel, darkPanel;
    ScaledPicture peakReductionKnobPicture, hfEmphasisKnobPicture, gainKnobPicture;
    ScaledPicture powerOnPicture, powerDimPicture, powerOffPicture;
    ScaledPicture modeSwitchPicture, linkSwitchPicture;

    friend struct ::EditorTestAccess;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TallowAudioProcessorEditor)
};
