// The one table of the front panel: canvas, images, controls and meter frames, read by the editor, the artwork generator and the build.
#pragma once

/*
    Everything here is in design units, the faceplate's own pixels: the editor scales it to
    the window, the artwork generator draws the pictures at exactly these sizes, and
    cmake/Artwork.cmake takes the embedded images' names from the EmbeddedImage lines below
    (each stays on one line, in the order of the binary-data table). Plain C++, no JUCE, so
    that every reader can include it.
*/
#include <algorithm>
#include <cmath>

namespace ambrel::ui::panel
{
struct Point
{
    int x, y;
};

struct Area
{
    int x, y, width, height;

    constexpr int right() const { return x + width; }
    constexpr int bottom() const { return y + height; }
};

//==============================================================================
// The design canvas: the faceplate's pixel size.
constexpr int canvasWidth = 942;
constexpr int canvasHeight = 948;

// The window keeps the canvas's aspect ratio. A fresh instance opens it at three quarters
// of the canvas (706 x 711); it shrinks to a quarter and grows to at most twice the canvas
// (so a damaged project cannot make the editor allocate giant images). The processor stores
// the size and keeps it within these limits; an editor handed no usable stored size at all
// opens at two thirds.
constexpr int openingWidth = canvasWidth * 3 / 4;
constexpr int openingHeight = canvasHeight * 3 / 4;
constexpr int minimumWidth = canvasWidth / 4;
constexpr int minimumHeight = canvasHeight / 4;
constexpr int maximumWidth = 2 * canvasWidth;
constexpr int maximumHeight = 2 * canvasHeight;
constexpr int fallbackWidth = canvasWidth * 2 / 3;
constexpr int fallbackHeight = canvasHeight * 2 / 3;
constexpr double aspectRatio = (double) canvasWidth / (double) canvasHeight;

//==============================================================================
/** One image embedded in the plug-in: the name of its file ("<name>.png") and of its
    binary-data entry ("<name>_png"), its pixel size, and for a frame strip its grid. */
struct EmbeddedImage
{
    const char* name;
    int width, height;
    int columns = 1, rows = 1;

    constexpr int cellWidth() const { return width / columns; }
    constexpr int cellHeight() const { return height / rows; }
};

// A knob strip holds 101 frames, row by row from the top left; the last row holds only the
// first two, for the maximum.
constexpr int knobColumns = 11;
constexpr int knobRows = 10;
constexpr int knobFrames = 101;

/** Where a knob frame lies in a strip of the given size: cells of a column's width and a
    row's height, read row by row. */
constexpr Area knobCell (int stripWidth, int stripHeight, int frame)
{
    const auto width = stripWidth / knobColumns, height = stripHeight / knobRows;
    return { (frame % knobColumns) * width, (frame / knobColumns) * height, width, height };
}

/** The frame that shows a value between minimum and maximum: linear in the value, to the
    nearest frame (halves away from zero), and never outside the strip. */
inline int knobFrameFor (float value, float minimum, float maximum)
{
    const auto frame = (int) std::round (((value - minimum) * (float) (knobFrames - 1)) / (maximum - minimum));
    return std::clamp (frame, 0, knobFrames - 1);
}

// clang-format off
inline constexpr EmbeddedImage faceplateUnlit { "faceplate_unlit", 942, 948 };
inline constexpr EmbeddedImage faceplateLit { "faceplate_lit", 942, 948 };
inline constexpr EmbeddedImage powerDimImage { "power_dim", 100, 100 };
inline constexpr EmbeddedImage powerOnImage { "power_on", 100, 100 };
inline constexpr EmbeddedImage powerOffImage { "power_off", 100, 100 };
inline constexpr EmbeddedImage modeSwitchComp { "mode_comp", 252, 151 };
inline constexpr EmbeddedImage modeSwitchLimit { "mode_limit", 252, 151 };
inline constexpr EmbeddedImage linkSwitchOff { "link_off", 232, 154 };
inline constexpr EmbeddedImage linkSwitchOn { "link_on", 232, 154 };
inline constexpr EmbeddedImage peakReductionKnobStrip { "knob_peak_reduction", 2508, 2260, knobColumns, knobRows };
inline constexpr EmbeddedImage hfEmphasisKnobStrip { "knob_hf_emphasis", 2354, 2260, knobColumns, knobRows };
inline constexpr EmbeddedImage gainKnobStrip { "knob_gain", 2508, 2260, knobColumns, knobRows };
// clang-format on

constexpr int numEmbeddedImages = 12;

/** All twelve, in the order of the lines above and of the binary-data table. */
inline constexpr const EmbeddedImage* embeddedImages[numEmbeddedImages] {
    &faceplateUnlit,
    &faceplateLit,
    &powerDimImage,
    &powerOnImage,
    &powerOffImage,
    &modeSwitchComp,
    &modeSwitchLimit,
    &linkSwitchOff,
    &linkSwitchOn,
    &peakReductionKnobStrip,
    &hfEmphasisKnobStrip,
    &gainKnobStrip
};

//==============================================================================
/** A knob: the invisible slider that takes the mouse, and where the frame of its strip is
    drawn. The picture is narrower than the hit area and sits a few units inside it. */
struct Knob
{
    Area hitArea;
    Point frameOrigin;
    const EmbeddedImage& strip;

    constexpr Area frameArea() const { return { frameOrigin.x, frameOrigin.y, strip.cellWidth(), strip.cellHeight() }; }
};

inline constexpr Knob peakReductionKnob { { 58, 93, 235, 235 }, { 59, 93 }, peakReductionKnobStrip };
inline constexpr Knob hfEmphasisKnob { { 355, 93, 235, 235 }, { 364, 93 }, hfEmphasisKnobStrip };
inline constexpr Knob gainKnob { { 653, 93, 235, 235 }, { 657, 93 }, gainKnobStrip };

/** The power lamp: the invisible bypass button, and where the lamp's three looks are drawn. */
struct Lamp
{
    Area hitArea;
    Point origin;
    const EmbeddedImage& dim;
    const EmbeddedImage& on;
    const EmbeddedImage& off;

    constexpr Area area() const { return { origin.x, origin.y, on.width, on.height }; }
};

inline constexpr Lamp powerLamp { { 427, 713, 85, 85 }, { 428, 695 }, powerDimImage, powerOnImage, powerOffImage };

/** A toggle switch: the invisible button, and its two pictures, drawn into a bottom corner
    of the panel. The lever pivots under the middle of the button. */
struct Switch
{
    enum class Corner
    {
        bottomLeft,
        bottomRight
    };

    Area hitArea;
    const EmbeddedImage& offImage;
    const EmbeddedImage& onImage;
    Corner corner;

    constexpr Area area() const
    {
        const auto x = corner == Corner::bottomLeft ? 0 : canvasWidth - offImage.width;
        return { x, canvasHeight - offImage.height, offImage.width, offImage.height };
    }
};

inline constexpr Switch modeSwitch { { 85, 793, 150, 100 }, modeSwitchComp, modeSwitchLimit, Switch::Corner::bottomLeft };
inline constexpr Switch linkSwitch { { 715, 793, 150, 100 }, linkSwitchOff, linkSwitchOn, Switch::Corner::bottomRight };

//==============================================================================
// The needle meter: its frames cover this area, drawn over the faceplate and the lamp.
inline constexpr Area meterArea { 92, 302, 758, 540 };

// The frames are numbered image files in two folders of the per-user resource folder,
// frame i in the file formatted from i + 1: "0001.png" shows 0 dB, "0201.png" 20 dB of
// gain reduction, a tenth of a decibel per frame.
constexpr int meterFrames = 201;
constexpr float meterFramesPerDb = 10.0f;
constexpr float meterFullScaleDb = (float) (meterFrames - 1) / meterFramesPerDb; // the last frame's reduction
inline constexpr const char* meterLitFolder = "VUOn";
inline constexpr const char* meterUnlitFolder = "VUOff";
inline constexpr const char* meterFrameFilePattern = "%04d.png";

//==============================================================================
static_assert (meterFrames == 1 + 20 * (int) meterFramesPerDb && meterFullScaleDb == 20.0f, "a frame per tenth of a decibel, 0 to 20 dB");
static_assert (knobFrames <= knobColumns * knobRows && knobFrames > knobColumns * (knobRows - 1), "the strip's last row is the only partly used one");
static_assert (peakReductionKnobStrip.width % knobColumns == 0 && peakReductionKnobStrip.height % knobRows == 0, "whole cells");
static_assert (hfEmphasisKnobStrip.width % knobColumns == 0 && hfEmphasisKnobStrip.height % knobRows == 0, "whole cells");
static_assert (gainKnobStrip.width % knobColumns == 0 && gainKnobStrip.height % knobRows == 0, "whole cells");
static_assert (faceplateLit.width == canvasWidth && faceplateLit.height == canvasHeight, "the faceplate is the canvas");
static_assert (faceplateUnlit.width == canvasWidth && faceplateUnlit.height == canvasHeight, "the faceplate is the canvas");
static_assert (modeSwitchComp.width == modeSwitchLimit.width && modeSwitchComp.height == modeSwitchLimit.height, "one size per switch");
static_assert (linkSwitchOff.width == linkSwitchOn.width && linkSwitchOff.height == linkSwitchOn.height, "one size per switch");
} // namespace ambrel::ui::panel
