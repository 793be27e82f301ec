// EditorTestAccess: the editor's private timer and state, reached without the editor's header naming its tests.
#include "EditorTestAccess.h"

namespace
{
using Editor = TallowAudioProcessorEditor;

/** C++ checks no access in the arguments of an explicit instantiation, so instantiating this
    with a pointer to a private member hands that pointer to the tag's friend function. The
    instantiations stand here, once in the program, as the language asks. */
template <typename Tag, typename Tag::Pointer member>
struct PrivateMember
{
    friend typename Tag::Pointer pointerTo (Tag) { return member; }
};

struct Tick
{
    using Pointer = void (Editor::*)();
    friend Pointer pointerTo (Tick);
};

struct Animation
{
    using Pointer = ambrel::ui::PanelAnimation Editor::*;
    friend Pointer pointerTo (Animation);
};

struct MeterFrames
{
    using Pointer = ambrel::ui::MeterFrameSets Editor::*;
    friend Pointer pointerTo (MeterFrames);
};

struct ChangedAreas
{
    using Pointer = ambrel::ui::ChangedAreas Editor::*;
    friend Pointer pointerTo (ChangedAreas);
};

template struct PrivateMember<Tick, &Editor::timerCallback>;
template struct PrivateMember<Animation, &Editor::animation>;
template struct PrivateMember<MeterFrames, &Editor::meterFrames>;
template struct PrivateMember<ChangedAreas, &Editor::changedAreas>;
} // namespace

void EditorTestAccess::tick (Editor& e) { (e.*pointerTo (Tick {}))(); }
ambrel::ui::PanelAnimation& EditorTestAccess::animation (Editor& e) { return e.*pointerTo (Animation {}); }
ambrel::ui::MeterFrameSets& EditorTestAccess::meterFrames (Editor& e) { return e.*pointerTo (MeterFrames {}); }
const ambrel::ui::ChangedAreas& EditorTestAccess::changedAreas (Editor& e) { return e.*pointerTo (ChangedAreas {}); }
