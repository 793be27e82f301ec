// The needle meter's frames: the dial drawn once, and the needle added for each tenth of a decibel of gain reduction.
#include "Artwork.h"

#include <cmath>

namespace ambrel::artwork
{
namespace
{
    // Geometry in 758 x 540 meter units; the painter scales it to the frame size.
    constexpr float designWidth = (float) ui::panel::meterArea.width;
    const auto bezel = layout::meterBezel;
    // The 22-unit margin holds the 4-unit trim ring and leaves 18 units of bezel outside it.
    const auto window = layout::meterBezel.reduced (22.0f);
    // Shared centre of the scale arcs, the needle's rotation and the pivot cover. They have to
    // move together, or the needle would no longer point at its ticks.
    const juce::Point<float> pivot { 379.0f, 480.0f };
    constexpr float arcRadius = 300.0f;
    // Reaches past the major ticks, which end at radius 322, and stops short of the numerals,
    // centred at 342.
    constexpr float needleTip = 326.0f;
    // Keep this above 120, the radius where frame() joins the needle's straight shaft to its
    // tapered blade: the cover hides that join.
    constexpr float coverRadius = 164.0f;

    // Panel lamp, relative to the meter frame: it must show through.
    const juce::Rectangle<float> lampHole { 336.0f, 393.0f, 100.0f, 100.0f };

    // paletteFor() fills these by position, so reordering the fields would swap colours without a
    // compile error.
    struct Palette
    {
        juce::Colour faceCentre, faceEdge, ink, red;
    };

    Palette paletteFor (bool lit)
    {
        if (lit)
            return { juce::Colour (0xfffff3cf), juce::Colour (0xffd9b066), juce::Colour (0xff1e1912), juce::Colour (0xffc4261a) };

        return { juce::Colour (0xff67625a), juce::Colour (0xff3a3732), juce::Colour (0xff1a1815), juce::Colour (0xff5a2a22) };
    }

    juce::Path windowShape()
    {
        juce::Path p;
        p.addRoundedRectangle (window, 8.0f);
        return p;
    }

    // The angle runs clockwise from twelve o'clock, as it does for addCentredArc and for the
    // rotation in frame(), so a tick placed here lies under the needle at the same reduction.
    juce::Point<float> onScale (float radius, float reductionDb)
    {
        return pivot.getPointOnCircumference (radius, MeterPainter::needleAngle (reductionDb));
    }

    //==============================================================================
    void drawBezel (juce::Graphics& g)
    {
        juce::ColourGradient body (juce::Colour (0xff35322e), bezel.getX(), bezel.getY(), juce::Colour (0xff0c0b0a), bezel.getX(), bezel.getBottom(), false);
        body.addColour (0.3, juce::Colour (0xff1f1d1b));
        g.setGradientFill (body);
        g.fillRoundedRectangle (bezel, 18.0f);

        // Bevelled outer edge: a highlight along the top, a dark line all round.
        juce::ColourGradient edge (juce::Colours::white.withAlpha (0.35f), bezel.getX(), bezel.getY(), juce::Colours::transparentWhite, bezel.getX(), bezel.getY() + 40.0f, false);
        g.setGradientFill (edge);
        // The corner radius shrinks by the same 1.5 units as the rectangle, which keeps the line
        // parallel to the bezel's rounded corners.
        g.drawRoundedRectangle (bezel.reduced (1.5f), 16.5f, 2.0f);
        g.setColour (juce::Colours::black);
        g.drawRoundedRectangle (bezel.reduced (0.5f), 17.5f, 1.0f);

        const auto inset = 13.0f;
        // Each slot's angle is worked out from the screw's own position, so the screws are not all
        // turned by one fixed angle, yet repeated runs draw the same picture.
        for (auto corner : { bezel.getTopLeft().translated (inset, inset), bezel.getTopRight().translated (-inset, inset), bezel.getBottomLeft().translated (inset, -inset), bezel.getBottomRight().translated (-inset, -inset) })
            drawSlottedScrew (g, corner, 5.5f, juce::degreesToRadians (corner.x * 0.37f + corner.y * 0.11f));

        // A chrome trim round the window.
        juce::ColourGradient trim (juce::Colour (0xffe9e6df), window.getX(), window.getY(), juce::Colour (0xff4a4743), window.getRight(), window.getBottom(), false);
        trim.addColour (0.5, juce::Colour (0xff9c9991));
        g.setGradientFill (trim);
        // Filled solid, not stroked: drawFace() then covers all but the outer 4 units, so the
        // bezel has to be drawn before the face.
        g.fillRoundedRectangle (window.expanded (4.0f), 11.0f);
    }

    void drawFace (juce::Graphics& g, const Palette& palette, bool lit)
    {
        // A radial gradient. Its outer point lies 20 units left of the window, so the top left
        // corner has not quite reached the full edge colour.
        juce::ColourGradient face (palette.faceCentre, pivot.x, window.getY() + 200.0f, palette.faceEdge, window.getX() - 20.0f, window.getY(), true);
        face.addColour (0.6, palette.faceCentre.interpolatedWith (palette.faceEdge, 0.45f));
        g.setGradientFill (face);
        g.fillPath (windowShape());

        if (lit)
        {
            // The lamps behind the face sit low: a warm pool of light along the bottom.
            juce::ColourGradient pool (juce::Colour (0xffffc46a).withAlpha (0.35f), pivot.x, window.getBottom(), juce::Colour (0xffffc46a).withAlpha (0.0f), pivot.x, window.getY() + 60.0f, false);
            // Both stops share one hue and only the alpha falls to zero, so the pool fades out
            // without turning grey.
            g.setGradientFill (pool);
            g.fillPath (windowShape());
        }
    }

    void drawScale (juce::Graphics& g, const Fonts& fonts, const Palette& palette)
    {
        // The heavy-reduction end of the scale, in red.
        juce::Path redZone;
        // A 10-unit stroke centred on radius 307 covers 302 to 312, just clear of the ink arc at
        // 300. Angles grow as reduction falls, so the arc starts at 20 dB to run clockwise to 10
        // dB.
        redZone.addCentredArc (pivot.x, pivot.y, arcRadius + 7.0f, arcRadius + 7.0f, 0.0f, MeterPainter::needleAngle (20.0f), MeterPainter::needleAngle (10.0f), true);
        g.setColour (palette.red);
        g.strokePath (redZone, juce::PathStrokeType (10.0f));

        juce::Path arc;
        arc.addCentredArc (pivot.x, pivot.y, arcRadius, arcRadius, 0.0f, MeterPainter::needleAngle (20.0f), MeterPainter::needleAngle (0.0f), true);
        g.setColour (palette.ink);
        g.strokePath (arc, juce::PathStrokeType (2.2f));

        const float majors[] { 0.0f, 1.0f, 2.0f, 3.0f, 5.0f, 7.0f, 10.0f, 15.0f, 20.0f };
        const float minors[] { 0.5f, 1.5f, 2.5f, 4.0f, 6.0f, 8.0f, 9.0f, 12.5f, 17.5f };

        // Uses the ink colour set for the arc, so this loop has to run before the majors change
        // it.
        for (auto db : minors)
            g.drawLine ({ onScale (arcRadius, db), onScale (arcRadius + 12.0f, db) }, 1.6f);

        for (auto db : majors)
        {
            // Ticks from 10 dB up cross the red band, and the darker red keeps them distinct from
            // it.
            g.setColour (db >= 10.0f ? palette.red.darker (0.2f) : palette.ink);
            g.drawLine ({ onScale (arcRadius - 7.0f, db), onScale (arcRadius + 22.0f, db) }, 2.6f);
            // The cast drops any fraction, so majors must hold whole numbers: 12.5 would be
            // labelled 12.
            drawTextAt (g, juce::String ((int) db), onScale (arcRadius + 42.0f, db), fonts.meter (25.0f));
        }

        // The last major, 20 dB, left the colour red.
        g.setColour (palette.ink);
        drawTextAt (g, "GAIN REDUCTION", { pivot.x, 292.0f }, fonts.meter (17.0f).withExtraKerningFactor (0.18f));
        drawTextAt (g, "dB", { pivot.x, 255.0f }, fonts.meter (24.0f));
    }

    // Works in output pixels: the silhouette is scaled as it is drawn, and the blurred result goes
    // down unscaled. It must therefore run before the caller adds its own transform, or the shadow
    // would be scaled twice.
    void drawShadow (juce::Graphics& g, float scale, int width, int height)
    {
        auto silhouette = newImage (width, height);
        {
            juce::Graphics s (silhouette);
            s.addTransform (juce::AffineTransform::scale (scale));
            s.setColour (juce::Colours::black);
            s.fillRoundedRectangle (bezel.translated (4.0f, 7.0f), 18.0f);
        }

        // The blur is given in meter units and converted, so it keeps its proportion: 5 units
        // become 10 pixels at a scale of 2.
        g.drawImageAt (softShadow (silhouette, juce::roundToInt (5.0f * scale), juce::Colours::black.withAlpha (0.8f)), 0, 0);
    }

    //==============================================================================
    void drawPivotCover (juce::Graphics& g, const Fonts& fonts, bool lit)
    {
        juce::Graphics::ScopedSaveState state (g);
        // The cover's circle reaches down to 480 + 164 = 644, past the 540-unit frame, so the
        // window has to cut it off.
        g.reduceClipRegion (windowShape());

        const auto cover = juce::Rectangle<float> (2.0f * coverRadius, 2.0f * coverRadius).withCentre (pivot);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        // Grown by 4 and raised by 2, this leaves a dark fringe 6 units deep above the cover once
        // the cover is painted over it.
        g.fillEllipse (cover.expanded (4.0f).translated (0.0f, -2.0f));

        juce::ColourGradient body (juce::Colour (0xff3a3632), pivot.x - 40.0f, pivot.y - coverRadius, juce::Colour (0xff0d0c0b), pivot.x + 30.0f, pivot.y - coverRadius + 40.0f, false);
        g.setGradientFill (body);
        g.fillEllipse (cover);

        juce::ColourGradient rim (juce::Colours::white.withAlpha (0.4f), pivot.x, pivot.y - coverRadius, juce::Colours::transparentWhite, pivot.x + 120.0f, pivot.y - coverRadius + 30.0f, false);
        g.setGradientFill (rim);
        g.drawEllipse (cover.reduced (1.0f), 1.5f);

        g.setColour (lit ? juce::Colour (0xffe8d6ae) : juce::Colour (0xff8a8377));
        drawTextAt (g, "MARROW", { pivot.x, pivot.y - coverRadius + 20.0f }, fonts.meter (11.0f).withExtraKerningFactor (0.4f));
    }

    void drawGlass (juce::Graphics& g)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (windowShape());

        // The bezel's lip shades the top and left of the face.
        juce::ColourGradient topShade (juce::Colours::black.withAlpha (0.5f), 0.0f, window.getY(), juce::Colours::transparentBlack, 0.0f, window.getY() + 26.0f, false);
        // Past its second point a gradient holds its last colour, here transparent, so filling the
        // whole window darkens only the top 26 units.
        g.setGradientFill (topShade);
        g.fillRect (window);
        juce::ColourGradient leftShade (juce::Colours::black.withAlpha (0.3f), window.getX(), 0.0f, juce::Colours::transparentBlack, window.getX() + 18.0f, 0.0f, false);
        g.setGradientFill (leftShade);
        g.fillRect (window);

        // A broad reflection across the upper left of the glass, and a narrow one beside it.
        juce::Path broad;
        broad.addQuadrilateral (window.getX(), window.getY(), window.getX() + 250.0f, window.getY(), window.getX() + 90.0f, window.getBottom(), window.getX(), window.getBottom());
        juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.16f), window.getX(), window.getY(), juce::Colours::white.withAlpha (0.02f), window.getX() + 160.0f, window.getBottom(), false);
        g.setGradientFill (sheen);
        g.fillPath (broad);

        juce::Path narrow;
        // Both of its sides lean left by 160 units from top to bottom, like the broad reflection's
        // right side, so the gap between the two stays 25 units wide.
        narrow.addQuadrilateral (window.getX() + 275.0f, window.getY(), window.getX() + 310.0f, window.getY(), window.getX() + 150.0f, window.getBottom(), window.getX() + 115.0f, window.getBottom());
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        g.fillPath (narrow);
    }
} // namespace

//==============================================================================
float MeterPainter::needleAngle (float reductionDb)
{
    // Half linear in dB, half in amplitude, as a moving-coil movement on a rectified
    // control voltage reads: the first few dB are spread wide, the deep end is closer.
    const auto db = juce::jlimit (0.0f, fullScaleDb, reductionDb);
    // Falls evenly from 1 at no reduction to 0 at full scale.
    const auto linear = 1.0f - db / fullScaleDb;
    // The amplitude left at full scale. Subtracting it and dividing by what remains stretches the
    // amplitude term to run from exactly 1 to exactly 0, so both halves of the mix meet at the
    // ends of the scale.
    const auto floor = std::pow (10.0f, -fullScaleDb / 20.0f);
    const auto amplitude = (std::pow (10.0f, -db / 20.0f) - floor) / (1.0f - floor);
    const auto position = 0.5f * linear + 0.5f * amplitude;
    // No reduction rests at +46 degrees, on the right, and full scale at -46. With a full scale of
    // 20 dB, 10 dB gives linear 0.5, amplitude 0.24 and position 0.37, so about -12 degrees. The
    // first dB moves the needle about 7.9 degrees, the last about 2.9.
    return juce::degreesToRadians (-46.0f + 92.0f * position);
}

// Everything that does not move is rendered here, once, into two images. The size and lit state
// have to be set first, because both drawing calls read them.
MeterPainter::MeterPainter (const Fonts& fonts, bool isLit, int w, int h)
    : lit (isLit)
    , width (w)
    , height (h)
{
    drawBack (fonts);
    drawFront (fonts);

    // The frame is drawn over the panel lamp, which must stay visible.
    back.clear (lampHole.transformedBy (toPixels()).getSmallestIntegerContainer());
}

// One factor for both axes, taken from the width alone, so circles stay round. The height has to
// be in proportion: a width of 379 halves the units and needs a height of 270.
juce::AffineTransform MeterPainter::toPixels() const
{
    return juce::AffineTransform::scale ((float) width / designWidth);
}

void MeterPainter::drawBack (const Fonts& fonts)
{
    back = newImage (width, height);
    juce::Graphics g (back);
    // Comes before addTransform because the shadow image is already at pixel size.
    drawShadow (g, (float) width / designWidth, width, height);
    g.addTransform (toPixels());

    const auto palette = paletteFor (lit);
    drawBezel (g);
    drawFace (g, palette, lit);
    drawScale (g, fonts, palette);
}

// Kept apart from the back so that frame() can slip the needle between them: over the scale, but
// under the cover and the glass.
void MeterPainter::drawFront (const Fonts& fonts)
{
    front = newImage (width, height);
    juce::Graphics g (front);
    g.addTransform (toPixels());
    drawPivotCover (g, fonts, lit);
    drawGlass (g);
}

juce::Image MeterPainter::frame (int index) const
{
    // A juce::Image shares its pixels when it is assigned. Without a real copy, each needle would
    // be drawn into the back and show up in later frames.
    auto image = back.createCopy();
    {
        juce::Graphics g (image);
        g.addTransform (toPixels());
        g.reduceClipRegion (windowShape());

        // The index counts tenths of a decibel, so 37 means 3.7 dB. An index out of range gives
        // the first or last frame.
        const auto angle = needleAngle ((float) juce::jlimit (0, numFrames - 1, index) / 10.0f);
        juce::Path needle;
        // Built pointing straight up from the origin, where y is negative, so that rotating it
        // about the origin and then moving it to the pivot turns it around its own base.
        needle.addTriangle (-2.2f, -120.0f, 2.2f, -120.0f, 0.0f, -needleTip);
        needle.addRectangle (-2.2f, -120.0f, 4.4f, 120.0f);
        const auto place = juce::AffineTransform::rotation (angle).translated (pivot);

        // Its shadow on the face: a few widening translucent copies, offset down-right.
        for (int i = 0; i < 4; ++i)
        {
            // The copies are 1, 1.7, 2.4 and 3.1 times the needle's width, and where all four
            // overlap the lit alpha of 0.07 builds up to about 0.25. Widening comes before
            // rotation, so it acts across the shaft; the offset comes after, so the shadow falls
            // the same way at every angle.
            g.setColour (juce::Colours::black.withAlpha (lit ? 0.07f : 0.05f));
            g.fillPath (needle, juce::AffineTransform::scale (1.0f + 0.7f * (float) i, 1.0f).rotated (angle).translated (pivot.translated (5.0f, 7.0f)));
        }

        g.setColour (juce::Colour (0xff0d0c0b));
        g.fillPath (needle, place);
    }

    // A fresh context, without the transform and clip used for the needle, because the front is
    // already at pixel size and has to be laid on whole.
    juce::Graphics g (image);
    g.drawImageAt (front, 0, 0);
    return image;
}

} // namespace ambrel::artwork
