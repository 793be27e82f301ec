// FrameChange, how the meter's shown image last changed in place.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ambrel::ui
{
/** How the shown image last changed in place: a count of changes, and the area (in the
    image's pixels) outside which it still holds what it held before that change. */
struct FrameChange
{
    juce::uint32 revision = 0;
    juce::Rectangle<int> area;
};
} // namespace ambrel::ui
