// The bilinear resampler that scales a meter frame to cover the meter, with the same pixels as JUCE's high-quality image drawing.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ambrel::ui
{
/**
    Scales images the way juce::Graphics does with highResamplingQuality, but computed
    directly: through Graphics, JUCE's renderer spends most of the message thread's 33 ms
    tick on a meter-sized frame at the largest editor size, and the needle would drop frames.
*/
struct ImageResampler
{
    /** The source scaled uniformly to fill width x height (at least 1 x 1), centred, with
        any overflow cropped equally from both sides of the longer axis; an ARGB image. */
    static juce::Image fillAndCrop (const juce::Image& source, int width, int height);

    /** Resamples a source into an ARGB result of any size, with the source mapped onto
        the result by an axis-aligned placement (a scale and a translation). */
    static void resampleInto (const juce::Image& source, juce::Image& result, const juce::AffineTransform& placement);
};
} // namespace ambrel::ui
