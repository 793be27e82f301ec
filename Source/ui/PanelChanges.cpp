// PanelChanges: the comparison of two looks, part by part.
#include "PanelChanges.h"

namespace ambrel::ui
{
void ChangedAreas::add (juce::Rectangle<int> area) noexcept
{
    if (area.isEmpty())
        return;

    for (int i = 0; i < count; ++i)
    {
        if (areas[(size_t) i].contains (area))
            return;

        if (area.contains (areas[(size_t) i]))
        {
            areas[(size_t) i] = areas[(size_t) --count];
            --i;
        }
    }

    if (count < capacity)
    {
        areas[(size_t) count++] = area;
        return;
    }

    // Never reached with the panel's parts; growing the last area keeps the picture right.
    areas[(size_t) (capacity - 1)] = areas[(size_t) (capacity - 1)].getUnion (area);
}

void findChanges (const PanelLook& before, const PanelLook& now, const PanelAreas& areas, ChangedAreas& changed)
{
    // The faceplate's fade covers the whole panel; so does a new size.
    if (before.editorBounds != now.editorBounds || before.dimLevel != now.dimLevel)
    {
        changed.add (now.editorBounds);
        return;
    }

    // The lamp's weights depend on the way the fade is heading too.
    if (before.dimTarget != now.dimTarget)
        changed.add (areas.lamp);

    if (before.flickerVisible() != now.flickerVisible()
        || (now.flickerVisible() && (before.flickerAlpha != now.flickerAlpha || before.flickerArea != now.flickerArea)))
    {
        if (before.flickerVisible())
            changed.add (before.flickerArea);

        if (now.flickerVisible())
            changed.add (now.flickerArea);
    }

    // The same image changed in place by exactly one step names its own area; anything
    // else (another set, another image, changes missed between two looks) the whole meter.
    if (before.meterUnlit != now.meterUnlit || before.meterPixels != now.meterPixels)
        changed.add (areas.meter);
    else if (now.meterChange.revision == before.meterChange.revision + 1)
        changed.add (now.meterChange.area);
    else if (now.meterChange.revision != before.meterChange.revision)
        changed.add (areas.meter);

    for (size_t i = 0; i < (size_t) PanelLook::numKnobs; ++i)
    {
        if (before.knobFrames[i] != now.knobFrames[i])
            changed.add (areas.knobs[i]);

        if (before.popupShown[i] || now.popupShown[i])
            changed.add (areas.popups[i]);
    }

    if (before.modeOn != now.modeOn)
        changed.add (areas.modeSwitch);

    if (before.linkOn != now.linkOn)
        changed.add (areas.linkSwitch);
}
} // namespace ambrel::ui
