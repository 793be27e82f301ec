// Drawing the renderer's level plot.
#include "LevelPlot.h"

#include <cmath>

namespace ambrel::render
{
namespace
{
    // Both panels take their width from imageWidth, but their vertical positions in
    // drawLevelPlot() are fixed numbers. A smaller imageHeight would cut off the time labels below
    // the lower panel.
    constexpr int imageWidth = 1600;
    constexpr int imageHeight = 1000;

    namespace Colours
    {
        const juce::Colour background { 0xffffffff };
        const juce::Colour panel { 0xfffafafa };
        const juce::Colour frame { 0xff9aa0a6 };
        const juce::Colour grid { 0xffe3e6e8 };
        const juce::Colour text { 0xff202124 };
        const juce::Colour secondaryText { 0xff5f6368 };
        // The next three colours serve both the curves and the legend swatches, which keeps the
        // two matched.
        const juce::Colour input { 0xff4a78b0 };
        const juce::Colour output { 0xffe8710a };
        const juce::Colour reduction { 0xffc62828 };
    } // namespace Colours

    //==============================================================================
    struct Fonts
    {
        // Either pointer stays null when AMBREL_FONT_DIR is undefined or its file cannot be
        // loaded. plain() and heavy() test for that and fall back to JUCE's default font, so a
        // plot is still drawn.
        juce::Typeface::Ptr regular, bold;

        Fonts()
        {
#ifdef AMBREL_FONT_DIR
            const juce::File folder (AMBREL_FONT_DIR);
            regular = load (folder.getChildFile ("NimbusSans-Regular.otf"));
            bold = load (folder.getChildFile ("NimbusSans-Bold.otf"));
#endif
        }

        juce::Font plain (float height) const { return regular != nullptr ? juce::Font (regular).withHeight (height) : juce::Font (height); }
        juce::Font heavy (float height) const { return bold != nullptr ? juce::Font (bold).withHeight (height) : juce::Font (height, juce::Font::bold); }

    private:
        static juce::Typeface::Ptr load (const juce::File& file)
        {
            juce::MemoryBlock data;

            if (! file.loadFileAsData (data))
                return nullptr;

            return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
        }
    };

    //==============================================================================
    /** Summary of the windows that fall into one horizontal step of the plot. */
    struct Bin
    {
        // Time at the middle of the bin, measured from the start of the file.
        float seconds = 0.0f;
        float inputMin = 0.0f, inputMean = 0.0f, inputMax = 0.0f;
        float outputMin = 0.0f, outputMean = 0.0f, outputMax = 0.0f;
        float reductionMin = 0.0f, reductionMean = 0.0f, reductionMax = 0.0f;
        // False when no window in the bin had a reduction value. reductionMin and reductionMax are
        // then still infinities, so check this flag before using them.
        bool hasReduction = false;
    };

    // Averages levels as power, not as decibels, and takes the root to get back to an amplitude.
    // Windows at 0 dB and -20 dB have powers 1 and 0.01, whose mean of 0.505 is about -3 dB, where
    // averaging the decibels would give -10 dB.
    float powerMeanDb (double powerSum, int count)
    {
        return toDecibels (std::sqrt (powerSum / juce::jmax (1, count)));
    }

    /** At most maxBins bins: a long file is summarised, a short one keeps every window. */
    std::vector<Bin> makeBins (const LevelHistory& history, int maxBins)
    {
        const auto& windows = history.getWindows();
        const auto numWindows = (int) windows.size();
        // An empty history gives zero bins, so the loop below never runs and never divides by
        // numBins.
        const auto numBins = juce::jmin (numWindows, maxBins);
        std::vector<Bin> bins ((size_t) numBins);

        for (int b = 0; b < numBins; ++b)
        {
            // Each bin ends where the next begins, so no window is lost or counted twice, and
            // since there are never more bins than windows, none is empty. Ten windows in four
            // bins split at 0, 2, 5, 7 and 10. The product is formed in 64 bits because b *
            // numWindows can exceed an int for a long file.
            const auto first = (int) ((juce::int64) b * numWindows / numBins);
            const auto last = (int) ((juce::int64) (b + 1) * numWindows / numBins);
            auto& bin = bins[(size_t) b];
            // With 10 ms windows, a bin covering windows 2 to 4 has first = 2 and last = 5, which
            // puts it at 0.035 s.
            bin.seconds = (float) (0.5 * (first + last) * history.getWindowSeconds());
            // Starting from opposite infinities lets the first window set both limits, whatever
            // its level.
            bin.inputMin = bin.outputMin = bin.reductionMin = std::numeric_limits<float>::infinity();
            bin.inputMax = bin.outputMax = bin.reductionMax = -std::numeric_limits<float>::infinity();

            double inputPower = 0.0, outputPower = 0.0, reductionSum = 0.0;
            int reductionCount = 0;

            for (int w = first; w < last; ++w)
            {
                const auto& window = windows[(size_t) w];
                bin.inputMin = juce::jmin (bin.inputMin, window.inputDb);
                bin.inputMax = juce::jmax (bin.inputMax, window.inputDb);
                bin.outputMin = juce::jmin (bin.outputMin, window.outputDb);
                bin.outputMax = juce::jmax (bin.outputMax, window.outputDb);
                // Decibels become power here for powerMeanDb(). A level of minus infinity adds
                // zero, so silence lowers the mean without spoiling the sum.
                inputPower += std::pow (10.0, window.inputDb / 10.0);
                outputPower += std::pow (10.0, window.outputDb / 10.0);

                // NaN marks a window without a reduction value. One NaN in the sum would make the
                // whole mean NaN, so such windows are left out and counted separately. Reduction
                // is averaged directly in decibels, unlike the levels.
                if (! std::isnan (window.reductionDb))
                {
                    bin.reductionMin = juce::jmin (bin.reductionMin, window.reductionDb);
                    bin.reductionMax = juce::jmax (bin.reductionMax, window.reductionDb);
                    reductionSum += window.reductionDb;
                    ++reductionCount;
                }
            }

            bin.inputMean = powerMeanDb (inputPower, last - first);
            bin.outputMean = powerMeanDb (outputPower, last - first);
            bin.hasReduction = reductionCount > 0;
            bin.reductionMean = bin.hasReduction ? (float) (reductionSum / reductionCount) : 0.0f;
        }

        return bins;
    }

    //==============================================================================
    /** A step of 1, 2 or 5 times a power of ten that gives about the wanted tick count. */
    double niceStep (double span, int wantedTicks)
    {
        // The span must be positive, since the logarithm below has no finite value for zero. A
        // wanted count below one is treated as one.
        const auto rough = span / juce::jmax (1, wantedTicks);
        const auto magnitude = std::pow (10.0, std::floor (std::log10 (rough)));

        // The rough step is rounded up, which keeps the number of steps at or below the wanted
        // count. A span of 36 with 8 ticks gives 4.5, magnitude 1, and so a step of 5.
        for (auto factor : { 1.0, 2.0, 5.0 })
            if (rough <= factor * magnitude)
                return factor * magnitude;

        // Reached when the rough step lies between 5 and 10 times the magnitude: 0.07 has
        // magnitude 0.01 and becomes 0.1.
        return 10.0 * magnitude;
    }

    /** Time steps that read well on a clock: seconds, then 10 s, 15 s, 30 s and minutes. */
    double niceTimeStep (double span, int wantedTicks)
    {
        if (span <= 60.0)
            return niceStep (span, wantedTicks);

        // Takes the first step that needs no more than wantedTicks intervals. For 200 s and 12
        // ticks, 10 s needs 20 and 15 s needs 13.3, so 30 s is chosen. The list must stay in
        // ascending order.
        for (auto step : { 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 900.0, 1800.0, 3600.0 })
            if (span / step <= wantedTicks)
                return step;

        // With 12 ticks this is reached only beyond 12 hours, where even hourly steps are too
        // many.
        return niceStep (span, wantedTicks);
    }

    // Clock labels count minutes without folding them into hours, so 3700 s reads 61:40. Plain
    // labels take their decimals from the step, so that neighbouring ticks differ: a step of 0.05
    // s gets two.
    juce::String timeLabel (double seconds, double step, bool asClock)
    {
        if (asClock)
        {
            const auto whole = juce::roundToInt (seconds);
            return juce::String (whole / 60) + ":" + juce::String (whole % 60).paddedLeft ('0', 2);
        }

        const auto decimals = step >= 1.0 ? 0 : (step >= 0.1 ? 1 : (step >= 0.01 ? 2 : 3));
        return decimals == 0 ? juce::String (juce::roundToInt (seconds)) : juce::String (seconds, decimals);
    }

    //==============================================================================
    /** Maps time and dB onto one panel's rectangle. */
    struct Axes
    {
        juce::Rectangle<float> area;
        // Must be greater than zero because x() divides by it. Likewise topDb must lie above
        // bottomDb for y().
        double duration;
        float topDb, bottomDb;

        float x (double seconds) const { return area.getX() + (float) (seconds / duration) * area.getWidth(); }

        float y (float db) const
        {
            // Values outside the range are pinned to the panel's edge, so curves cannot leave it.
            // Plus infinity goes to the top, while minus infinity and NaN go to the bottom. With a
            // range of 0 to -90 dB, -45 dB lands halfway down.
            const auto clamped = std::isfinite (db) ? juce::jlimit (bottomDb, topDb, db) : (db > 0.0f ? topDb : bottomDb);
            return area.getY() + (topDb - clamped) / (topDb - bottomDb) * area.getHeight();
        }
    };

    // Fills the panel, so it has to run before the time grid and the curves of the same panel, or
    // it would paint over them.
    void drawPanelFrame (juce::Graphics& g, const Axes& axes, const Fonts& fonts, double dbStep, const juce::String& unitTitle, bool reductionPanel)
    {
        g.setColour (Colours::panel);
        g.fillRect (axes.area);

        g.setFont (fonts.plain (15.0f));

        // Lines fall on multiples of dbStep rather than on the panel's bottom: for a bottom of -36
        // and a step of 5, the first is at -35. The small tolerance keeps the top line when
        // repeated addition overshoots slightly.
        for (auto db = std::ceil (axes.bottomDb / dbStep) * dbStep; db <= axes.topDb + 1.0e-3; db += dbStep)
        {
            const auto y = axes.y ((float) db);
            g.setColour (Colours::grid);
            g.drawHorizontalLine (juce::roundToInt (y), axes.area.getX(), axes.area.getRight());

            // Gain reduction reads as a positive amount, downwards from 0.
            const auto value = reductionPanel ? -db : db;
            // Negating 0 gives negative zero, so a value that rounds to zero is replaced by plain
            // 0 before it is formatted.
            const auto label = juce::String (juce::roundToInt (value) == 0 ? 0.0 : value, dbStep < 1.0 ? 1 : 0);
            g.setColour (Colours::secondaryText);
            g.drawText (label, juce::Rectangle<float> (axes.area.getX() - 58.0f, y - 9.0f, 50.0f, 18.0f), juce::Justification::centredRight);
        }

        // Restores the graphics state on return. Without it the rotation below would also apply to
        // everything drawn later.
        juce::Graphics::ScopedSaveState state (g);
        g.setColour (Colours::text);
        g.setFont (fonts.plain (16.0f));
        // A quarter turn anticlockwise about the title's own centre makes it read upwards. Its
        // rectangle is therefore laid out unrotated, with the panel's height as its width.
        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, axes.area.getX() - 72.0f, axes.area.getCentreY()));
        g.drawText (unitTitle,
                    juce::Rectangle<float> (axes.area.getHeight(), 20.0f).withCentre ({ axes.area.getX() - 72.0f, axes.area.getCentreY() }),
                    juce::Justification::centred);
    }

    void drawTimeGrid (juce::Graphics& g, const Axes& axes, const Fonts& fonts, bool withLabels)
    {
        const auto step = niceTimeStep (axes.duration, 12);
        // Above 120 s, twelve ticks force a step of at least 15 whole seconds, so the m:ss labels
        // lose no fraction.
        const auto asClock = axes.duration > 120.0;
        g.setFont (fonts.plain (15.0f));

        // The tolerance keeps a last line that falls exactly on the end of the file, despite
        // rounding in the running sum.
        for (auto t = 0.0; t <= axes.duration + 1.0e-9; t += step)
        {
            const auto x = axes.x (t);
            g.setColour (Colours::grid);
            g.drawVerticalLine (juce::roundToInt (x), axes.area.getY(), axes.area.getBottom());

            if (withLabels)
            {
                g.setColour (Colours::secondaryText);
                g.drawText (timeLabel (t, step, asClock), juce::Rectangle<float> (80.0f, 18.0f).withCentre ({ x, axes.area.getBottom() + 16.0f }), juce::Justification::centred);
            }
        }

        if (withLabels)
        {
            g.setColour (Colours::text);
            g.setFont (fonts.plain (16.0f));
            g.drawText (asClock ? "time (min:s)" : "time (s)",
                        juce::Rectangle<float> (200.0f, 20.0f).withCentre ({ axes.area.getCentreX(), axes.area.getBottom() + 42.0f }),
                        juce::Justification::centred);
        }
    }

    /** A filled band from min to max and a line through the mean. */
    template <typename MinFn, typename MeanFn, typename MaxFn, typename UseFn>
    void drawSeries (juce::Graphics& g, const Axes& axes, const std::vector<Bin>& bins, juce::Colour colour, float bandAlpha, MinFn lowOf, MeanFn meanOf, MaxFn highOf, UseFn uses)
    {
        juce::Path band, line;
        std::vector<juce::Point<float>> lower;

        // Completes the current stretch of band. The path has run left to right along the highs,
        // so the stored lows are added in reverse to come back to the start. With no stored points
        // it does nothing, which makes consecutive skipped bins harmless.
        const auto closeBand = [&]
        {
            for (auto it = lower.rbegin(); it != lower.rend(); ++it)
                band.lineTo (*it);

            if (! lower.empty())
                band.closeSubPath();

            lower.clear();
        };

        auto drawing = false;

        for (const auto& bin : bins)
        {
            // A skipped bin ends the stretch, and the next used one starts new subpaths, so
            // neither band nor line bridges the gap.
            if (! uses (bin))
            {
                closeBand();
                drawing = false;
                continue;
            }

            const auto x = axes.x (bin.seconds);
            const juce::Point<float> high { x, axes.y (highOf (bin)) }, mean { x, axes.y (meanOf (bin)) };

            if (drawing)
            {
                band.lineTo (high);
                line.lineTo (mean);
            }
            else
            {
                band.startNewSubPath (high);
                line.startNewSubPath (mean);
                drawing = true;
            }

            lower.push_back ({ x, axes.y (lowOf (bin)) });
        }

        // The last stretch has no skipped bin after it to close it.
        closeBand();

        // The translucent band goes first so that the solid mean line stays clear on top of it.
        g.setColour (colour.withAlpha (bandAlpha));
        g.fillPath (band);
        g.setColour (colour);
        g.strokePath (line, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    /** One row of swatches and names, right-aligned to the given point, above the panels
        so that it never hides any data. */
    void drawLegend (juce::Graphics& g, const Fonts& fonts, juce::Point<float> rightCentre, const std::vector<std::pair<juce::String, juce::Colour>>& entries)
    {
        const auto font = fonts.plain (17.0f);
        g.setFont (font);
        auto x = rightCentre.x;

        // Works from the last entry leftwards, because the right edge is fixed and the widths are
        // known only once each name is measured. The entries still read in their given order.
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        {
            const auto& [name, colour] = *it;
            const auto textWidth = font.getStringWidthFloat (name) + 4.0f;
            x -= textWidth;
            g.setColour (Colours::text);
            g.drawText (name, juce::Rectangle<float> (x, rightCentre.y - 11.0f, textWidth, 22.0f), juce::Justification::centredLeft);

            // Makes room for a swatch 28 wide and a gap of 8 before the name. The swatch imitates
            // a curve, with a pale band and a solid line through its middle.
            x -= 36.0f;
            g.setColour (colour.withAlpha (0.25f));
            g.fillRect (juce::Rectangle<float> (x, rightCentre.y - 7.0f, 28.0f, 14.0f));
            g.setColour (colour);
            g.fillRect (juce::Rectangle<float> (x, rightCentre.y - 1.25f, 28.0f, 2.5f));
            x -= 26.0f;
        }
    }

    //==============================================================================
    /** The level range: from the loudest window (at least 0 dBFS) down far enough to
        show the quiet passages, but no further than 90 dB. */
    std::pair<float, float> levelRange (const std::vector<Bin>& bins)
    {
        // Starting at zero keeps the top at 0 dBFS or above, even for a quiet file or an empty
        // list of bins.
        auto loudest = 0.0f, quietest = 0.0f;

        for (auto& bin : bins)
        {
            for (auto db : { bin.inputMean, bin.outputMean, bin.inputMax, bin.outputMax })
                if (std::isfinite (db))
                    loudest = juce::jmax (loudest, db);

            // Only the means count towards the bottom, so one brief dip inside a bin does not
            // stretch the scale. Infinite levels are passed over, as they would leave no usable
            // range.
            for (auto db : { bin.inputMean, bin.outputMean })
                if (std::isfinite (db))
                    quietest = juce::jmin (quietest, db);
        }

        const auto top = std::ceil (loudest / 6.0f) * 6.0f;
        // Both ends are multiples of 6 dB, and the panel spans between 36 and 90 dB. A loudest
        // level of 1.2 and a quietest mean of -40 give a top of 6, and -43 rounded down to -48.
        const auto bottom = juce::jlimit (top - 90.0f, top - 36.0f, std::floor ((quietest - 3.0f) / 6.0f) * 6.0f);
        return { top, bottom };
    }

    // The depth of the reduction panel as a positive number: the deepest value plus half a decibel
    // of margin, rounded up to a multiple of 3 and at least 6. A maximum of 8.7 becomes 9.2 and
    // then 12.
    float reductionRange (const std::vector<Bin>& bins)
    {
        auto deepest = 0.0f;

        for (auto& bin : bins)
            if (bin.hasReduction)
                deepest = juce::jmax (deepest, bin.reductionMax);

        return juce::jmax (6.0f, std::ceil ((deepest + 0.5f) / 3.0f) * 3.0f);
    }

    void drawTitle (juce::Graphics& g, const Fonts& fonts, const juce::String& fileName, const juce::String& settings, double duration)
    {
        const auto dash = juce::String::fromUTF8 ("\xe2\x80\x94");
        g.setColour (Colours::text);
        g.setFont (fonts.heavy (28.0f));
        // The width stops well short of the right edge because the legend shares this row.
        g.drawText ("Marrow Ambrel  " + dash + "  " + fileName, juce::Rectangle<float> (110.0f, 18.0f, imageWidth - 600.0f, 34.0f), juce::Justification::centredLeft);
        g.setColour (Colours::secondaryText);
        g.setFont (fonts.plain (18.0f));
        g.drawText (settings + "   |   " + juce::String (duration, 2) + " s",
                    juce::Rectangle<float> (110.0f, 54.0f, imageWidth - 150.0f, 24.0f),
                    juce::Justification::centredLeft);
    }

    /** Shades the area between no reduction and the mean reduction, as a meter reads. */
    void shadeReduction (juce::Graphics& g, const Axes& axes, const std::vector<Bin>& bins)
    {
        juce::Path area;
        auto drawing = false;
        auto lastX = 0.0f;

        // Drops from the last point straight to the 0 dB line and closes the outline there. It
        // runs at each gap and once after the loop, and the flag makes a repeated call do nothing.
        const auto close = [&]
        {
            if (drawing)
            {
                area.lineTo (lastX, axes.y (0.0f));
                area.closeSubPath();
            }

            drawing = false;
        };

        for (const auto& bin : bins)
        {
            if (! bin.hasReduction)
            {
                close();
                continue;
            }

            const auto x = axes.x (bin.seconds);

            if (! drawing)
                area.startNewSubPath (x, axes.y (0.0f));

            // Reduction is held as a positive amount, while the panel's axis runs from 0 down to a
            // negative bottom, hence the minus sign.
            area.lineTo (x, axes.y (-bin.reductionMean));
            lastX = x;
            drawing = true;
        }

        close();
        g.setColour (Colours::reduction.withAlpha (0.14f));
        g.fillPath (area);
    }
} // namespace

//==============================================================================
juce::Image drawLevelPlot (const LevelHistory& history, const juce::String& fileName, const juce::String& settings)
{
    const Fonts fonts;
    juce::Image image (juce::Image::RGB, imageWidth, imageHeight, true);
    juce::Graphics g (image);
    g.fillAll (Colours::background);

    const auto& windows = history.getWindows();
    // An empty history still gets the length of one window, which keeps the division in Axes::x()
    // valid.
    const auto duration = juce::jmax (history.getWindowSeconds(), (double) windows.size() * history.getWindowSeconds());

    // Both areas share their left edge and width, so a moment in time sits at the same x in both
    // panels.
    const juce::Rectangle<float> levelArea (110.0f, 100.0f, imageWidth - 150.0f, 500.0f);
    const juce::Rectangle<float> reductionArea (110.0f, 640.0f, imageWidth - 150.0f, 270.0f);

    // One bin per pixel of panel width at most, since finer detail could not be seen.
    const auto bins = makeBins (history, (int) levelArea.getWidth());
    const auto [top, bottom] = levelRange (bins);
    const Axes level { levelArea, duration, top, bottom };
    const Axes reduction { reductionArea, duration, 0.0f, -reductionRange (bins) };

    drawTitle (g, fonts, fileName, settings, duration);

    // The 10 ms in this title is fixed text, whereas the window length comes from the history, so
    // the two must be kept in step.
    drawPanelFrame (g, level, fonts, niceStep (top - bottom, 8), "level (dBFS, RMS over 10 ms)", false);
    drawTimeGrid (g, level, fonts, false);
    drawSeries (
        g,
        level,
        bins,
        Colours::input,
        0.22f,
        [] (const Bin& b)
        { return b.inputMin; },
        [] (const Bin& b)
        { return b.inputMean; },
        [] (const Bin& b)
        { return b.inputMax; },
        [] (const Bin&)
        { return true; });
    // Drawn after the input, so the output lies on top where the curves overlap.
    drawSeries (
        g,
        level,
        bins,
        Colours::output,
        0.22f,
        [] (const Bin& b)
        { return b.outputMin; },
        [] (const Bin& b)
        { return b.outputMean; },
        [] (const Bin& b)
        { return b.outputMax; },
        [] (const Bin&)
        { return true; });

    drawPanelFrame (g, reduction, fonts, niceStep (-reduction.bottomDb, 6), "gain reduction (dB)", true);
    drawTimeGrid (g, reduction, fonts, true);
    shadeReduction (g, reduction, bins);
    // Negation swaps the edges: the smallest reduction is the upper one here, although it is
    // passed as the low. The filled shape is the same either way round. Bins without reduction
    // leave gaps.
    drawSeries (
        g,
        reduction,
        bins,
        Colours::reduction,
        0.25f,
        [] (const Bin& b)
        { return -b.reductionMin; },
        [] (const Bin& b)
        { return -b.reductionMean; },
        [] (const Bin& b)
        { return -b.reductionMax; },
        [] (const Bin& b)
        { return b.hasReduction; });
    drawLegend (g, fonts, { levelArea.getRight(), 35.0f }, { { "input", Colours::input }, { "output", Colours::output }, { "gain reduction", Colours::reduction } });

    // The borders come last so that grid lines and fills reaching the panel edges do not cover
    // them.
    g.setColour (Colours::frame);
    g.drawRect (levelArea, 1.0f);
    g.drawRect (reductionArea, 1.0f);

    return image;
}
} // namespace ambrel::render
