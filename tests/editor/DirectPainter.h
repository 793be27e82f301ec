#pragma once

#include "EditorTestSupport.h"

namespace edtest
{
/** Copying a scaled image differs from drawing it scaled by JUCE's rounding alone: the
    blitter and the resampler round partial opacities, and sample positions shifted by
    the draw offset, a level apart. At 942 x 948 both are plain copies and agree exactly;
    a misplaced, stale or missing layer differs by far more than this. */
constexpr int blitRounding = 2;

/**
    Paints the editor's layers the plain way: every image resampled straight into the
    picture at every paint, with no scaled copies kept. The editor must give the same
    pixels (it keeps scaled copies to save work); the benchmark measures the difference.
    No value pop-up is drawn: these pictures are taken without a mouse.
*/
inline void paintDirectly (TallowAudioProcessorEditor& editor, juce::Graphics& g)
{
    using Access = EditorTestAccess;

    const auto width = editor.getWidth();
    const auto height = editor.getHeight();
    const auto scaleX = (float) width / 942.0f;
    const auto scaleY = (float) height / 948.0f;

    const auto stretch = [&] (const juce::Image& image)
    { g.drawImage (image, 0, 0, width, height, 0, 0, image.getWidth(), image.getHeight()); };

    g.fillAll (juce::Colours::black);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    const auto dimLevel = Access::dimLevel (editor);
    const auto dimTarget = Access::dimTarget (editor);

    g.setOpacity (1.0f);
    stretch (Access::faceplateLit (editor));
    g.setOpacity (juce::jlimit (0.0f, 1.0f, dimLevel));
    stretch (Access::faceplateUnlit (editor));

    const auto flickerAlpha = Access::flickerAlpha (editor);
    const auto flickerArea = Access::flickerArea (editor);

    if (flickerAlpha > 0.0f && ! flickerArea.isEmpty())
    {
        g.saveState();
        g.reduceClipRegion (flickerArea);
        g.setOpacity (flickerAlpha);
        stretch (Access::faceplateUnlit (editor));
        g.restoreState();
    }

    g.setOpacity (1.0f);

    const auto knob = [&] (const juce::Image& strip, const juce::Slider& slider, float designX)
    {
        const auto fw = strip.getWidth() / 11;
        const auto fh = strip.getHeight() / 10;
        const auto v = (float) slider.getValue();
        const auto lo = (float) slider.getMinimum();
        const auto hi = (float) slider.getMaximum();
        const auto k = juce::jlimit (0, 100, (int) std::round (((v - lo) * 100.0f) / (hi - lo)));
        g.drawImage (strip, (int) (designX * scaleX), (int) (93.0f * scaleY), (int) ((float) fw * scaleX), (int) ((float) fh * scaleY), (k % 11) * fw, (k / 11) * fh, fw, fh);
    };

    knob (Access::peakReductionKnobStrip (editor), Access::peakReductionSlider (editor), 59.0f);
    knob (Access::hfEmphasisKnobStrip (editor), Access::hfEmphasisSlider (editor), 364.0f);
    knob (Access::gainKnobStrip (editor), Access::gainSlider (editor), 657.0f);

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

    lamp (Access::powerOnImage (editor), on);
    lamp (Access::powerDimImage (editor), dim);
    lamp (Access::powerOffImage (editor), off);

    auto& frames = Access::bypassButton (editor).getToggleState() ? Access::vuOffFrames (editor) : Access::vuOnFrames (editor);
    const auto meter = frames.getFrame (Access::meterFrameIndex (Access::meterDb (editor)), (int) std::round (758.0f * scaleX), (int) std::round (540.0f * scaleY));

    if (meter.isValid())
        g.drawImageAt (meter, (int) std::round (92.0f * scaleX), (int) std::round (302.0f * scaleY));

    const auto& mode = Access::modeButton (editor).getToggleState() ? Access::modeSwitchLimit (editor) : Access::modeSwitchComp (editor);
    g.drawImage (mode, 0, height - (int) ((float) mode.getHeight() * scaleY), (int) ((float) mode.getWidth() * scaleX), (int) ((float) mode.getHeight() * scaleY), 0, 0, mode.getWidth(), mode.getHeight());

    const auto& link = Access::stereoLinkButton (editor).getToggleState() ? Access::linkSwitchOn (editor) : Access::linkSwitchOff (editor);
    g.drawImage (link, width - (int) (scaleX * (float) link.getWidth()), height - (int) (scaleY * (float) link.getHeight()), (int) (scaleX * (float) link.getWidth()), (int) (scaleY * (float) link.getHeight()), 0, 0, link.getWidth(), link.getHeight());
}

inline juce::Image paintDirectly (TallowAudioProcessorEditor& editor)
{
    juce::Image picture (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    juce::Graphics g (picture);
    paintDirectly (editor, g);
    return picture;
}
} // namespace edtest
