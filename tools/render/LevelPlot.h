// The renderer's level plot: input and output level and the gain reduction over time, as an image.
#pragma once

#include "Renderer.h"

#include <juce_graphics/juce_graphics.h>

namespace ambrel::render
{
/** Draws input and output level over time and, in a panel below, the gain reduction.
    The title names the file; the subtitle gives the settings. */
juce::Image drawLevelPlot (const LevelHistory& history, const juce::String& fileName, const juce::String& settings);
} // namespace ambrel::render
