// EditorTestAccess: the editor's private timer and state, reached without the editor's header naming its tests.
#include "EditorTestAccess.h"

#include "PrivateMember.h"

namespace
{
using Editor = ambrel::TallowAudioProcessorEditor;

// clang-format off
struct Tick { friend auto pointerTo (Tick); };
struct Animation { friend auto pointerTo (Animation); };
struct MeterFrames { friend auto pointerTo (MeterFrames); };
struct ChangedAreas { friend auto pointerTo (ChangedAreas); };
// clang-format on

template struct PrivateMember<Tick, &Editor::timerCallback>;
template struct PrivateMember<Animation, &Editor::animation>;
template struct PrivateMember<MeterFrames, &Editor::meterFrames>;
template struct PrivateMember<ChangedAreas, &Editor::changedAreas>;
} // namespace

namespace ambrel::test
{
void EditorTestAccess::tick (Editor& e) { (e.*pointerTo (Tick {}))(); }
ambrel::ui::PanelAnimation& EditorTestAccess::animation (Editor& e) { return e.*pointerTo (Animation {}); }
ambrel::ui::MeterFrameSets& EditorTestAccess::meterFrames (Editor& e) { return e.*pointerTo (MeterFrames {}); }
const ambrel::ui::ChangedAreas& EditorTestAccess::changedAreas (Editor& e) { return e.*pointerTo (ChangedAreas {}); }
} // namespace ambrel::test
