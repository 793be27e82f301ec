// ValuePopup, the box under a knob that shows its parameter's value while the mouse is on the knob.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ambrel::ui
{
/** A translucent rounded box with the value in the parameter's own words, centred under
    its knob and kept inside the editor. */
struct ValuePopup
{
    /** Shown only while the mouse is over the slider itself or drags it, or a button is
        down on it: not for keyboard focus, nor for a child component. */
    static bool isShownFor (const juce::Slider&);

    /** The parameter's current value as text without its unit, or the slider's value with
        two decimals when there is no parameter or its text is empty. */
    static juce::String textFor (const juce::Slider&, const juce::RangedAudioParameter*);

    /** The box for a text of textWidth in a font of fontHeight, under a slider of the given
        bounds, pushed back inside an editor of the given size. A box wider than the editor
        ends at its right edge. */
    static juce::Rectangle<float> boxFor (juce::Rectangle<int> sliderBounds, float textWidth, float fontHeight, float scaleY, int editorWidth, int editorHeight);

    /** The font height of the pop-up's text at a vertical scale. */
    static float fontHeightFor (float scaleY);

    /** The band across the editor that holds the slider's box whatever its text: the box
        is always as high and at the same height, and only its width follows the text. */
    static juce::Rectangle<int> areaFor (juce::Rectangle<int> sliderBounds, float scaleY, juce::Rectangle<int> wholeEditor);

    /** Draws the slider's pop-up, if it is shown. */
    static void draw (juce::Graphics&, const juce::Slider&, const juce::RangedAudioParameter*, float scaleY, juce::Rectangle<int> wholeEditor);
};
} // namespace ambrel::ui
