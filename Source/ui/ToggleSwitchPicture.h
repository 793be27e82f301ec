// ToggleSwitchPicture, a toggle switch drawn into its bottom corner of the editor in its on or off position.
#pragma once

#include "PanelScale.h"
#include "ScaledPicture.h"

namespace ambrel::ui
{
/** A switch's picture, anchored to the corner the table gives it and scaled with the editor. */
class ToggleSwitchPicture
{
public:
    explicit ToggleSwitchPicture (const panel::Switch& switchInTable)
        : toggle (switchInTable)
    {
    }

    /** Where a picture of the given pixel size is drawn in an editor of the given size. */
    juce::Rectangle<int> destination (const juce::Image& picture, juce::Rectangle<int> wholeEditor, PanelScale) const;

    void draw (juce::Graphics&, const juce::Image& offLook, const juce::Image& onLook, bool on, juce::Rectangle<int> wholeEditor, PanelScale);

private:
    const panel::Switch& toggle;
    ScaledPicture picture;
};
} // namespace ambrel::ui
