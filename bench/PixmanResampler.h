// PixmanResampler, the meter frame's fill-and-crop scaling done by pixman's SIMD bilinear filter, measured beside the editor's own.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ambrel::bench
{
/**
    The same fill-and-crop placement as ImageResampler, scaled by pixman (the rasteriser
    under cairo and X servers), whose bilinear filter runs on SSE2/SSSE3 (or NEON) chosen
    at run time. Its weights have 7 bits where JUCE's have 8 and it truncates where JUCE
    rounds, so it strays from JUCE's high-quality drawing: the benchmark reports by how
    many levels at most, beside its time.
*/
struct PixmanResampler
{
    /** The source scaled uniformly to fill width x height (at least 1 x 1), centred, with
        any overflow cropped equally from both sides of the longer axis; an ARGB image. */
    static juce::Image fillAndCrop (const juce::Image& source, int width, int height);
};
} // namespace ambrel::bench
