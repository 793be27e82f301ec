// TallowAudioProcessorEditor: building the controls and bindings, the layout from the panel table, the timer tick and the paint order.
#include "PluginEditor.h"

#include "Parameters.h"
#include "ui/ValuePopup.h"
#include "ui/WindowManagerAtoms.h"

namespace ambrel
{
namespace panel = ambrel::ui::panel;
using ambrel::ui::PanelScale;

namespace
{
    /** The stored size, capped at the maximum so that a hostile project cannot make the
        editor allocate giant images; 0 or less falls back to a default. */
    juce::Point<int> openingSize (int storedWidth, int storedHeight)
    {
        // One bad side discards both: a stored 800 x 0 opens at the fallback size, not at 800
        // wide.
        if (storedWidth <= 0 || storedHeight <= 0)
            return { panel::fallbackWidth, panel::fallbackHeight };

        // Each side is capped on its own, and only from above; small positive sizes pass through
        // as they are.
        return { juce::jmin (storedWidth, panel::maximumWidth), juce::jmin (storedHeight, panel::maximumHeight) };
    }
} // namespace

//==============================================================================
TallowAudioProcessorEditor::TallowAudioProcessorEditor (TallowAudioProcessor& p)
    : AudioProcessorEditor (&p)
    , audioProcessor (p)
{
    ambrel::ui::makeWindowManagerAtomsExist();

    namespace IDs = Parameters::IDs;
    // The attachments below give each slider its range and current value from the parameter. Knob
    // drawing and the frame indices read the slider's minimum and maximum, so they depend on those
    // attachments having been made.
    setUpSlider (peakReductionSlider, IDs::peakReduction);
    setUpSlider (gainSlider, IDs::gain);
    setUpSlider (hfEmphasisSlider, IDs::hfEmphasis);

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    peakReductionAttachment = std::make_unique<SliderAttachment> (p.parameters, IDs::peakReduction, peakReductionSlider);
    gainAttachment = std::make_unique<SliderAttachment> (p.parameters, IDs::gain, gainSlider);
    hfEmphasisAttachment = std::make_unique<SliderAttachment> (p.parameters, IDs::hfEmphasis, hfEmphasisSlider);

    // A ButtonAttachment sets the toggle from the parameter as it is built. The bypass one must
    // therefore exist before startFrom reads the toggle state, or a bypassed instance would open
    // lit and then fade.
    setUpButton (bypassButton, IDs::bypass);
    bypassAttachment = std::make_unique<ButtonAttachment> (p.parameters, IDs::bypass, bypassButton);
    setUpButton (modeButton, IDs::mode);
    modeAttachment = std::make_unique<ButtonAttachment> (p.parameters, IDs::mode, modeButton);
    setUpButton (stereoLinkButton, IDs::stereoLink);
    stereoLinkAttachment = std::make_unique<ButtonAttachment> (p.parameters, IDs::stereoLink, stereoLinkButton);

    // A bypassed instance opens dark, without a fade.
    animation.startFrom (bypassButton.getToggleState());

    // Read before the limits are set: that resizes to the minimum, and every resize
    // overwrites the stored size.
    int storedWidth = 0, storedHeight = 0;
    {
        // The lock makes width and height one consistent pair. Its scope ends before the resizing
        // calls below, because those run resized(), which calls back into the processor through
        // setEditorSize.
        const juce::ScopedLock sizeLock (p.editorSizeLock);
        storedWidth = p.editorWidth;
        storedHeight = p.editorHeight;
    }

    setResizeLimits (TallowAudioProcessor::minimumEditorWidth, TallowAudioProcessor::minimumEditorHeight, panel::maximumWidth, panel::maximumHeight);
    setResizable (true, true);
    getConstrainer()->setFixedAspectRatio (panel::aspectRatio);

    const auto size = openingSize (storedWidth, storedHeight);
    // A change of size runs resized() at once, so the controls are in place and the size is stored
    // before the first tick.
    setSize (size.x, size.y);

    startTimer (ambrel::ui::PanelAnimation::tickIntervalMs);

    // Some hosts resize the window once it is shown; lay out again at whatever size it then has.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<TallowAudioProcessorEditor> (this)]
                                     {
        // The message may arrive after the editor has been closed; the safe pointer is null by
        // then. Calling resized() directly lays the controls out even when the size has not
        // changed.
        if (safeThis != nullptr)
            safeThis->resized(); });
}

TallowAudioProcessorEditor::~TallowAudioProcessorEditor()
{
    // Hands over the last size while the component is still whole, so that the next editor can
    // open with it.
    audioProcessor.setEditorSize (getWidth(), getHeight());

    // Each attachment detaches from its control, so it must go before the controls do.
    bypassAttachment.reset();
    // The buttons are declared after the attachments, and members are destroyed in reverse order.
    // Without these resets the buttons would be gone while their attachments still had to detach
    // from them.
    stereoLinkAttachment.reset();
    modeAttachment.reset();
    hfEmphasisAttachment.reset();
    gainAttachment.reset();
    peakReductionAttachment.reset();
}

// Prepares a slider as an invisible mouse target. It sets neither range nor value: the attachment
// made afterwards brings both.
void TallowAudioProcessorEditor::setUpSlider (juce::Slider& slider, const juce::String& parameterId)
{
    slider.setComponentID (parameterId);
    // Keyed by the slider's address, so that drawValuePopup can get from a slider back to its
    // parameter.
    sliderParamIds.set (&slider, parameterId);
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setAlpha (0.0f); // invisible, but still takes the mouse
    slider.setWantsKeyboardFocus (false);
    // Hovering changes nothing in the slider's own picture; what the panel shows is repainted from
    // the timer tick.
    slider.setRepaintsOnMouseActivity (false);
    addAndMakeVisible (slider);
}

void TallowAudioProcessorEditor::setUpButton (juce::Button& button, const juce::String& parameterId)
{
    button.setComponentID (parameterId);
    addAndMakeVisible (button);
    // The parameter is dereferenced unchecked, so the ID must be one that createLayout adds. The
    // 64 is the longest name asked for, well above the names in the layout.
    button.setButtonText (audioProcessor.parameters.getParameter (parameterId)->getName (64));
    button.setAlpha (0.0f);
    // A click flips the button's own toggle state. The attachment passes that to the parameter,
    // and painting reads the same state back.
    button.setClickingTogglesState (true);
}

//==============================================================================
void TallowAudioProcessorEditor::paint (juce::Graphics&)
{
    // Everything is drawn over the controls, in paintOverChildren.
}

void TallowAudioProcessorEditor::buttonClicked (juce::Button*)
{
}

// Places the controls from the panel table's hit areas for the current size. The popup areas are
// computed from the sliders' bounds, so they are right only after this has run.
void TallowAudioProcessorEditor::resized()
{
    const PanelScale scale (getWidth(), getHeight());

    peakReductionSlider.setBounds (scale.truncated (panel::peakReductionKnob.hitArea));
    hfEmphasisSlider.setBounds (scale.truncated (panel::hfEmphasisKnob.hitArea));
    gainSlider.setBounds (scale.truncated (panel::gainKnob.hitArea));
    modeButton.setBounds (scale.truncated (panel::modeSwitch.hitArea));
    bypassButton.setBounds (scale.truncated (panel::powerLamp.hitArea));
    stereoLinkButton.setBounds (scale.truncated (panel::linkSwitch.hitArea));

    audioProcessor.setEditorSize (getWidth(), getHeight());
}

//==============================================================================
void TallowAudioProcessorEditor::timerCallback()
{
    const auto* bypass = audioProcessor.bypassParam;

    ambrel::ui::PanelAnimation::Inputs inputs;
    // A missing parameter counts as not bypassed. Otherwise the raw value is split at one half:
    // 0.5 is on, 0.49 is off.
    inputs.bypassParameterOn = bypass != nullptr && Parameters::isOn (bypass->load());
    // Read separately from the parameter: when the host changes bypass on another thread, the
    // attachment updates the button later on the message thread, so the two can differ for a
    // moment.
    inputs.bypassButtonOn = bypassButton.getToggleState();
    // Relaxed order is enough, since this is a single number and no other data is read on the
    // strength of it.
    inputs.publishedReductionDb = audioProcessor.meterReductionDb.load (std::memory_order_relaxed);
    inputs.width = getWidth();
    inputs.height = getHeight();

    // The order matters: tick moves the animation on, update prepares the meter for the resulting
    // frame, and repaintChanges then compares what both have produced.
    animation.tick (inputs);
    meterFrames.update (inputs.bypassButtonOn, animation.meterFrame(), PanelScale (inputs.width, inputs.height));

    repaintChanges();
}

void TallowAudioProcessorEditor::repaintChanges()
{
    // The look is taken once and used both for the comparison and as the next tick's reference, so
    // no change can slip in between the two.
    const auto look = currentLook();
    changedAreas.clear();

    // Before the first tick there is nothing to compare with, so the whole editor is repainted.
    if (previousLookKnown)
        ambrel::ui::findChanges (previousLook, look, currentAreas (PanelScale (getWidth(), getHeight())), changedAreas);
    else
        changedAreas.add (getLocalBounds());

    previousLook = look;
    previousLookKnown = true;

    // repaint only marks an area as dirty. JUCE paints it later, and paintOverChildren then reads
    // the live state rather than this look.
    for (const auto& area : changedAreas)
        repaint (area);
}

// Whatever paintOverChildren draws from must be represented here. A state that is painted but left
// out would change without causing a repaint, and the old pixels would stay.
ambrel::ui::PanelLook TallowAudioProcessorEditor::currentLook() const
{
    using ambrel::ui::KnobStrip;

    // Knobs are compared by strip frame instead of by value, so a movement that stays within one
    // frame is no change of picture.
    const auto knobFrame = [] (const juce::Slider& slider)
    { return KnobStrip::frameIndex ((float) slider.getValue(), (float) slider.getMinimum(), (float) slider.getMaximum()); };

    ambrel::ui::PanelLook look;
    look.editorBounds = getLocalBounds();
    look.dimLevel = animation.dimLevel;
    look.dimTarget = animation.dimTarget;
    look.flickerAlpha = animation.flickerAlpha;
    look.flickerArea = animation.flickerArea;
    // The order is peak reduction, HF emphasis, gain, here as in popupShown and in the knobs and
    // popups of currentAreas. Keep all four alike.
    look.knobFrames = { knobFrame (peakReductionSlider), knobFrame (hfEmphasisSlider), knobFrame (gainSlider) };
    look.modeOn = modeButton.getToggleState();
    look.linkOn = stereoLinkButton.getToggleState();
    // The same toggle state that timerCallback gives to meterFrames.update and that painting gives
    // to its draw, so all three speak of the same meter set.
    look.meterUnlit = bypassButton.getToggleState();
    look.meterPixels = meterFrames.cachedPixels (look.meterUnlit, animation.meterFrame());
    look.meterChange = meterFrames.lastChange (look.meterUnlit, PanelScale (getWidth(), getHeight()));

    using ambrel::ui::ValuePopup;
    look.popupShown = { ValuePopup::isShownFor (peakReductionSlider), ValuePopup::isShownFor (hfEmphasisSlider), ValuePopup::isShownFor (gainSlider) };
    return look;
}

ambrel::ui::PanelAreas TallowAudioProcessorEditor::currentAreas (PanelScale scale) const
{
    using ambrel::ui::PowerLamp;
    using ambrel::ui::ValuePopup;

    const auto wholeEditor = getLocalBounds();
    // A switch's two images may land on different rectangles. The union covers both the picture
    // that goes and the one that comes, so no edge of the old one remains.
    const auto bothLooks = [&] (const ambrel::ui::ToggleSwitchPicture& picture, const juce::Image& offLook, const juce::Image& onLook)
    { return picture.destination (offLook, wholeEditor, scale).getUnion (picture.destination (onLook, wholeEditor, scale)); };

    ambrel::ui::PanelAreas areas;
    // The lamp's area joins its three images for the same reason.
    areas.lamp = PowerLamp::destination (images.powerOnImage, scale)
                     .getUnion (PowerLamp::destination (images.powerDimImage, scale))
                     .getUnion (PowerLamp::destination (images.powerOffImage, scale));
    areas.meter = ambrel::ui::MeterFrameSets::meterArea (scale);
    areas.modeSwitch = bothLooks (modeSwitch, images.modeSwitchComp, images.modeSwitchLimit);
    areas.linkSwitch = bothLooks (linkSwitch, images.linkSwitchOff, images.linkSwitchOn);
    areas.knobs = { peakReductionKnob.destination (images.peakReductionKnobStrip, scale),
                    hfEmphasisKnob.destination (images.hfEmphasisKnobStrip, scale),
                    gainKnob.destination (images.gainKnobStrip, scale) };
    areas.popups = { ValuePopup::areaFor (peakReductionSlider.getBounds(), scale.y, wholeEditor),
                     ValuePopup::areaFor (hfEmphasisSlider.getBounds(), scale.y, wholeEditor),
                     ValuePopup::areaFor (gainSlider.getBounds(), scale.y, wholeEditor) };
    return areas;
}

//==============================================================================
void TallowAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    const auto wholeEditor = getLocalBounds();
    const PanelScale scale (getWidth(), getHeight());

    // JUCE calls this after the child components have painted. Later drawing lies on top, so the
    // faceplate and its flicker must come first.
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    faceplates.draw (g, images.faceplateLit, images.faceplateUnlit, animation.dimLevel, wholeEditor);
    faceplates.drawFlicker (g, images.faceplateUnlit, animation.flickerAlpha, animation.flickerArea, wholeEditor);

    // Restores full opacity, so that no fade set while drawing the faceplate carries over to the
    // pictures that follow.
    g.setOpacity (1.0f);

    const auto drawKnob = [&] (ambrel::ui::KnobStrip& knob, const juce::Image& strip, const juce::Slider& slider)
    { knob.draw (g, strip, (float) slider.getValue(), (float) slider.getMinimum(), (float) slider.getMaximum(), scale); };

    drawKnob (peakReductionKnob, images.peakReductionKnobStrip, peakReductionSlider);
    drawKnob (hfEmphasisKnob, images.hfEmphasisKnobStrip, hfEmphasisSlider);
    drawKnob (gainKnob, images.gainKnobStrip, gainSlider);

    // The popups wait until all three knobs are drawn, so that a neighbouring knob cannot cover
    // one. The lamp, meter and switches still come after them.
    drawValuePopup (g, peakReductionSlider, scale.y);
    drawValuePopup (g, hfEmphasisSlider, scale.y);
    drawValuePopup (g, gainSlider, scale.y);

    lamp.draw (g, images.powerOnImage, images.powerDimImage, images.powerOffImage, animation.dimLevel, animation.dimTarget, scale);
    meterFrames.draw (g, bypassButton.getToggleState(), animation.meterFrame(), scale);
    modeSwitch.draw (g, images.modeSwitchComp, images.modeSwitchLimit, modeButton.getToggleState(), wholeEditor, scale);
    linkSwitch.draw (g, images.linkSwitchOff, images.linkSwitchOn, stereoLinkButton.getToggleState(), wholeEditor, scale);
}

void TallowAudioProcessorEditor::drawValuePopup (juce::Graphics& g, juce::Slider& slider, float scaleY)
{
    const juce::RangedAudioParameter* parameter = nullptr;

    // Looking up an absent key in a HashMap yields an empty string, not an error, hence the check
    // first. A slider that was never registered leaves the parameter null, and that null is passed
    // on to the popup.
    if (sliderParamIds.contains (&slider))
        parameter = audioProcessor.parameters.getParameter (sliderParamIds[&slider]);

    ambrel::ui::ValuePopup::draw (g, slider, parameter, scaleY, getLocalBounds());
}
} // namespace ambrel
