// EditorTestAccess: the few ways into a running editor that only its own timer has, for the editor's tests and benchmarks.
#pragma once

#include "PluginEditor.h"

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
