// The front panel in its lit and unlit looks: brushed metal, engraved lettering, screws and the glow of the lit legends.
#include "Artwork.h"

#include <cmath>

namespace ambrel::artwork
{
namespace
{
    // The plate, the lettering mask and the grain share this size, so one x, y pair addresses the
    // same spot in each of them.
    constexpr int W = layout::panelWidth;
    constexpr int H = layout::panelHeight;

    // Horizontal streaks (long-blurred noise) over fine grain: brushed aluminium,
    // painted a dark warm grey, a little lighter towards the top where the room light falls.
    juce::Image drawBrushedMetal()
    {
        // The fixed seed gives the lit and the unlit plate the same metal, though each is drawn
        // from scratch. With differing noise, the editor's cross-fade would make the surface
        // shimmer.
        juce::Random random (0x616d6272);

        // Drawn wider than the panel and cropped, so the blur's clamped ends fall outside.
        constexpr int streakLength = 36;
        // Two blur passes of radius 36 carry the clamped ends 72 pixels inwards; a margin of 108
        // on either side keeps them out of the crop.
        constexpr int margin = 3 * streakLength;
        Plane streaks (W + 2 * margin, H);
        for (auto& v : streaks.values)
            v = random.nextFloat() * 2.0f - 1.0f;
        boxBlur (streaks, streakLength, 0, 2);

        Plane grain (W, H);
        for (auto& v : grain.values)
            v = random.nextFloat() * 2.0f - 1.0f;

        // Blurring shrinks the noise; scale the streaks back to a known strength.
        float energy = 0.0f;
        for (auto v : streaks.values)
            energy += v * v;
        // Dividing by the root mean square brings the streaks to a strength of 1, whatever the
        // blur length: if blurring left 0.1, the gain is 10. The 0.055 used below is then their
        // real share of the brightness.
        const auto streakGain = 1.0f / std::sqrt (energy / (float) streaks.values.size());

        auto image = newImage (W, H);
        juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < H; ++y)
        {
            const auto t = (float) y / (float) H;
            const auto base = juce::jmap (t, 0.255f, 0.175f);

            for (int x = 0; x < W; ++x)
            {
                // A diagonal band of light, brightest where 0.55 x + y = 430, that is from the
                // left edge at y = 430 up to the top edge near x = 782. At 300 units to either
                // side the sheen has dropped to about 37%.
                const auto band = ((float) x * 0.55f + (float) y - 430.0f) / 300.0f;
                const auto sheen = 0.045f * std::exp (-band * band);
                const auto dx = (float) x / (float) W - 0.5f;
                const auto dy = (float) y / (float) H - 0.45f;
                // Darkens away from a point slightly above the middle: a bottom corner has 0.25 +
                // 0.30 as its squared distance and keeps about 81% of its brightness.
                const auto vignette = 1.0f - 0.35f * (dx * dx + dy * dy);
                // Streaks and grain multiply the base, so they weaken where the panel is darker,
                // while the sheen is added on top. Adding the margin to x performs the crop.
                const auto lum = vignette * base * (1.0f + 0.055f * streaks.at (x + margin, y) * streakGain + 0.03f * grain.at (x, y)) + sheen;

                // Slightly more red and less blue than green makes the grey warm.
                data.setPixelColour (x, y, juce::Colour::fromFloatRGBA (lum * 1.03f, lum, lum * 0.93f, 1.0f));
            }
        }

        return image;
    }

    void drawPanelEdges (juce::Graphics& g)
    {
        const auto panel = juce::Rectangle<float> (0.0f, 0.0f, (float) W, (float) H);

        // A rolled edge: light on the top and left, dark on the bottom and right.
        for (int i = 0; i < 4; ++i)
        {
            // The half pixel centres each one-pixel line on a pixel row or column, so it is not
            // smeared over two. The light lines fade inwards through 0.22, 0.165, 0.11 and 0.055,
            // the dark ones at twice that.
            const auto inset = (float) i + 0.5f;
            const auto strength = 0.22f * (1.0f - (float) i / 4.0f);
            g.setColour (juce::Colours::white.withAlpha (strength));
            g.drawLine (inset, inset, (float) W - inset, inset, 1.0f);
            g.drawLine (inset, inset, inset, (float) H - inset, 1.0f);
            g.setColour (juce::Colours::black.withAlpha (strength * 2.0f));
            g.drawLine (inset, (float) H - inset, (float) W - inset, (float) H - inset, 1.0f);
            g.drawLine ((float) W - inset, inset, (float) W - inset, (float) H - inset, 1.0f);
        }

        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.drawRect (panel, 1.0f);
    }

    // Years of use: faint hairline scratches, mostly along the grain of the brushing.
    void drawWear (juce::Graphics& g)
    {
        // Seeded for the same reason as the metal: both looks must carry the same scratches.
        juce::Random random (0x77656172);

        for (int i = 0; i < 140; ++i)
        {
            const juce::Point<float> start (random.nextFloat() * (float) W, random.nextFloat() * (float) H);
            // Multiplying two random numbers favours short scratches: lengths run from 12 to 82
            // pixels but average about 30.
            const auto length = 12.0f + 70.0f * random.nextFloat() * random.nextFloat();
            // Angles count clockwise from 12 o'clock, so 90 degrees is along the brushing. About
            // three scratches in four stay within 7 degrees of it, the rest within 70.
            const auto angle = juce::degreesToRadians (90.0f + (random.nextFloat() - 0.5f) * (random.nextInt (4) == 0 ? 140.0f : 14.0f));
            const auto bright = random.nextBool();

            g.setColour (bright ? juce::Colours::white.withAlpha (0.05f + 0.07f * random.nextFloat()) : juce::Colours::black.withAlpha (0.08f + 0.1f * random.nextFloat()));
            g.drawLine ({ start, start.getPointOnCircumference (length, angle) }, 0.7f);
        }
    }

    void drawScrews (juce::Graphics& g)
    {
        // Another fixed seed, so the slots do not jump between the two looks. Half a turn is range
        // enough, as a slot turned by 180 degrees looks the same.
        juce::Random random (0x73637277);
        const juce::Point<float> places[] { { 30.0f, 30.0f }, { (float) W - 30.0f, 30.0f }, { 30.0f, (float) H - 30.0f }, { (float) W - 30.0f, (float) H - 30.0f } };

        for (auto place : places)
            drawSlottedScrew (g, place, 12.5f, random.nextFloat() * juce::MathConstants<float>::pi);
    }

    //==============================================================================
    // Everything that is engraved and back-lit, drawn white on transparent: the
    // alpha of this image is the lettering mask.
    void drawKnobScale (juce::Graphics& g, const Fonts& fonts, const KnobSpec& knob)
    {
        const auto centre = knob.centre();
        constexpr int ticks = 21;

        for (int i = 0; i < ticks; ++i)
        {
            // Twenty steps over the 300 degree sweep put a tick at each 15 degrees. The long ones,
            // at 0, 5, 10, 15 and 20, are 75 degrees apart and so meet the five figures from
            // marksFor; changing either count alone would part them.
            const auto major = i % 5 == 0;
            const auto angle = knobAngle ((float) i / (float) (ticks - 1));
            const auto inner = centre.getPointOnCircumference (major ? 79.0f : 81.0f, angle);
            const auto outer = centre.getPointOnCircumference (major ? 92.0f : 88.0f, angle);
            g.drawLine ({ inner, outer }, major ? 2.6f : 1.6f);
        }

        for (int i = 0; i < knob.marks.size(); ++i)
        {
            // The division needs at least two marks. The first and last figures land on the ends
            // of the sweep.
            const auto angle = knobAngle ((float) i / (float) (knob.marks.size() - 1));
            drawTextAt (g, knob.marks[i], centre.getPointOnCircumference (106.0f, angle), fonts.engraving (15.0f).withExtraKerningFactor (0.0f));
        }

        // The title's height is fixed on the canvas, while the unit follows the knob's centre and
        // sits in the 60 degree gap at the bottom of the scale.
        drawTextAt (g, knob.title, { centre.x, 62.0f }, fonts.engraving (22.0f));
        drawTextAt (g, knob.unit, centre.translated (0.0f, 97.0f), fonts.engravingLight (15.0f));
    }

    void drawPowerGlyph (juce::Graphics& g, juce::Point<float> centre, float radius)
    {
        // The IEC stand-by symbol: a broken ring with a bar through the gap.
        juce::Path ring;
        // The arc runs clockwise from 35 to 325 degrees, which leaves a 70 degree gap at the top.
        // The bar starts a new sub-path, otherwise a line would join it to the ring's end.
        ring.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, juce::degreesToRadians (35.0f), juce::degreesToRadians (325.0f), true);
        ring.startNewSubPath (centre.x, centre.y - radius * 1.3f);
        ring.lineTo (centre.x, centre.y - radius * 0.1f);
        g.strokePath (ring, juce::PathStrokeType (radius * 0.26f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    void drawSwitchLegends (juce::Graphics& g, const Fonts& fonts)
    {
        const auto label = fonts.engraving (17.0f);
        // The pivot is given in the switch image's own pixels; adding the image's position turns
        // it into a place on the canvas, so the legends follow a switch that is moved in the panel
        // table.
        const auto mode = layout::modeSwitchArea.getPosition().toFloat() + layout::modeSwitchPivot;
        const auto link = layout::linkSwitchArea.getPosition().toFloat() + layout::linkSwitchPivot;

        drawTextAt (g, "COMP", mode.translated (0.0f, -71.0f), label);
        drawTextAt (g, "LIMIT", mode.translated (0.0f, 71.0f), label);
        drawTextAt (g, "MODE", mode.translated (-100.0f, 0.0f), fonts.engraving (19.0f));

        drawTextAt (g, "ON", link.translated (0.0f, -71.0f), label);
        drawTextAt (g, "OFF", link.translated (0.0f, 71.0f), label);
        drawTextAt (g, "STEREO", link.translated (90.0f, -11.0f), fonts.engraving (17.0f));
        drawTextAt (g, "LINK", link.translated (90.0f, 11.0f), fonts.engraving (17.0f));
    }

    void drawNameplate (juce::Graphics& g, const Fonts& fonts)
    {
        const auto centreX = (float) W * 0.5f;
        drawTextAt (g, "Marrow Ambrel", { centreX, 866.0f }, fonts.brand (46.0f));
        drawTextAt (g, "MARROW PLUGINS", { centreX, 911.0f }, fonts.engravingLight (15.0f).withExtraKerningFactor (0.3f));

        // The model line across the top, between two engraved rules.
        const auto model = fonts.engravingLight (14.0f).withExtraKerningFactor (0.35f);
        drawTextAt (g, "LEVELING AMPLIFIER", { centreX, 27.0f }, model);
        // Half the text width plus 18 pixels of clearance. It has to be measured with the font
        // that draws the line, wide kerning included. For a text 200 wide, the rules begin 118
        // from the centre and end at 268.
        const auto half = model.getStringWidthFloat ("LEVELING AMPLIFIER") * 0.5f + 18.0f;
        g.fillRect (juce::Rectangle<float> (centreX - half - 150.0f, 26.0f, 150.0f, 1.5f));
        g.fillRect (juce::Rectangle<float> (centreX + half, 26.0f, 150.0f, 1.5f));
    }

    juce::Image drawLettering (const Fonts& fonts)
    {
        // Drawn apart from the plate because engrave needs the bare coverage of the letters,
        // including that of neighbouring pixels.
        auto mask = newImage (W, H);
        juce::Graphics g (mask);
        g.setColour (juce::Colours::white);

        for (const auto& knob : knobSpecs())
            drawKnobScale (g, fonts, knob);

        const auto lamp = layout::lampArea.toFloat().getCentre();
        drawPowerGlyph (g, lamp.translated (-76.0f, 0.0f), 11.0f);
        drawTextAt (g, "POWER", lamp.translated (0.0f, 66.0f), fonts.engraving (17.0f));

        drawSwitchLegends (g, fonts);
        drawNameplate (g, fonts);
        return mask;
    }

    //==============================================================================
    // Lays the lettering into the metal: an engraved cut with a shadowed upper wall
    // and a bright lower lip, filled with translucent paint. When lit, the paint
    // glows warm and light bleeds onto the panel around it.
    void engrave (juce::Image& plate, const juce::Image& lettering, bool lit)
    {
        const auto mask = alphaOf (lettering);
        const auto fill = lit ? juce::Colour (0xffffd89a) : juce::Colour (0xff958d7c);
        // Clamped, so that the neighbours asked for along the border stay inside the mask.
        const auto m = [&] (int x, int y)
        { return mask.at (juce::jlimit (0, W - 1, x), juce::jlimit (0, H - 1, y)); };

        {
            // The inner block ends this pixel access before addLight opens its own on the same
            // plate.
            juce::Image::BitmapData data (plate, juce::Image::BitmapData::readWrite);

            for (int y = 0; y < H; ++y)
            {
                for (int x = 0; x < W; ++x)
                {
                    const auto here = m (x, y);
                    // Above zero on metal whose lower right neighbour is more covered, which is
                    // the rim just above and left of a letter.
                    const auto outsideShadow = juce::jmax (0.0f, m (x + 1, y + 1) - here);

                    if (here <= 0.0f && outsideShadow <= 0.0f)
                        continue;

                    // Compares the pixel with its diagonal neighbours to find the edges of the
                    // cut. A covered pixel with bare metal at its upper left gets a wall shadow of
                    // 1, one with bare metal at its lower right a lip of 1, and the inside of a
                    // stroke gets 0 for both.
                    const auto wallShadow = juce::jmax (0.0f, here - m (x - 1, y - 1));
                    const auto lip = juce::jmax (0.0f, here - m (x + 1, y + 1));

                    auto paint = fill.darker (wallShadow * (lit ? 0.25f : 0.8f)).brighter (lip * (lit ? 0.1f : 0.35f));
                    const auto metal = data.getPixelColour (x, y).darker (outsideShadow * 0.6f);
                    // Coverage is the mixing weight, so a half-covered edge pixel is half paint
                    // and half metal and the lettering stays smooth.
                    data.setPixelColour (x, y, metal.interpolatedWith (paint, here));
                }
            }
        }

        if (! lit)
            return;

        // Both glows start from the sharp mask. With three passes each, the near one reaches 6
        // pixels and the far one 30, giving a tight bright halo inside a wide, redder one.
        auto nearGlow = mask;
        boxBlur (nearGlow, 2, 2);
        auto farGlow = mask;
        boxBlur (farGlow, 10, 10);

        addLight (plate, nearGlow, juce::Colour (0xffffb060), 0.55f);
        addLight (plate, farGlow, juce::Colour (0xffff8c30), 0.45f);
    }
} // namespace

// Lit and unlit share each step up to engrave, which alone looks at the flag; a step added before
// it must give the same result on both calls.
juce::Image drawFaceplate (const Fonts& fonts, bool lit)
{
    auto plate = drawBrushedMetal();

    {
        // The order matters: scratches come first, so the screws lie over them unmarked. The block
        // ends the drawing context before engrave works on the pixels.
        juce::Graphics g (plate);
        drawWear (g);
        drawPanelEdges (g);
        drawScrews (g);
    }

    // Last, so that the glow also brightens the scratches, edges and screws near the legends.
    engrave (plate, drawLettering (fonts), lit);
    return plate;
}

} // namespace ambrel::artwork
