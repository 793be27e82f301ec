// ValuePopup: when to show the box, its text, its place and its drawing.
#include "ValuePopup.h"

namespace ambrel::ui
{
namespace
{
    // Decides whether a slider's value box is up, words it, places it and paints it. The functions
    // keep no state: draw asks isShownFor first, then takes the text from textFor and the place
    // from boxFor. areaFor runs the same boxFor without a text, so the band it returns matches
    // what draw paints only while both get the same scale and editor.
    const juce::Colour boxColour (0xa6000000);
    const juce::Colour textColour (0xfffaebd7);
    constexpr float designFontHeight = 20.0f;
} // namespace

bool ValuePopup::isShownFor (const juce::Slider& slider)
{
    return slider.isMouseOverOrDragging() || slider.isMouseButtonDown();
}

juce::String ValuePopup::textFor (const juce::Slider& slider, const juce::RangedAudioParameter* parameter)
{
    juce::String text;

    if (parameter != nullptr)
        text = parameter->getCurrentValueAsText();

    if (text.isEmpty())
        text = juce::String (slider.getValue(), 2);

    return text;
}

juce::Rectangle<float> ValuePopup::boxFor (juce::Rectangle<int> sliderBounds, float textWidth, float fontHeight, float scaleY, int editorWidth, int editorHeight)
{
    const auto pad = juce::jmax (0.25f * fontHeight, 4.0f * scaleY);
    // At scale 1 the font is 20 high and pad is 5, so a 40-wide text asks for 50 and gets the
    // minimum of 70; the maximum is 280.
    const auto boxWidth = juce::jlimit (3.5f * fontHeight, 14.0f * fontHeight, textWidth + 2.0f * pad);
    const auto boxHeight = fontHeight + 2.0f * pad;

    auto x = (float) sliderBounds.getX() + (float) sliderBounds.getWidth() * 0.5f - 0.5f * boxWidth;
    auto y = (float) sliderBounds.getY() + (float) sliderBounds.getHeight() + 2.0f * scaleY;

    if (x < 0.0f)
        x = 0.0f;

    // Tested after the left edge, so this one wins: a 70-wide box in a 60-wide editor gets x =
    // -10.
    if (x + boxWidth > (float) editorWidth)
        x = (float) editorWidth - boxWidth;

    if (y < 0.0f)
        y = 0.0f;

    if (y + boxHeight > (float) editorHeight)
        y = (float) editorHeight - boxHeight;

    return { x, y, boxWidth, boxHeight };
}

float ValuePopup::fontHeightFor (float scaleY)
{
    // What juce::Font::withHeight makes of it, without building a font (which allocates)
    // at every tick.
    return juce::jlimit (0.1f, 10000.0f, designFontHeight * scaleY);
}

juce::Rectangle<int> ValuePopup::areaFor (juce::Rectangle<int> sliderBounds, float scaleY, juce::Rectangle<int> wholeEditor)
{
    // A text width of 0 will do, because x and width are replaced below. The font height must be
    // the one draw sets, or the band would miss the box.
    const auto box = boxFor (sliderBounds, 0.0f, fontHeightFor (scaleY), scaleY, wholeEditor.getWidth(), wholeEditor.getHeight());

    // A pixel more above and below for the antialiased edge of the rounded box.
    return box.withX ((float) wholeEditor.getX()).withWidth ((float) wholeEditor.getWidth()).getSmallestIntegerContainer().expanded (0, 1).getIntersection (wholeEditor);
}

void ValuePopup::draw (juce::Graphics& g, const juce::Slider& slider, const juce::RangedAudioParameter* parameter, float scaleY, juce::Rectangle<int> wholeEditor)
{
    if (! isShownFor (slider))
        return;

    const auto text = textFor (slider, parameter);

    // Only the height changes, so the typeface is whatever the caller left in g. The text is
    // measured in the font that draws it.
    g.setFont (g.getCurrentFont().withHeight (fontHeightFor (scaleY)));
    const auto font = g.getCurrentFont();
    const auto box = boxFor (slider.getBounds(), font.getStringWidthFloat (text), font.getHeight(), scaleY, wholeEditor.getWidth(), wholeEditor.getHeight());

    g.setColour (boxColour);
    g.fillRoundedRectangle (box, 0.25f * box.getHeight());

    g.setColour (textColour);
    // One line at most: a text too long for the capped box is squeezed or shortened, not wrapped.
    g.drawFittedText (text,
                      juce::roundToInt (box.getX()),
                      juce::roundToInt (box.getY()),
                      juce::roundToInt (box.getWidth()),
                      juce::roundToInt (box.getHeight()),
                      juce::Justification::centred,
                      1,
                      0.0f);
}
} // namespace ambrel::ui
