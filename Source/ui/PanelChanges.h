// PanelChanges: what a paint of the panel reads, and which parts of the picture differ between two ticks.
#pragma once

#include "meter/FrameChange.h"

#include <array>

namespace ambrel::ui
{
/**
    Everything painting reads, reduced to what tells whether a part of the picture looks
    different: the editor's size, the fade, the flicker patch, the knobs' frames, the
    switches, the meter's frame (by set, the very image cached for it and how that image
    last changed in place) and whether each value pop-up is shown.
*/
struct PanelLook
{
    static constexpr int numKnobs = 3;

    juce::Rectangle<int> editorBounds;
    float dimLevel = 0.0f, dimTarget = 0.0f;
    float flickerAlpha = 0.0f;
    juce::Rectangle<int> flickerArea;
    std::array<int, numKnobs> knobFrames {};
    bool modeOn = false, linkOn = false;
    bool meterUnlit = false;
    const void* meterPixels = nullptr; // identity of the frame image, never read through
    FrameChange meterChange;           // its area in editor pixels
    std::array<bool, numKnobs> popupShown {};

    /** The flicker patch as painting draws it: only with an opacity and an area. */
    bool flickerVisible() const { return flickerAlpha > 0.0f && ! flickerArea.isEmpty(); }
};

/** Where each part is drawn at the editor's current size, in editor pixels. */
struct PanelAreas
{
    juce::Rectangle<int> lamp, meter, modeSwitch, linkSwitch;
    std::array<juce::Rectangle<int>, PanelLook::numKnobs> knobs, popups;
};

/**
    The areas of the picture to paint again, held without allocating: a tick that finds
    nothing changed leaves it empty, a change to the whole panel (a fade, a new size)
    leaves the whole editor alone in it.
*/
class ChangedAreas
{
public:
    void clear() noexcept { count = 0; }
    void add (juce::Rectangle<int> area) noexcept;

    const juce::Rectangle<int>* begin() const noexcept { return areas.data(); }
    const juce::Rectangle<int>* end() const noexcept { return areas.data() + count; }

    // A tick changes at most the whole panel or: two flicker patches, the meter, the
    // lamp, three knobs, three pop-ups and two switches.
    static constexpr int capacity = 16;

private:
    std::array<juce::Rectangle<int>, capacity> areas;
    int count = 0;
};

/** Adds to changed every area whose pixels can differ between a paint of before and a
    paint of now. A shown pop-up counts as changed at every tick: its text follows the
    parameter, which this look does not hold. */
void findChanges (const PanelLook& before, const PanelLook& now, const PanelAreas& areas, ChangedAreas& changed);
} // namespace ambrel::ui
