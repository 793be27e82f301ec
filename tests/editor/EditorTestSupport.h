#pragma once

#include "../TestHelpers.h"
#include "PluginEditor.h"

#include <algorithm>
#include <cstdlib>
#include <string>

//==============================================================================
/** Reaches into the editor the way its own timer and paint code do. */
struct EditorTestAccess
{
    using Editor = TallowAudioProcessorEditor;
    using Window = TallowAudioProcessorEditor::DiskFrameWindow;

    static void tick (Editor& e) { e.timerCallback(); }

    static float& dimLevel (Editor& e) { return e.dimLevel; }
    static float& dimTarget (Editor& e) { return e.dimTarget; }
    static float& meterDb (Editor& e) { return e.meterDb; }
    static float& flickerAlpha (Editor& e) { return e.flickerAlpha; }
    static juce::Rectangle<int>& flickerArea (Editor& e) { return e.flickerArea; }
    static juce::Point<float>& flickerVelocity (Editor& e) { return e.flickerVelocity; }
    static juce::Random& random (Editor& e) { return e.random; }

    static juce::Slider& peakReductionSlider (Editor& e) { return e.peakReductionSlider; }
    static juce::Slider& hfEmphasisSlider (Editor& e) { return e.hfEmphasisSlider; }
    static juce::Slider& gainSlider (Editor& e) { return e.gainSlider; }
    static juce::ToggleButton& bypassButton (Editor& e) { return e.bypassButton; }
    static juce::ToggleButton& modeButton (Editor& e) { return e.modeButton; }
    static juce::ToggleButton& stereoLinkButton (Editor& e) { return e.stereoLinkButton; }

    static const juce::Image& faceplateLit (Editor& e) { return e.faceplateLit; }
    static const juce::Image& faceplateUnlit (Editor& e) { return e.faceplateUnlit; }
    static const juce::Image& powerOnImage (Editor& e) { return e.powerOnImage; }
    static const juce::Image& powerDimImage (Editor& e) { return e.powerDimImage; }
    static const juce::Image& powerOffImage (Editor& e) { return e.powerOffImage; }
    static const juce::Image& modeSwitchComp (Editor& e) { return e.modeSwitchComp; }
    static const juce::Image& modeSwitchLimit (Editor& e) { return e.modeSwitchLimit; }
    static const juce::Image& linkSwitchOff (Editor& e) { return e.linkSwitchOff; }
    static const juce::Image& linkSwitchOn (Editor& e) { return e.linkSwitchOn; }
    static const juce::Image& peakReductionKnobStrip (Editor& e) { return e.peakReductionKnobStrip; }
    static const juce::Image& hfEmphasisKnobStrip (Editor& e) { return e.hfEmphasisKnobStrip; }
    static const juce::Image& gainKnobStrip (Editor& e) { return e.gainKnobStrip; }

    static Window& vuOnFrames (Editor& e) { return e.vuOnFrames; }
    static Window& vuOffFrames (Editor& e) { return e.vuOffFrames; }

    static int meterFrameIndex (float db) { return Editor::meterFrameIndex (db); }

    static juce::Rectangle<float> valuePopupBox (juce::Rectangle<int> sliderBounds, float textWidth, float fontHeight, float scaleY, int width, int height)
    {
        return Editor::valuePopupBox (sliderBounds, textWidth, fontHeight, scaleY, width, height);
    }

    // The frame window's bookkeeping.
    static int cachedWidth (const Window& w) { return w.cachedWidth; }
    static int cachedHeight (const Window& w) { return w.cachedHeight; }
    static int numFrames (const Window& w) { return w.numFrames; }
    static juce::File folder (const Window& w) { return w.folder; }

    static juce::Array<int> cachedFrames (const Window& w)
    {
        juce::Array<int> keys;

        for (juce::HashMap<int, juce::Image>::Iterator it (w.cache); it.next();)
            keys.add (it.getKey());

        keys.sort();
        return keys;
    }

    static juce::Image cachedImage (const Window& w, int index) { return w.cache[index]; }
};

namespace edtest
{
/** Names a size-parameterised test case "706x711". */
inline std::string sizeName (juce::Point<int> size)
{
    return std::to_string (size.x) + "x" + std::to_string (size.y);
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
} // namespace edtest
