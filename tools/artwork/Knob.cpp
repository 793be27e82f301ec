// The knob strips: one skirted bakelite knob drawn at 101 pointer positions on an 11 x 10 grid.
#include "Artwork.h"

#include <cmath>

namespace ambrel::artwork
{
namespace
{
    constexpr float capRadius = 52.0f;
    constexpr int flutes = 26;
    // JUCE measures these angles clockwise from twelve o'clock, so -45 degrees is the upper left.
    const auto lightAngle = juce::degreesToRadians (-45.0f); // light from the upper left

    juce::Rectangle<float> disc (juce::Point<float> centre, float radius)
    {
        return juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);
    }

    // Draws one position of a skirted bakelite knob. The lighting (gradients, specular
    // highlight, shadow) stays put while the flutes and the pointer turn.
    class KnobPainter
    {
    public:
        // The shadow does not turn with the knob, so it is made once here and reused by each
        // frame. It is shifted right and down, away from the light.
        explicit KnobPainter (juce::Rectangle<int> cellSize)
            : width (cellSize.getWidth())
            , height (cellSize.getHeight())
            , centre ((float) width * 0.5f, (float) height * 0.5f)
        {
            auto silhouette = newImage (width, height);
            {
                // The inner scope ends the Graphics before softShadow reads the image, so that the
                // drawing is complete by then.
                juce::Graphics g (silhouette);
                g.setColour (juce::Colours::black);
                g.fillEllipse (disc (centre.translated (4.0f, 9.0f), knobRadius));
            }
            shadow = softShadow (silhouette, 8, juce::Colours::black.withAlpha (0.75f));
        }

        // Layers go down from back to front, and the order matters: the cap covers the inner part
        // of the skirt's dark ring, and the highlight falls across the pointer as well. The parts
        // that take no angle look the same in every frame.
        juce::Image frame (int index) const
        {
            auto image = newImage (width, height);
            juce::Graphics g (image);
            // The index runs from 0 to knobFrames - 1 and becomes a proportion from 0 to 1: with
            // 101 frames, index 50 gives 0.5. The casts keep the division from truncating to 0.
            const auto angle = knobAngle ((float) index / (float) (knobFrames - 1));

            g.drawImageAt (shadow, 0, 0);
            drawSkirt (g);
            drawSkirtPointer (g, angle);
            drawCap (g, angle);
            drawCapPointer (g, angle);
            drawSpecular (g);
            return image;
        }

    private:
        void drawSkirt (juce::Graphics& g) const
        {
            juce::ColourGradient body (juce::Colour (0xff4a3f37), centre.translated (-40.0f, -50.0f), juce::Colour (0xff0b0908), centre.translated (45.0f, 60.0f), false);
            body.addColour (0.45, juce::Colour (0xff1d1814));
            g.setGradientFill (body);
            g.fillEllipse (disc (centre, knobRadius));

            // A glossy rim: bright on the lit side, fading to nothing on the far side.
            juce::ColourGradient rim (juce::Colours::white.withAlpha (0.45f), centre.translated (-50.0f, -50.0f), juce::Colours::transparentWhite, centre.translated (20.0f, 20.0f), false);
            g.setGradientFill (rim);
            g.drawEllipse (disc (centre, knobRadius - 1.5f), 2.0f);

            // The skirt slopes down from the cap; a soft dark ring where it meets it.
            juce::ColourGradient slope (juce::Colours::black.withAlpha (0.0f), centre, juce::Colours::black.withAlpha (0.55f), centre.translated (0.0f, capRadius + 6.0f), true);
            // Clear out to 0.75 of the 58-pixel radius, or 43.5 pixels, then darkening to the
            // edge. The cap hides most of the inner part, so what shows is the band from about 52
            // to 58 pixels.
            slope.addColour (0.75, juce::Colours::black.withAlpha (0.0f));
            g.setGradientFill (slope);
            g.fillEllipse (disc (centre, capRadius + 6.0f));
        }

        void drawSkirtPointer (juce::Graphics& g, float angle) const
        {
            juce::Path wedge;
            // The wedge is built around the origin pointing up: its base lies 2 pixels inside the
            // skirt's rim and its tip 3 pixels outside the cap. Rotation must come before the move
            // to the centre, or the wedge would swing around the cell's corner.
            wedge.addTriangle (-4.5f, -knobRadius + 2.0f, 4.5f, -knobRadius + 2.0f, 0.0f, -capRadius - 3.0f);
            const auto place = juce::AffineTransform::rotation (angle).translated (centre);

            g.setColour (juce::Colours::black.withAlpha (0.6f));
            // Shifted after the rotation, so the shadow falls to the lower right whatever the
            // angle.
            g.fillPath (wedge, place.translated (0.8f, 1.2f));
            g.setColour (juce::Colour (0xfff1e7cf));
            g.fillPath (wedge, place);
        }

        // Traces the cap's edge as a polygon with 12 points to a flute, 312 in all. Subtracting
        // the pointer's angle inside the cosine makes the flutes turn with it and keeps one crest
        // in line with the pointer.
        juce::Path flutedOutline (float angle) const
        {
            juce::Path outline;
            constexpr int steps = flutes * 12;

            for (int i = 0; i <= steps; ++i)
            {
                const auto theta = juce::MathConstants<float>::twoPi * (float) i / (float) steps;
                // 1 on a crest and 0 in a groove, so the radius swings between 52 and 48.8 pixels.
                // Flutes are about 13.8 degrees apart; half of that from a crest the cosine is -1
                // and the radius 48.8.
                const auto scallop = 0.5f + 0.5f * std::cos ((float) flutes * (theta - angle));
                const auto point = centre.getPointOnCircumference (capRadius - 3.2f * (1.0f - scallop), theta);

                if (i == 0)
                    outline.startNewSubPath (point);
                else
                    outline.lineTo (point);
            }

            outline.closeSubPath();
            return outline;
        }

        void drawCap (juce::Graphics& g, float angle) const
        {
            const auto outline = flutedOutline (angle);

            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.fillPath (outline, juce::AffineTransform::translation (1.5f, 3.0f));

            juce::ColourGradient body (juce::Colour (0xff3b322c), centre.translated (-30.0f, -38.0f), juce::Colour (0xff0d0b0a), centre.translated (32.0f, 40.0f), false);
            g.setGradientFill (body);
            g.fillPath (outline);

            // Each flute's crest catches the light according to which way it faces.
            for (int i = 0; i < flutes; ++i)
            {
                // The same phase as flutedOutline, so each line sits on a crest; the two must
                // change together.
                const auto theta = angle + juce::MathConstants<float>::twoPi * (float) i / (float) flutes;
                const auto facing = std::cos (theta - lightAngle);
                const auto inner = centre.getPointOnCircumference (capRadius - 9.0f, theta);
                const auto outer = centre.getPointOnCircumference (capRadius - 0.8f, theta);
                // A crest facing the light gets alpha 0.35. Those turned away are clamped to 0.05,
                // since a negative cosine would otherwise lower the alpha below that. With the
                // pointer straight up, crest 0 is 45 degrees off the light and gets about 0.26.
                g.setColour (juce::Colours::white.withAlpha (0.05f + 0.3f * juce::jmax (0.0f, facing)));
                g.drawLine ({ inner, outer }, 1.6f);
            }

            // The domed top, inside the fluted band.
            const auto top = disc (centre, capRadius - 9.0f);
            // The radial gradient starts up and to the left of the middle, which makes the flat
            // disc look domed towards the light.
            juce::ColourGradient dome (juce::Colour (0xff4d4239), centre.translated (-16.0f, -20.0f), juce::Colour (0xff110e0c), centre.translated (26.0f, 30.0f), true);
            dome.addColour (0.5, juce::Colour (0xff241e1a));
            g.setGradientFill (dome);
            g.fillEllipse (top);

            juce::ColourGradient edge (juce::Colours::white.withAlpha (0.28f), top.getTopLeft(), juce::Colours::black.withAlpha (0.5f), top.getBottomRight(), false);
            g.setGradientFill (edge);
            g.drawEllipse (top, 1.2f);
        }

        void drawCapPointer (juce::Graphics& g, float angle) const
        {
            // An engraved line from near the middle to the edge of the dome, paint-filled.
            juce::Path line;
            // Runs from 41 to 15 pixels above the origin, ending 2 pixels short of the dome's
            // 43-pixel edge. The corner radius is half the width, so both ends are round.
            line.addRoundedRectangle (-2.4f, -(capRadius - 11.0f), 4.8f, capRadius - 26.0f, 2.4f);
            const auto place = juce::AffineTransform::rotation (angle).translated (centre);

            g.setColour (juce::Colours::black.withAlpha (0.7f));
            // The dark copy is shifted towards the light, opposite to the skirt pointer's shadow,
            // so the line looks sunk in rather than raised.
            g.fillPath (line, place.translated (-0.7f, -1.0f));
            g.setColour (juce::Colour (0xffeadfc4));
            g.fillPath (line, place);
        }

        void drawSpecular (juce::Graphics& g) const
        {
            const auto spot = centre.translated (-17.0f, -21.0f);
            juce::ColourGradient glint (juce::Colours::white.withAlpha (0.42f), spot, juce::Colours::transparentWhite, spot.translated (20.0f, 0.0f), true);
            g.setGradientFill (glint);
            g.fillEllipse (juce::Rectangle<float> (40.0f, 30.0f).withCentre (spot));

            // Fades out on the diagonal through the centre and stays clear beyond it, so only the
            // upper left half is brightened.
            juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.12f), centre.translated (-30.0f, -30.0f), juce::Colours::transparentWhite, centre, false);
            g.setGradientFill (sheen);
            g.fillEllipse (disc (centre, knobRadius - 3.0f));
        }

        // Members are initialised in this order: centre is computed from width and height, so it
        // must stay below them.
        int width, height;
        juce::Point<float> centre;
        juce::Image shadow;
    };
} // namespace

// Builds a whole painter, shadow included, for a single frame; for many frames, keep one painter
// as drawKnobStrip does.
juce::Image drawKnobFrame (const KnobSpec& knob, int frame)
{
    return KnobPainter (knob.cell()).frame (frame);
}

juce::Image drawKnobStrip (const KnobSpec& knob)
{
    const KnobPainter painter (knob.cell());
    const auto cellW = knob.cell().getWidth();
    const auto cellH = knob.cell().getHeight();

    auto strip = newImage (cellW * knobColumns, cellH * knobRows);
    juce::Graphics g (strip);

    for (int f = 0; f < knobFrames; ++f)
    {
        // Main.cpp cuts frames out of the strip with this same function, so writing and reading
        // agree on the layout. The 11 x 10 grid has 110 cells for 101 frames, which leaves nine
        // without one.
        const auto cell = ui::panel::knobCell (strip.getWidth(), strip.getHeight(), f);
        g.drawImageAt (painter.frame (f), cell.x, cell.y);
    }

    return strip;
}

} // namespace ambrel::artwork
