// PowerLamp: the weights of the three looks and their layers.
#include "PowerLamp.h"

namespace ambrel::ui
{
PowerLamp::Weights PowerLamp::weightsFor (float dimLevel, float dimTarget)
{
    // The weights add up to 1 at every level, and only two neighbouring looks are ever mixed.
    const auto level = juce::jlimit (0.0f, 1.0f, dimLevel);

    // Coming on, the lamp stays dark until the very end; going dark, it dims early.
    const auto threshold = dimTarget < dimLevel ? 0.99f : 0.26f;

    // Below the threshold on gives way to dim: going dark at level 0.13, each has 0.5.
    if (level <= threshold)
        return { 1.0f - level / threshold, level / threshold, 0.0f };

    // Above it dim gives way to off: going dark at level 0.63, 0.37 / 0.74 gives each 0.5.
    const auto off = (level - threshold) / (1.0f - threshold);
    return { 0.0f, 1.0f - off, off };
}

juce::Rectangle<int> PowerLamp::destination (const juce::Image& look, PanelScale scale)
{
    const auto origin = panel::powerLamp.origin;

    // The origin is truncated but the size rounded: at half scale 428, 695 becomes 214, 347.
    return { (int) ((float) origin.x * scale.x),
             (int) ((float) origin.y * scale.y),
             PanelScale::nearest ((float) look.getWidth() * scale.x),
             PanelScale::nearest ((float) look.getHeight() * scale.y) };
}

void PowerLamp::draw (juce::Graphics& g, const juce::Image& onLook, const juce::Image& dimLook, const juce::Image& offLook, float dimLevel, float dimTarget, PanelScale scale)
{
    const auto weights = weightsFor (dimLevel, dimTarget);

    // Each look has its own ScaledPicture, since one holds a single scaled copy and sharing it
    // would resample at every layer.
    const auto drawLampLayer = [&] (ScaledPicture& picture, const juce::Image& image, float alpha)
    {
        if (alpha <= 0.0f || ! image.isValid())
            return;

        g.setOpacity (alpha);
        picture.draw (g, image, image.getBounds(), destination (image, scale));
        // Restores full opacity, so nothing drawn afterwards with this context inherits the
        // layer's.
        g.setOpacity (1.0f);
    };

    drawLampLayer (onPicture, onLook, weights.on);
    drawLampLayer (dimPicture, dimLook, weights.dim);
    drawLampLayer (offPicture, offLook, weights.off);
}
} // namespace ambrel::ui
