// MeterFrameBounds: how many pixels a meter frame, and a set's learnt frames, may take, derived from the largest meter the panel shows.
#pragma once

#include "../PanelLayout.h"

#include <juce_graphics/juce_graphics.h>

namespace ambrel::ui::MeterFrameBounds
{
/** The meter's size in pixels at the largest window: a frame file with more pixels than
    this gains nothing on screen, and only costs memory and decoding time. */
constexpr int largestMeterWidth = panel::meterArea.width * panel::maximumWidth / panel::canvasWidth;
constexpr int largestMeterHeight = panel::meterArea.height * panel::maximumHeight / panel::canvasHeight;
constexpr juce::int64 largestMeterPixels = (juce::int64) largestMeterWidth * largestMeterHeight;

/** The meter at the design size, the size the frame files are drawn at. */
constexpr juce::int64 designMeterPixels = (juce::int64) panel::meterArea.width * panel::meterArea.height;

/** A frame file with more pixels than this is refused unread beyond its header: the
    message thread, which decodes a frame not learnt yet, never decodes more. */
constexpr juce::int64 maximumFramePixels = largestMeterPixels;

/** What one set's learnt frames (the reference and every delta) may take. Four frames of
    the largest meter: a set whose frames differ only where the needle is takes about
    2 MB at the design size and 8 MB at the largest, so only a set whose frames differ
    nearly everywhere reaches it, and it then stops being learnt. */
constexpr size_t learntBytesPerSet = (size_t) (4 * largestMeterPixels) * sizeof (juce::PixelARGB);

/** Only frames up to the design size go through JUCE's process-wide image cache, which
    keeps an image for seconds after its last use: a needle sweeping over larger frames
    that are not learnt would otherwise fill it with hundreds of megabytes. */
constexpr juce::int64 maximumCachedPixels = designMeterPixels;
} // namespace ambrel::ui::MeterFrameBounds
