// PanelScale, which turns the panel table's design units into editor pixels at the editor's current size.
#pragma once

#include "PanelLayout.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace ambrel::ui
{
/**
    The editor's width and height over the design canvas's, in single precision. Design
    values become pixels in one of two ways, and each caller says which: truncated (toward
    zero) or nearest (halves away from zero).
*/
struct PanelScale
{
    PanelScale (int editorWidth, int editorHeight)
        : x ((float) editorWidth / (float) panel::canvasWidth)
        , y ((float) editorHeight / (float) panel::canvasHeight)
    {
    }

    /** To the nearest integer, halves away from zero. */
    static int nearest (float value) { return (int) std::round (value); }

    /** Each coordinate times its axis factor, truncated. */
    juce::Rectangle<int> truncated (panel::Area area) const
    {
        return { (int) ((float) area.x * x), (int) ((float) area.y * y), (int) ((float) area.width * x), (int) ((float) area.height * y) };
    }

    /** Each coordinate times its axis factor, to the nearest pixel. */
    juce::Rectangle<int> rounded (panel::Area area) const
    {
        return { nearest ((float) area.x * x), nearest ((float) area.y * y), nearest ((float) area.width * x), nearest ((float) area.height * y) };
    }

    float x, y;
};
} // namespace ambrel::ui
