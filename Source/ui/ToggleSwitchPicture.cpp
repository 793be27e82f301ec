// ToggleSwitchPicture: the corner anchoring of a switch picture.
#include "ToggleSwitchPicture.h"

namespace ambrel::ui
{
// Sizes a switch's picture by the panel scale, sets it flush with the editor's bottom edge, at the
// left or the right, and draws the look that matches the switch's state.
juce::Rectangle<int> ToggleSwitchPicture::destination (const juce::Image& image, juce::Rectangle<int> wholeEditor, PanelScale scale) const
{
    const auto width = (int) ((float) image.getWidth() * scale.x);
    const auto height = (int) ((float) image.getHeight() * scale.y);
    // The width was already truncated to whole pixels: a 101-pixel picture at scale 0.5 is 50 wide
    // and starts at 750 in an 800-wide editor.
    const auto x = toggle.corner == panel::Switch::Corner::bottomLeft ? 0 : wholeEditor.getWidth() - width;
    return { x, wholeEditor.getHeight() - height, width, height };
}

void ToggleSwitchPicture::draw (juce::Graphics& g, const juce::Image& offLook, const juce::Image& onLook, bool on, juce::Rectangle<int> wholeEditor, PanelScale scale)
{
    const auto& image = on ? onLook : offLook;
    picture.draw (g, image, image.getBounds(), destination (image, wholeEditor, scale));
}
} // namespace ambrel::ui
