// EditorTestAccess: the few ways into a running editor that only its own timer has, for the editor's tests and benchmarks.
#pragma once

#include "PluginEditor.h"

namespace ambrel::test
{
/** What only the editor's own timer does: ticking, and the animation and meter state it
    advances, which the whole-editor tests set to show a particular moment. */
struct EditorTestAccess
{
    using Editor = TallowAudioProcessorEditor;

    static void tick (Editor&);
    static ambrel::ui::PanelAnimation& animation (Editor&);
    static ambrel::ui::MeterFrameSets& meterFrames (Editor&);

    /** The areas the last tick asked the window to repaint. */
    static const ambrel::ui::ChangedAreas& changedAreas (Editor&);
};

/** What a test asks of the areas a tick named, through their public iteration. */
inline bool isEmpty (const ambrel::ui::ChangedAreas& areas) { return areas.begin() == areas.end(); }
inline int count (const ambrel::ui::ChangedAreas& areas) { return (int) (areas.end() - areas.begin()); }

inline juce::RectangleList<int> toRectangleList (const ambrel::ui::ChangedAreas& areas)
{
    juce::RectangleList<int> list;

    for (const auto& area : areas)
        list.add (area);

    return list;
}
} // namespace ambrel::test
