// ambrel-artwork: draws the editor's embedded images and the meter frame sets.
//
//   ambrel-artwork --images DIR            the twelve PNGs compiled into the plug-in
//   ambrel-artwork --meter DIR             DIR/VUOn and DIR/VUOff, frames 0001..0201
//   ambrel-artwork --contact-sheet FILE    an overview of everything, for review
//   ambrel-artwork --composite FILE        the assembled panel as the editor shows it
//   ambrel-artwork --icons DIR             DIR/NxN/apps/marrow-ambrel.png, the desktop icon
//                                          at each size of the hicolor theme named below

#include "Artwork.h"
#include "FramePng.h"

#include <functional>
#include <iostream>
#include <thread>

namespace
{
namespace art = ambrel::artwork;
namespace panel = ambrel::ui::panel;

// The meter frames keep the meter's design size (758 x 540): the editor scales them to
// the window, and a larger file would cost more to decode than it gains in sharpness.
constexpr int meterFrameWidth = ambrel::ui::panel::meterArea.width;
constexpr int meterFrameHeight = ambrel::ui::panel::meterArea.height;

// The sizes of the icon in the desktop's icon theme, in pixels; cmake/Install.cmake installs
// the same list (ambrel_icon_sizes).
constexpr int iconSizes[] { 16, 22, 24, 32, 48, 64, 128, 256 };

constexpr int compositeMeterFrame = 60;

struct NamedImage
{
    juce::String name;
    juce::Image image;
};

struct Failure
{
    juce::String message;
};

// AMBREL_FONT_DIR comes from the build; the environment may point elsewhere.
juce::File fontDirectory()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("AMBREL_FONT_DIR", {});
    return juce::File (fromEnvironment.isNotEmpty() ? fromEnvironment : juce::String (AMBREL_FONT_DIR));
}

void write (const juce::Image& image, const juce::File& file)
{
    if (! art::writePng (image, file))
        throw Failure { "cannot write " + file.getFullPathName() };
}

//==============================================================================
// Draws the knob strips on a second thread: they are the slowest part, and this
// runs in every clean build.
std::vector<NamedImage> drawEmbeddedImages (const art::Fonts& fonts)
{
    std::array<juce::Image, 3> strips;
    std::thread stripThread ([&strips]
                             {
            for (size_t i = 0; i < strips.size(); ++i)
                strips[i] = art::drawKnobStrip (art::knobSpecs()[i]); });

    const auto& mode = art::layout::modeSwitchArea;
    const auto& link = art::layout::linkSwitchArea;

    std::vector<NamedImage> images {
        { panel::faceplateUnlit.name, art::drawFaceplate (fonts, false) },
        { panel::faceplateLit.name, art::drawFaceplate (fonts, true) },
        { panel::powerDimImage.name, art::drawLamp (art::LampLook::dim) },
        { panel::powerOnImage.name, art::drawLamp (art::LampLook::on) },
        { panel::powerOffImage.name, art::drawLamp (art::LampLook::off) },
        { panel::modeSwitchComp.name, art::drawToggleSwitch (mode.getWidth(), mode.getHeight(), art::layout::modeSwitchPivot, true) },
        { panel::modeSwitchLimit.name, art::drawToggleSwitch (mode.getWidth(), mode.getHeight(), art::layout::modeSwitchPivot, false) },
        { panel::linkSwitchOff.name, art::drawToggleSwitch (link.getWidth(), link.getHeight(), art::layout::linkSwitchPivot, false) },
        { panel::linkSwitchOn.name, art::drawToggleSwitch (link.getWidth(), link.getHeight(), art::layout::linkSwitchPivot, true) },
    };

    stripThread.join();

    for (size_t i = 0; i < strips.size(); ++i)
        images.push_back ({ art::knobSpecs()[i].knob.strip.name, strips[i] });

    return images;
}

void writeImages (const art::Fonts& fonts, const juce::File& directory)
{
    for (const auto& entry : drawEmbeddedImages (fonts))
        write (entry.image, directory.getChildFile (entry.name + ".png"));
}

// "0001.png" for the first frame: the name the editor looks for.
juce::String frameFileName (int index)
{
    return juce::String::formatted (panel::meterFrameFilePattern, index + 1);
}

juce::File frameFile (const juce::File& directory, int index)
{
    return directory.getChildFile (frameFileName (index));
}

// The lit and the unlit set are drawn side by side, one thread each.
void writeMeterFrames (const art::Fonts& fonts, const juce::File& directory)
{
    const art::MeterPainter litPainter (fonts, true, meterFrameWidth, meterFrameHeight);
    const art::MeterPainter unlitPainter (fonts, false, meterFrameWidth, meterFrameHeight);

    const auto writeSet = [] (const art::MeterPainter& painter, const juce::File& folder, juce::String& error)
    {
        for (int i = 0; i < art::MeterPainter::numFrames && error.isEmpty(); ++i)
            if (! art::writePng (painter.frame (i), frameFile (folder, i), art::meterFrameEncoding))
                error = "cannot write " + frameFile (folder, i).getFullPathName();
    };

    const auto litFolder = directory.getChildFile (panel::meterLitFolder);
    const auto unlitFolder = directory.getChildFile (panel::meterUnlitFolder);

    // Both folders are made before the threads start: two threads making the same missing
    // parent folder at once both try to create it, and the one that comes second fails.
    for (const auto& folder : { litFolder, unlitFolder })
        if (const auto made = folder.createDirectory(); made.failed())
            throw Failure { "cannot create " + folder.getFullPathName() + ": " + made.getErrorMessage() };

    juce::String litError, unlitError;
    std::thread unlitThread (writeSet, std::cref (unlitPainter), unlitFolder, std::ref (unlitError));
    writeSet (litPainter, litFolder, litError);
    unlitThread.join();

    if (litError.isNotEmpty() || unlitError.isNotEmpty())
        throw Failure { litError.isNotEmpty() ? litError : unlitError };
}

// Each size is drawn on its own rather than scaled from the largest, so that the small
// ones stay sharp.
void writeIcons (const juce::File& directory)
{
    for (const auto size : iconSizes)
    {
        const auto sizeName = juce::String (size) + "x" + juce::String (size);
        write (art::drawIcon (size), directory.getChildFile (sizeName).getChildFile ("apps").getChildFile ("marrow-ambrel.png"));
    }
}

//==============================================================================
juce::Image knobCell (const juce::Image& strip, int frame)
{
    return strip.getClippedImage (art::toRectangle (panel::knobCell (strip.getWidth(), strip.getHeight(), frame)));
}

// The panel as the editor paints it at its design size, in the editor's order:
// faceplate, knobs, lamp, meter, switches.
juce::Image drawComposite (const std::vector<NamedImage>& images, const juce::Image& meterFrame, bool bypassed = false)
{
    const auto find = [&] (const juce::String& name)
    {
        for (const auto& entry : images)
            if (entry.name == name)
                return entry.image;
        return juce::Image();
    };

    auto panel = art::newImage (art::layout::panelWidth, art::layout::panelHeight);
    juce::Graphics g (panel);
    g.drawImageAt (find ((bypassed ? panel::faceplateUnlit : panel::faceplateLit).name), 0, 0);

    for (const auto& knob : art::knobSpecs())
        g.drawImageAt (knobCell (find (knob.knob.strip.name), knob.defaultFrame()), knob.cell().getX(), knob.cell().getY());

    g.drawImageAt (find ((bypassed ? panel::powerOffImage : panel::powerOnImage).name), art::layout::lampArea.getX(), art::layout::lampArea.getY());
    g.drawImageAt (meterFrame, art::layout::meterArea.getX(), art::layout::meterArea.getY());
    g.drawImageAt (find (panel::modeSwitchComp.name), art::layout::modeSwitchArea.getX(), art::layout::modeSwitchArea.getY());
    g.drawImageAt (find (panel::linkSwitchOn.name), art::layout::linkSwitchArea.getX(), art::layout::linkSwitchArea.getY());
    return panel;
}

//==============================================================================
// One sheet with every image, scaled to fit, on a checkerboard so transparency shows.
class ContactSheet
{
public:
    explicit ContactSheet (const art::Fonts& f)
        : fonts (f)
        , sheet (art::newImage (2040, 1900))
        , g (sheet)
    {
        g.fillAll (juce::Colour (0xff1b1b1d));
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    }

    void add (const juce::String& caption, const juce::Image& image, float scale)
    {
        const auto w = juce::roundToInt ((float) image.getWidth() * scale);
        const auto h = juce::roundToInt ((float) image.getHeight() * scale);
        const auto font = fonts.meter (13.0f);
        const auto text = caption + " (" + juce::String (image.getWidth()) + " x " + juce::String (image.getHeight()) + ")";
        const auto tileWidth = juce::jmax (w, juce::roundToInt (font.getStringWidthFloat (text)) + 4);

        if (x + tileWidth > sheet.getWidth() - margin)
            newRow();

        const juce::Rectangle<int> area (x, y + captionHeight, w, h);
        drawChecker (area);
        g.drawImage (image, area.toFloat());

        g.setColour (juce::Colours::white.withAlpha (0.8f));
        g.setFont (font);
        g.drawText (text, x, y, tileWidth, captionHeight - 4, juce::Justification::bottomLeft, false);

        x += tileWidth + margin;
        rowHeight = juce::jmax (rowHeight, h + captionHeight);
    }

    void newRow()
    {
        x = margin;
        y += rowHeight + margin;
        rowHeight = 0;
    }

    juce::Image finish() const { return sheet.getClippedImage ({ 0, 0, sheet.getWidth(), juce::jmin (sheet.getHeight(), y + rowHeight + margin) }).createCopy(); }

private:
    void drawChecker (juce::Rectangle<int> area)
    {
        constexpr int square = 10;
        for (int cy = area.getY(); cy < area.getBottom(); cy += square)
            for (int cx = area.getX(); cx < area.getRight(); cx += square)
            {
                g.setColour (((cx - area.getX()) / square + (cy - area.getY()) / square) % 2 == 0 ? juce::Colour (0xff3a3a3c) : juce::Colour (0xff2e2e30));
                g.fillRect (juce::Rectangle<int> (cx, cy, square, square).getIntersection (area));
            }
    }

    static constexpr int margin = 24;
    static constexpr int captionHeight = 24;

    const art::Fonts& fonts;
    juce::Image sheet;
    juce::Graphics g;
    int x = margin, y = margin, rowHeight = 0;
};

juce::Image drawContactSheet (const art::Fonts& fonts)
{
    const auto images = drawEmbeddedImages (fonts);
    const art::MeterPainter lit (fonts, true, meterFrameWidth, meterFrameHeight);
    const art::MeterPainter unlit (fonts, false, meterFrameWidth, meterFrameHeight);

    ContactSheet sheet (fonts);
    sheet.add (images[0].name, images[0].image, 0.5f);
    sheet.add (images[1].name, images[1].image, 0.5f);
    sheet.add ("composite", drawComposite (images, lit.frame (compositeMeterFrame)), 0.5f);
    sheet.add ("composite, bypassed", drawComposite (images, unlit.frame (0), true), 0.5f);
    sheet.newRow();

    for (size_t i = 9; i < 12; ++i)
        sheet.add (images[i].name, images[i].image, 0.25f);
    sheet.newRow();

    for (size_t i = 2; i < 9; ++i)
        sheet.add (images[i].name, images[i].image, 1.0f);
    sheet.newRow();

    // The first, middle and last lit frames, and one unlit frame between.
    const auto addFrame = [&sheet] (const art::MeterPainter& painter, const char* folder, int index)
    { sheet.add (juce::String (folder) + "/" + frameFileName (index).upToLastOccurrenceOf (".", false, false), painter.frame (index), 0.42f); };

    constexpr int lastFrame = panel::meterFrames - 1;
    addFrame (lit, panel::meterLitFolder, 0);
    addFrame (lit, panel::meterLitFolder, lastFrame / 2);
    addFrame (lit, panel::meterLitFolder, lastFrame);
    addFrame (unlit, panel::meterUnlitFolder, 60);
    return sheet.finish();
}

//==============================================================================
int usage (const juce::String& problem)
{
    std::cerr << "ambrel-artwork: " << problem << "; usage: ambrel-artwork (--images DIR | --meter DIR | --icons DIR | --contact-sheet FILE.png | --composite FILE.png)" << std::endl;
    return 2;
}

int run (const juce::StringArray& args)
{
    if (args.size() != 2 || args[1].isEmpty())
        return usage ("expected one option and one path");

    const auto& option = args[0];
    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (args[1]);

    if (! juce::StringArray { "--images", "--meter", "--icons", "--contact-sheet", "--composite" }.contains (option))
        return usage ("unknown option " + option.quoted());

    art::Fonts fonts;
    if (const auto error = fonts.load (fontDirectory()); error.isNotEmpty())
    {
        std::cerr << "ambrel-artwork: " << error << std::endl;
        return 1;
    }

    if (option == "--images")
        writeImages (fonts, target);
    else if (option == "--meter")
        writeMeterFrames (fonts, target);
    else if (option == "--icons")
        writeIcons (target);
    else if (option == "--contact-sheet")
        write (drawContactSheet (fonts), target);
    else
        write (drawComposite (drawEmbeddedImages (fonts), art::MeterPainter (fonts, true, meterFrameWidth, meterFrameHeight).frame (compositeMeterFrame)), target);

    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    int result = 1;

    try
    {
        result = run (juce::StringArray (argv + 1, argc - 1));
    }
    catch (const Failure& failure)
    {
        std::cerr << "ambrel-artwork: " << failure.message << std::endl;
    }

    juce::DeletedAtShutdown::deleteAll();
    return result;
}
