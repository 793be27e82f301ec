// The reference picture of the editor: every layer drawn the plain way, with each image resampled at every paint.
#pragma once

#include "AmbrelArtwork.h"
#include "EditorTestSupport.h"

namespace ambrel::test
{
/** Copying a scaled image differs from drawing it scaled by JUCE's rounding alone: the
    blitter and the resampler round partial opacities, and sample positions shifted by
    the draw offset, a level apart. At 942 x 948 both are plain copies and agree exactly;
    a misplaced, stale or missing layer differs by far more than this. */
constexpr int blitRounding = 2;

/** An embedded image, from the same process-wide cache entry as the editor's. */
inline juce::Image cachedEmbedded (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

/**
    Paints the editor's layers the plain way: every image resampled straight into the
    picture at every paint, with no scaled copies kept, at the positions the editor's
    design gives. The editor must give the same pixels (it keeps scaled copies to save
    work); the benchmark measures the difference. No value pop-up is drawn: these pictures
    are taken without a mouse.
*/
inline void paintDirectly (TallowAudioProcessorEditor& editor, juce::Graphics& g)
{
    const auto& animation = EditorTestAccess::animation (editor);

    const auto width = editor.getWidth();
    const auto height = editor.getHeight();
    const auto scaleX = (float) width / 942.0f;
    const auto scaleY = (float) height / 948.0f;

    const auto stretch = [&] (const juce::Image& image)
    { g.drawImage (image, 0, 0, width, height, 0, 0, image.getWidth(), image.getHeight()); };

    g.fillAll (juce::Colours::black);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    const auto dimLevel = animation.dimLevel;
    const auto dimTarget = animation.dimTarget;
    const auto unlit = cachedEmbedded (AmbrelArtwork::faceplate_unlit_png, AmbrelArtwork::faceplate_unlit_pngSize);

    g.setOpacity (1.0f);
    stretch (cachedEmbedded (AmbrelArtwork::faceplate_lit_png, AmbrelArtwork::faceplate_lit_pngSize));
    g.setOpacity (juce::jlimit (0.0f, 1.0f, dimLevel));
    stretch (unlit);

    if (animation.flickerAlpha > 0.0f && ! animation.flickerArea.isEmpty())
    {
        g.saveState();
        g.reduceClipRegion (animation.flickerArea);
        g.setOpacity (animation.flickerAlpha);
        stretch (unlit);
        g.restoreState();
    }

    g.setOpacity (1.0f);

    const auto knob = [&] (const juce::Image& strip, const char* parameterId, float designX)
    {
        const auto& s = slider (editor, parameterId);
        const auto fw = strip.getWidth() / 11;
        const auto fh = strip.getHeight() / 10;
        const auto v = (float) s.getValue();
        const auto lo = (float) s.getMinimum();
        const auto hi = (float) s.getMaximum();
        const auto k = juce::jlimit (0, 100, (int) std::round (((v - lo) * 100.0f) / (hi - lo)));
        g.drawImage (strip, (int) (designX * scaleX), (int) (93.0f * scaleY), (int) ((float) fw * scaleX), (int) ((float) fh * scaleY), (k % 11) * fw, (k / 11) * fh, fw, fh);
    };

    knob (cachedEmbedded (AmbrelArtwork::knob_peak_reduction_png, AmbrelArtwork::knob_peak_reduction_pngSize), "peakReduction", 59.0f);
    knob (cachedEmbedded (AmbrelArtwork::knob_hf_emphasis_png, AmbrelArtwork::knob_hf_emphasis_pngSize), "hfEmphasis", 364.0f);
    knob (cachedEmbedded (AmbrelArtwork::knob_gain_png, AmbrelArtwork::knob_gain_pngSize), "gain", 657.0f);

    const auto p = juce::jlimit (0.0f, 1.0f, dimLevel);
    const auto t = dimTarget < dimLevel ? 0.99f : 0.26f;
    const auto off = p <= t ? 0.0f : (p - t) / (1.0f - t);
    const auto dim = p <= t ? p / t : 1.0f - off;
    const auto on = p <= t ? 1.0f - p / t : 0.0f;

    const auto lamp = [&] (const juce::Image& image, float alpha)
    {
        if (alpha <= 0.0f || ! image.isValid())
            return;

        g.setOpacity (alpha);
        g.drawImage (image, (int) (428.0f * scaleX), (int) (695.0f * scaleY), (int) std::round ((float) image.getWidth() * scaleX), (int) std::round ((float) image.getHeight() * scaleY), 0, 0, image.getWidth(), image.getHeight());
        g.setOpacity (1.0f);
    };

    lamp (cachedEmbedded (AmbrelArtwork::power_on_png, AmbrelArtwork::power_on_pngSize), on);
    lamp (cachedEmbedded (AmbrelArtwork::power_dim_png, AmbrelArtwork::power_dim_pngSize), dim);
    lamp (cachedEmbedded (AmbrelArtwork::power_off_png, AmbrelArtwork::power_off_pngSize), off);

    const auto bypassed = button (editor, "bypass").getToggleState();
    auto& meterFrames = EditorTestAccess::meterFrames (editor);
    auto& frames = bypassed ? MeterTestAccess::unlitFrames (meterFrames) : MeterTestAccess::litFrames (meterFrames);
    const auto db = animation.meterDb;
    const auto frame = db < -20.0f ? 200 : juce::jlimit (0, 200, (int) std::round ((juce::jmin (0.0f, db) * 200.0f) / -20.0f));
    const auto meter = frames.getFrame (frame, (int) std::round (758.0f * scaleX), (int) std::round (540.0f * scaleY));

    if (meter.isValid())
        g.drawImageAt (meter, (int) std::round (92.0f * scaleX), (int) std::round (302.0f * scaleY));

    const auto mode = button (editor, "mode").getToggleState() ? cachedEmbedded (AmbrelArtwork::mode_limit_png, AmbrelArtwork::mode_limit_pngSize) : cachedEmbedded (AmbrelArtwork::mode_comp_png, AmbrelArtwork::mode_comp_pngSize);
    g.drawImage (mode, 0, height - (int) ((float) mode.getHeight() * scaleY), (int) ((float) mode.getWidth() * scaleX), (int) ((float) mode.getHeight() * scaleY), 0, 0, mode.getWidth(), mode.getHeight());

    const auto link = button (editor, "stereoLink").getToggleState() ? cachedEmbedded (AmbrelArtwork::link_on_png, AmbrelArtwork::link_on_pngSize) : cachedEmbedded (AmbrelArtwork::link_off_png, AmbrelArtwork::link_off_pngSize);
    g.drawImage (link, width - (int) (scaleX * (float) link.getWidth()), height - (int) (scaleY * (float) link.getHeight()), (int) (scaleX * (float) link.getWidth()), (int) (scaleY * (float) link.getHeight()), 0, 0, link.getWidth(), link.getHeight());
}

inline juce::Image paintDirectly (TallowAudioProcessorEditor& editor)
{
    juce::Image picture (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    juce::Graphics g (picture);
    paintDirectly (editor, g);
    return picture;
}
} // namespace ambrel::test
