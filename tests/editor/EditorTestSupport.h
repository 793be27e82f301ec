// Helpers of the editor's tests: temporary folders and home, meter frame files, whole-editor pictures, and the few ways into a running editor.
#pragma once

#include "../TestHelpers.h"
#include "EditorTestAccess.h"
#include "MeterTestAccess.h"
#include "PluginEditor.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace ambrel::test
{
/** Names a size-parameterised test case "706x711". */
inline std::string sizeName (juce::Point<int> size)
{
    return std::to_string (size.x) + "x" + std::to_string (size.y);
}

//==============================================================================
/** One of the editor's six controls, found by the parameter ID it carries. */
inline juce::Component& control (juce::Component& editor, const juce::String& parameterId)
{
    auto* found = editor.findChildWithID (parameterId);
    EXPECT_NE (found, nullptr) << parameterId;
    return *found;
}

inline juce::Slider& slider (juce::Component& editor, const juce::String& parameterId)
{
    auto* found = dynamic_cast<juce::Slider*> (&control (editor, parameterId));
    EXPECT_NE (found, nullptr) << parameterId << " is not a slider";
    return *found;
}

inline juce::Button& button (juce::Component& editor, const juce::String& parameterId)
{
    auto* found = dynamic_cast<juce::Button*> (&control (editor, parameterId));
    EXPECT_NE (found, nullptr) << parameterId << " is not a button";
    return *found;
}

//==============================================================================
/** A fresh, empty folder that is deleted again at the end of the test. */
struct TemporaryFolder
{
    TemporaryFolder()
        // A name never used before in this process: JUCE's image cache knows files by path.
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ambrel-editor-test-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }

    ~TemporaryFolder() { folder.deleteRecursively(); }

    juce::File folder;
};

/** Points HOME (and so JUCE's application-data folder on Linux) at a temporary folder, so
    that the editor finds the meter frames a test installs there, and never the user's own. */
struct ScopedHome
{
    ScopedHome()
    {
        if (const char* old = std::getenv ("HOME"))
            previous = old;

        setenv ("HOME", home.folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedHome()
    {
        if (previous.isNotEmpty())
            setenv ("HOME", previous.toRawUTF8(), 1);
        else
            unsetenv ("HOME");
    }

    juce::File meterFolder (const juce::String& set) const
    {
        return home.folder.getChildFile (".config/Preferences/Marrow Plugins/Resources/Ambrel").getChildFile (set);
    }

    TemporaryFolder home;
    juce::String previous;
};

/** A distinct opaque colour per frame index, so a picture tells which file it came from. */
inline juce::Colour frameColour (int index, bool lit = true)
{
    return juce::Colour ((juce::uint8) (40 + index), (juce::uint8) (lit ? 200 : 60), (juce::uint8) (255 - index));
}

inline juce::File frameFile (const juce::File& folder, int index)
{
    return folder.getChildFile (juce::String::formatted ("%04d.png", index + 1));
}

inline void writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

inline void writeSolidFrame (const juce::File& folder, int index, int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, false);
    image.clear (image.getBounds(), colour);
    writePng (image, frameFile (folder, index));
}

//==============================================================================
/** A processor whose stored editor size is set as a loaded state would set it. */
/** A meter-like frame: a translucent face with a scale, and an anti-aliased needle at an
    angle set by the frame's index (0 to 200). */
inline juce::Image needleFrame (int index, int width = 190, int height = 135)
{
    juce::Image frame (juce::Image::ARGB, width, height, true);
    juce::Graphics g (frame);
    const auto w = (float) width, h = (float) height;
    g.setColour (juce::Colours::wheat.withAlpha (0.9f));
    g.fillRoundedRectangle (4.0f, 3.0f, w - 8.0f, h - 6.0f, 6.0f);
    g.setColour (juce::Colours::darkred);

    for (int tick = 0; tick <= 10; ++tick)
        g.fillRect ((float) (15 + tick * (width - 30) / 10), 12.0f, 1.5f, 8.0f);

    g.setColour (juce::Colours::black);
    const auto angle = juce::jmap ((float) index, 0.0f, 200.0f, 0.8f, -0.8f);
    g.drawLine (juce::Line<float>::fromStartAndAngle ({ w / 2.0f, h - 10.0f }, h * 0.75f, angle), 1.7f);
    return frame;
}

/** Needle frames first to last, as the frame files of a set in folder. */
inline void writeNeedleFrames (const juce::File& folder, int first, int last, int width = 190, int height = 135)
{
    for (int index = first; index <= last; ++index)
        writePng (needleFrame (index, width, height), frameFile (folder, index));
}

inline std::unique_ptr<TallowAudioProcessor> processorWithStoredSize (int width, int height)
{
    auto p = test::makeProcessor();
    const juce::ScopedLock sizeLock (p->editorSizeLock);
    p->editorWidth = width;
    p->editorHeight = height;
    return p;
}

inline std::unique_ptr<TallowAudioProcessorEditor> openEditor (TallowAudioProcessor& p)
{
    return std::make_unique<TallowAudioProcessorEditor> (p);
}

/** The editor's whole picture, as a host window would show it. */
inline juce::Image render (juce::Component& editor)
{
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    juce::Graphics g (image);
    editor.paintEntireComponent (g, true);
    return image;
}

/** Largest difference of any channel of any pixel inside area, or -1 if the sizes differ. */
inline int largestDifference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    if (a.getBounds() != b.getBounds())
        return -1;

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    int largest = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto ca = da.getPixelColour (x, y);
            const auto cb = db.getPixelColour (x, y);

            largest = std::max ({ largest,
                                  std::abs ((int) ca.getRed() - (int) cb.getRed()),
                                  std::abs ((int) ca.getGreen() - (int) cb.getGreen()),
                                  std::abs ((int) ca.getBlue() - (int) cb.getBlue()),
                                  std::abs ((int) ca.getAlpha() - (int) cb.getAlpha()) });
        }
    }

    return largest;
}

inline bool sameRegion (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    return largestDifference (a, b, area) == 0;
}

/** The same size and the same pixels. */
inline bool sameImage (const juce::Image& a, const juce::Image& b)
{
    return sameRegion (a, b, a.getBounds());
}
} // namespace ambrel::test
