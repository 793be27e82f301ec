// Rendering an audio file through the processor: the result of a render and the call that makes it.
#pragma once

#include "Levels.h"
#include "RenderOptions.h"
#include "RenderSettings.h"
#include "Summary.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

namespace ambrel::render
{
struct RenderResult
{
    juce::String error;      // one line; empty on success
    juce::StringArray notes; // things worth knowing that are not errors

    /** The error is a mistake in the options or file names given, found before any file
        was read or written. */
    bool isCommandLineMistake = false;

    RenderSummary summary;

    bool ok() const noexcept { return error.isEmpty(); }
};

/** Called after each block with the fraction of the file done; returning false stops
    the render, which then fails and leaves nothing behind. */
using ProgressCallback = std::function<bool (double fraction)>;

/** Reads options.input, runs it through a TallowAudioProcessor block by block and writes
    options.output (and the plot and state file if asked). Either everything asked for
    is written, or nothing is and the result carries the reason. The options are checked
    first: a format, plot or parameter text that cannot be had fails before any file is
    touched. */
RenderResult renderFile (const RenderOptions& options, const ProgressCallback& progress = {});

} // namespace ambrel::render
