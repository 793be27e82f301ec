#include "PluginEditor.h"

#include "AmbrelArtwork.h"
#include "FrameFileReader.h"

#include <cmath>

namespace
{
// Every position and image size is given on the faceplate's own pixel grid.
constexpr float designWidth = 942.0f;
constexpr float designHeight = 948.0f;

constexpr int minimumWidth = TallowAudioProcessor::minimumEditorWidth;
constexpr int minimumHeight = TallowAudioProcessor::minimumEditorHeight;
constexpr int maximumWidth = 1884;
constexpr int maximumHeight = 1896;
constexpr int fallbackWidth = 628;
constexpr int fallbackHeight = 632;
constexpr double aspectRatio = 157.0 / 158.0;

constexpr int timerIntervalMs = 33;

constexpr int meterFrameCount = 201;
constexpr int lastMeterFrame = meterFrameCount - 1;
constexpr float meterX = 92.0f, meterY = 302.0f, meterWidth = 758.0f, meterHeight = 540.0f;

constexpr int knobFramesAcross = 11;
constexpr int knobFramesDown = 10;
constexpr int lastKnobFrame = 100;
constexpr float knobY = 93.0f;
constexpr float lampX = 428.0f, lampY = 695.0f;

// The faceplate fades out within a few ticks when bypassed, and comes back slowly.
const float fadeRisingRemainder = std::exp (-2.2222223f);
const float fadeFallingRemainder = std::exp (-0.16666667f);
constexpr float fadeSnap = 0.001f;

// The needle falls fast and returns slowly, like a leveling amplifier's meter.
const float meterFallingRemainder = std::exp (-1.0f);
const float meterReturningRemainder = std::exp (-0.12f);

constexpr float flickerStartChance = 0.06f;
constexpr float flickerTimeStep = 0.033333335f;
constexpr float flickerDecay = 0.78f;
constexpr float flickerJitter = 0.004f;
constexpr float flickerMaximumAlpha = 0.35f;
constexpr float twoPi = 6.2831855f;

const juce::Colour popupBoxColour (0xa6000000);
const juce::Colour popupTextColour (0xfffaebd7);

/** To the nearest integer, halves away from zero. */
int nearest (float value)
{
    return (int) std::round (value);
}

juce::Image decodePng (const char* data, int size)
{
    juce::MemoryInputStream stream (data, (size_t) size, false);
    return juce::PNGImageFormat().decodeImage (stream);
}

juce::File resourceRoot()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Preferences/Marrow Plugins/Resources/Ambrel");
}

/** The stored size, capped at the maximum so that a hostile project cannot make the
    editor allocate giant images; 0 or less falls back to a default. */
juce::Point<int> openingSize (int storedWidth, int storedHeight)
{
    if (storedWidth <= 0 || storedHeight <= 0)
        return { fallbackWidth, fallbackHeight };

    return { juce::jmin (storedWidth, maximumWidth), juce::jmin (storedHeight, maximumHeight) };
}

//==============================================================================
/** The two source lines (columns or rows) that one destination pixel blends, and the
    weight of the second one, from 0 to 256. */
struct SampleSpan
{
    int first, second, weight;
};

/** Where a pixel centre that maps to sourcePosition samples, exactly as JUCE's high-quality
    image fill computes it: in 1/256 of a source pixel, half a pixel back, truncated. Past the
    last full pair of lines JUCE averages only along the other axis, which is the same as
    repeating the edge line with a weight of 0. */
SampleSpan sampleSpan (float sourcePosition, int sourceSize)
{
    const auto position = (int) (sourcePosition * 256.0f) - 128;
    const auto index = position >> 8;
    const auto last = sourceSize - 1;

    if (juce::isPositiveAndBelow (index, last))
        return { index, index + 1, position & 255 };

    const auto edge = juce::jlimit (0, last, index);
    return { edge, edge, 0 };
}

/** Channels 0 and 2 (or 1 and 3) of a pixel in the two 32-bit halves of one integer, so that
    one multiplication weights both: a weighted sum of weighted sums stays below 2^24. */
juce::uint64 channelPair (const juce::uint8* pixel, int firstChannel)
{
    return pixel[firstChannel] | ((juce::uint64) pixel[firstChannel + 2] << 32);
}

/** Bilinear resampling of a premultiplied ARGB source into an ARGB result, with the source
    mapped by an axis-aligned placement. The same sums as JUCE's 4-pixel average, done in two
    passes: the two source rows are blended into exact sums per channel, then pairs of those
    along each destination row, with one rounding at the end, so the result matches a
    Graphics draw with high resampling quality. */
void resampleInto (const juce::Image& source, juce::Image& result, const juce::AffineTransform& placement)
{
    const juce::Image::BitmapData src (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData dst (result, juce::Image::BitmapData::writeOnly);
    const auto toSource = placement.inverted();

    juce::HeapBlock<SampleSpan> columns ((size_t) dst.width);

    for (int x = 0; x < dst.width; ++x)
    {
        auto sourceX = (float) x + 0.5f, sourceY = 0.5f;
        toSource.transformPoint (sourceX, sourceY);
        columns[x] = sampleSpan (sourceX, src.width);
    }

    // Only the source columns that some destination pixel reads are blended.
    const auto firstColumn = columns[0].first;
    const auto numColumns = columns[dst.width - 1].second - firstColumn + 1;
    juce::HeapBlock<juce::uint64> evenSums ((size_t) numColumns), oddSums ((size_t) numColumns);
    const juce::uint64 rounding = 0x0000800000008000;

    for (int y = 0; y < dst.height; ++y)
    {
        auto sourceX = 0.5f, sourceY = (float) y + 0.5f;
        toSource.transformPoint (sourceX, sourceY);
        const auto row = sampleSpan (sourceY, src.height);

        const auto* top = src.getPixelPointer (firstColumn, row.first);
        const auto* bottom = src.getPixelPointer (firstColumn, row.second);
        const auto bottomWeight = (juce::uint64) row.weight, topWeight = 256 - bottomWeight;

        for (int i = 0; i < numColumns; ++i)
        {
            evenSums[i] = channelPair (top, 0) * topWeight + channelPair (bottom, 0) * bottomWeight;
            oddSums[i] = channelPair (top, 1) * topWeight + channelPair (bottom, 1) * bottomWeight;
            top += src.pixelStride;
            bottom += src.pixelStride;
        }

        auto* out = dst.getLinePointer (y);

        for (int x = 0; x < dst.width; ++x)
        {
            const auto left = columns[x].first - firstColumn, right = columns[x].second - firstColumn;
            const auto rightWeight = (juce::uint64) columns[x].weight, leftWeight = 256 - rightWeight;
            const auto even = evenSums[left] * leftWeight + evenSums[right] * rightWeight + rounding;
            const auto odd = oddSums[left] * leftWeight + oddSums[right] * rightWeight + rounding;

            out[0] = (juce::uint8) (even >> 16);
            out[1] = (juce::uint8) (odd >> 16);
            out[2] = (juce::uint8) (even >> 48);
            out[3] = (juce::uint8) (odd >> 48);
            out += dst.pixelStride;
        }
    }
}
} // namespace

//==============================================================================
TallowAudioProcessorEditor::DiskFrameWindow::~DiskFrameWindow()
{
    cache.clear();
}

void TallowAudioProcessorEditor::DiskFrameWindow::setFolder (const juce::File& newFolder, int numberOfFrames)
{
    folder = newFolder;
    numFrames = numberOfFrames;
    cache.clear();
}

juce::Image TallowAudioProcessorEditor::DiskFrameWindow::loadScaled (int frameIndex, int width, int height) const
{
    const auto file = folder.getChildFile (juce::String::formatted ("%04d.png", frameIndex + 1));

    if (! file.existsAsFile())
        return {};

    // Frame files are outside input: read safely, through JUCE's process-wide image cache.
    auto source = FrameFileReader::readCached (file);

    if (! source.isValid())
        return {};

    if (source.getWidth() == width && source.getHeight() == height)
        return source;

    juce::Image result (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
    const auto resultWidth = (float) result.getWidth();
    const auto resultHeight = (float) result.getHeight();
    const auto sourceWidth = (float) source.getWidth();
    const auto sourceHeight = (float) source.getHeight();

    // Fill the whole result and crop the overflow equally from both sides.
    const auto scale = juce::jmax (resultWidth / sourceWidth, resultHeight / sourceHeight);
    const auto placement = juce::AffineTransform::scale (scale).translated ((resultWidth - sourceWidth * scale) / 2.0f,
                                                                            (resultHeight - sourceHeight * scale) / 2.0f);

    // The picture of a Graphics draw with high resampling quality, but computed directly:
    // through Graphics, JUCE's renderer spends most of the message thread's 33 ms tick on a
    // meter-sized frame at the largest editor size, and the needle would drop frames.
    if (source.getFormat() == juce::Image::ARGB)
        resampleInto (source, result, placement);
    else
        resampleInto (source.convertedToFormat (juce::Image::ARGB), result, placement);

    return result;
}

void TallowAudioProcessorEditor::DiskFrameWindow::updateWindow (int centreFrame, int width, int height)
{
    if (! folder.isDirectory() || numFrames <= 0)
        return;

    if (width != cachedWidth || height != cachedHeight)
    {
        cache.clear();
        cachedWidth = width;
        cachedHeight = height;
    }

    const auto clampIndex = [this] (int index)
    { return index < 0 ? 0 : juce::jmin (index, numFrames - 1); };

    const auto lo = clampIndex (centreFrame - radius);
    const auto hi = clampIndex (centreFrame + radius);

    for (auto i = lo; i <= hi; ++i)
    {
        if (cache.contains (i))
            continue;

        auto frame = loadScaled (i, width, height);

        if (frame.isValid())
            cache.set (i, frame);
    }

    // Removing while iterating would upset the iterator, so collect the keys first.
    juce::Array<int> keys;

    for (juce::HashMap<int, juce::Image>::Iterator it (cache); it.next();)
        keys.add (it.getKey());

    for (auto key : keys)
        if (key < lo || key > hi)
            cache.remove (key);
}

juce::Image TallowAudioProcessorEditor::DiskFrameWindow::getFrame (int frameIndex, int width, int height)
{
    if (cache.contains (frameIndex))
        return cache[frameIndex];

    auto frame = loadScaled (frameIndex, width, height);

    if (frame.isValid())
        cache.set (frameIndex, frame);

    return frame;
}

//==============================================================================
TallowAudioProcessorEditor::TallowAudioProcessorEditor (TallowAudioProcessor& p)
    : AudioProcessorEditor (&p)
    , audioProcessor (p)
{
    decodeEmbeddedImages();

    const auto root = resourceRoot();
    vuOnFrames.setFolder (root.getChildFile ("VUOn"), meterFrameCount);
    vuOffFrames.setFolder (root.getChildFile ("VUOff"), meterFrameCount);

    for (auto* slider : { &peakReductionSlider, &gainSlider, &hfEmphasisSlider })
        setUpSlider (*slider);

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    peakReductionAttachment = std::make_unique<SliderAttachment> (p.parameters, "peakReduction", peakReductionSlider);
    gainAttachment = std::make_unique<SliderAttachment> (p.parameters, "gain", gainSlider);
    hfEmphasisAttachment = std::make_unique<SliderAttachment> (p.parameters, "hfEmphasis", hfEmphasisSlider);

    sliderParamIds.set (&gainSlider, "gain");
    sliderParamIds.set (&peakReductionSlider, "peakReduction");
    sliderParamIds.set (&hfEmphasisSlider, "hfEmphasis");

    setUpButton (bypassButton, "Bypass");
    bypassAttachment = std::make_unique<ButtonAttachment> (p.parameters, "bypass", bypassButton);
    setUpButton (modeButton, "Mode");
    modeAttachment = std::make_unique<ButtonAttachment> (p.parameters, "mode", modeButton);
    setUpButton (stereoLinkButton, "Stereo Link");
    stereoLinkAttachment = std::make_unique<ButtonAttachment> (p.parameters, "stereoLink", stereoLinkButton);

    // A bypassed instance opens dark, without a fade.
    dimLevel = dimTarget = bypassButton.getToggleState() ? 1.0f : 0.0f;

    // Read before the limits are set: that resizes to the minimum, and every resize
    // overwrites the stored size.
    int storedWidth = 0, storedHeight = 0;
    {
        const juce::ScopedLock sizeLock (p.editorSizeLock);
        storedWidth = p.editorWidth;
        storedHeight = p.editorHeight;
    }

    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    setResizable (true, true);
    getConstrainer()->setFixedAspectRatio (aspectRatio);

    const auto size = openingSize (storedWidth, storedHeight);
    setSize (size.x, size.y);

    startTimer (timerIntervalMs);

    // Some hosts resize the window once it is shown; lay out again at whatever size it then has.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<TallowAudioProcessorEditor> (this)]
                                     {
        if (safeThis != nullptr)
            safeThis->resized(); });
}

TallowAudioProcessorEditor::~TallowAudioProcessorEditor()
{
    audioProcessor.setEditorSize (getWidth(), getHeight());

    // Each attachment detaches from its control, so it must go before the controls do.
    bypassAttachment.reset();
    stereoLinkAttachment.reset();
    modeAttachment.reset();
    hfEmphasisAttachment.reset();
    gainAttachment.reset();
    peakReductionAttachment.reset();
}

void TallowAudioProcessorEditor::decodeEmbeddedImages()
{
    using namespace AmbrelArtwork;

    peakReductionKnobStrip = decodePng (knob_peak_reduction_png, knob_peak_reduction_pngSize);
    hfEmphasisKnobStrip = decodePng (knob_hf_emphasis_png, knob_hf_emphasis_pngSize);
    gainKnobStrip = decodePng (knob_gain_png, knob_gain_pngSize);
    faceplateLit = decodePng (faceplate_lit_png, faceplate_lit_pngSize);
    faceplateUnlit = decodePng (faceplate_unlit_png, faceplate_unlit_pngSize);
    powerOffImage = decodePng (power_off_png, power_off_pngSize);
    powerOnImage = decodePng (power_on_png, power_on_pngSize);
    powerDimImage = decodePng (power_dim_png, power_dim_pngSize);
    modeSwitchComp = decodePng (mode_comp_png, mode_comp_pngSize);
    modeSwitchLimit = decodePng (mode_limit_png, mode_limit_pngSize);
    linkSwitchOn = decodePng (link_on_png, link_on_pngSize);
    linkSwitchOff = decodePng (link_off_png, link_off_pngSize);
}

void TallowAudioProcessorEditor::setUpSlider (juce::Slider& slider)
{
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setAlpha (0.0f); // invisible, but still takes the mouse
    slider.setWantsKeyboardFocus (false);
    slider.setRepaintsOnMouseActivity (false);
    addAndMakeVisible (slider);
}

void TallowAudioProcessorEditor::setUpButton (juce::Button& button, const juce::String& text)
{
    addAndMakeVisible (button);
    button.setButtonText (text);
    button.setAlpha (0.0f);
    button.setClickingTogglesState (true);
}

//==============================================================================
void TallowAudioProcessorEditor::paint (juce::Graphics&)
{
    // Everything is drawn over the controls, in paintOverChildren.
}

void TallowAudioProcessorEditor::buttonClicked (juce::Button*)
{
}

void TallowAudioProcessorEditor::resized()
{
    const auto scaleX = (float) getWidth() / designWidth;
    const auto scaleY = (float) getHeight() / designHeight;

    const auto place = [scaleX, scaleY] (juce::Component& control, float x, float y, float w, float h)
    {
        control.setBounds ((int) (x * scaleX), (int) (y * scaleY), (int) (w * scaleX), (int) (h * scaleY));
    };

    place (peakReductionSlider, 58.0f, 93.0f, 235.0f, 235.0f);
    place (hfEmphasisSlider, 355.0f, 93.0f, 235.0f, 235.0f);
    place (gainSlider, 653.0f, 93.0f, 235.0f, 235.0f);
    place (modeButton, 85.0f, 793.0f, 150.0f, 100.0f);
    place (bypassButton, 427.0f, 713.0f, 85.0f, 85.0f);
    place (stereoLinkButton, 715.0f, 793.0f, 150.0f, 100.0f);

    audioProcessor.setEditorSize (getWidth(), getHeight());
}

//==============================================================================
void TallowAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    const auto width = getWidth();
    const auto height = getHeight();
    const auto scaleX = (float) width / designWidth;
    const auto scaleY = (float) height / designHeight;
    const juce::Rectangle<int> wholeEditor (0, 0, width, height);

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    drawFaceplates (g, wholeEditor);

    if (flickerAlpha > 0.0f && flickerArea.getWidth() > 0 && flickerArea.getHeight() > 0)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (flickerArea);
        g.setOpacity (flickerAlpha);
        drawScaled (g, unlitPicture, faceplateUnlit, faceplateUnlit.getBounds(), wholeEditor);
    }

    g.setOpacity (1.0f);
    drawKnob (g, peakReductionKnobPicture, peakReductionKnobStrip, peakReductionSlider, 59.0f, scaleX, scaleY);
    drawKnob (g, hfEmphasisKnobPicture, hfEmphasisKnobStrip, hfEmphasisSlider, 364.0f, scaleX, scaleY);
    drawKnob (g, gainKnobPicture, gainKnobStrip, gainSlider, 657.0f, scaleX, scaleY);

    drawValuePopup (g, peakReductionSlider, scaleY);
    drawValuePopup (g, hfEmphasisSlider, scaleY);
    drawValuePopup (g, gainSlider, scaleY);

    drawLamp (g, scaleX, scaleY);
    drawMeter (g, scaleX, scaleY);
    drawSwitches (g, scaleX, scaleY);
}

void TallowAudioProcessorEditor::drawFaceplates (juce::Graphics& g, juce::Rectangle<int> wholeEditor)
{
    const auto unlitOpacity = juce::jlimit (0.0f, 1.0f, dimLevel);

    // While the fade is at rest (nearly always) the black background and the two
    // faceplates make the same opaque picture at every paint, so it is composed once
    // and copied; its pixels are exactly those the three layers would give.
    if ((unlitOpacity == 0.0f || unlitOpacity == 1.0f) && canKeepScaledCopies (g))
    {
        auto& panel = unlitOpacity == 0.0f ? litPanel : darkPanel;

        if (panel.getBounds() != wholeEditor)
        {
            juce::Image composed (juce::Image::ARGB, wholeEditor.getWidth(), wholeEditor.getHeight(), true);
            juce::Graphics composer (composed);
            composer.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            drawFaceplateLayers (composer, unlitOpacity, wholeEditor);
            panel = composed.convertedToFormat (juce::Image::RGB); // opaque, so nothing is lost
        }

        g.setOpacity (1.0f);
        g.drawImageAt (panel, 0, 0);
        return;
    }

    drawFaceplateLayers (g, unlitOpacity, wholeEditor);
}

void TallowAudioProcessorEditor::drawFaceplateLayers (juce::Graphics& g, float unlitOpacity, juce::Rectangle<int> wholeEditor)
{
    g.fillAll (juce::Colours::black);
    g.setOpacity (1.0f);
    drawScaled (g, litPicture, faceplateLit, faceplateLit.getBounds(), wholeEditor);
    g.setOpacity (unlitOpacity);
    drawScaled (g, unlitPicture, faceplateUnlit, faceplateUnlit.getBounds(), wholeEditor);
}

bool TallowAudioProcessorEditor::canKeepScaledCopies (juce::Graphics& g)
{
    // On a scaled context (a HiDPI display) a copy at the logical size would lose detail.
    return g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f;
}

void TallowAudioProcessorEditor::drawScaled (juce::Graphics& g,
                                             ScaledPicture& picture,
                                             const juce::Image& image,
                                             juce::Rectangle<int> sourceArea,
                                             juce::Rectangle<int> destination)
{
    if (! image.isValid() || sourceArea.isEmpty() || destination.isEmpty())
        return;

    if (! canKeepScaledCopies (g))
    {
        g.drawImage (image, destination.getX(), destination.getY(), destination.getWidth(), destination.getHeight(), sourceArea.getX(), sourceArea.getY(), sourceArea.getWidth(), sourceArea.getHeight());
        return;
    }

    if (picture.source != image || picture.sourceArea != sourceArea || picture.scaled.getBounds() != destination.withZeroOrigin())
    {
        // The same scaled draw as straight into the editor, onto a transparent image;
        // copying that image over the editor then gives the same pixels.
        picture.scaled = juce::Image (juce::Image::ARGB, destination.getWidth(), destination.getHeight(), true);
        juce::Graphics scaledGraphics (picture.scaled);
        scaledGraphics.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        scaledGraphics.drawImage (image, 0, 0, destination.getWidth(), destination.getHeight(), sourceArea.getX(), sourceArea.getY(), sourceArea.getWidth(), sourceArea.getHeight());
        picture.source = image;
        picture.sourceArea = sourceArea;
    }

    g.drawImageAt (picture.scaled, destination.getX(), destination.getY());
}

int TallowAudioProcessorEditor::knobFrameIndex (const juce::Slider& slider)
{
    const auto value = (float) slider.getValue();
    const auto minimum = (float) slider.getMinimum();
    const auto maximum = (float) slider.getMaximum();

    // Linear in the value: the strips are drawn for the stored 0..1 range.
    return juce::jlimit (0, lastKnobFrame, nearest (((value - minimum) * 100.0f) / (maximum - minimum)));
}

void TallowAudioProcessorEditor::drawKnob (juce::Graphics& g,
                                           ScaledPicture& picture,
                                           const juce::Image& strip,
                                           const juce::Slider& slider,
                                           float designX,
                                           float scaleX,
                                           float scaleY)
{
    const auto frameWidth = strip.getWidth() / knobFramesAcross;
    const auto frameHeight = strip.getHeight() / knobFramesDown;
    const auto frame = knobFrameIndex (slider);

    const juce::Rectangle<int> source ((frame % knobFramesAcross) * frameWidth, (frame / knobFramesAcross) * frameHeight, frameWidth, frameHeight);
    const juce::Rectangle<int> destination ((int) (designX * scaleX), (int) (knobY * scaleY), (int) ((float) frameWidth * scaleX), (int) ((float) frameHeight * scaleY));

    drawScaled (g, picture, strip, source, destination);
}

juce::Rectangle<float> TallowAudioProcessorEditor::valuePopupBox (juce::Rectangle<int> sliderBounds,
                                                                  float textWidth,
                                                                  float fontHeight,
                                                                  float scaleY,
                                                                  int editorWidth,
                                                                  int editorHeight)
{
    const auto pad = juce::jmax (0.25f * fontHeight, 4.0f * scaleY);
    const auto boxWidth = juce::jlimit (3.5f * fontHeight, 14.0f * fontHeight, textWidth + 2.0f * pad);
    const auto boxHeight = fontHeight + 2.0f * pad;

    auto x = (float) sliderBounds.getX() + (float) sliderBounds.getWidth() * 0.5f - 0.5f * boxWidth;
    auto y = (float) sliderBounds.getY() + (float) sliderBounds.getHeight() + 2.0f * scaleY;

    // Kept inside the editor; a box wider than the editor ends at its right edge.
    if (x < 0.0f)
        x = 0.0f;

    if (x + boxWidth > (float) editorWidth)
        x = (float) editorWidth - boxWidth;

    if (y < 0.0f)
        y = 0.0f;

    if (y + boxHeight > (float) editorHeight)
        y = (float) editorHeight - boxHeight;

    return { x, y, boxWidth, boxHeight };
}

void TallowAudioProcessorEditor::drawValuePopup (juce::Graphics& g, juce::Slider& slider, float scaleY)
{
    if (! (slider.isMouseOverOrDragging() || slider.isMouseButtonDown()))
        return;

    juce::String text;

    if (sliderParamIds.contains (&slider))
        if (auto* parameter = audioProcessor.parameters.getParameter (sliderParamIds[&slider]))
            text = parameter->getCurrentValueAsText();

    if (text.isEmpty())
        text = juce::String (slider.getValue(), 2);

    g.setFont (g.getCurrentFont().withHeight (20.0f * scaleY));
    const auto font = g.getCurrentFont();
    const auto box = valuePopupBox (slider.getBounds(), font.getStringWidthFloat (text), font.getHeight(), scaleY, getWidth(), getHeight());

    g.setColour (popupBoxColour);
    g.fillRoundedRectangle (box, 0.25f * box.getHeight());

    g.setColour (popupTextColour);
    g.drawFittedText (text,
                      juce::roundToInt (box.getX()),
                      juce::roundToInt (box.getY()),
                      juce::roundToInt (box.getWidth()),
                      juce::roundToInt (box.getHeight()),
                      juce::Justification::centred,
                      1,
                      0.0f);
}

void TallowAudioProcessorEditor::drawLamp (juce::Graphics& g, float scaleX, float scaleY)
{
    const auto level = juce::jlimit (0.0f, 1.0f, dimLevel);

    // Coming on, the lamp stays dark until the very end; going dark, it dims early.
    const auto threshold = dimTarget < dimLevel ? 0.99f : 0.26f;
    float on = 0.0f, dim = 0.0f, off = 0.0f;

    if (level <= threshold)
    {
        on = 1.0f - level / threshold;
        dim = level / threshold;
    }
    else
    {
        off = (level - threshold) / (1.0f - threshold);
        dim = 1.0f - off;
    }

    const auto drawLampLayer = [&] (ScaledPicture& picture, const juce::Image& image, float alpha)
    {
        if (alpha <= 0.0f || ! image.isValid())
            return;

        const juce::Rectangle<int> destination ((int) (lampX * scaleX),
                                                (int) (lampY * scaleY),
                                                nearest ((float) image.getWidth() * scaleX),
                                                nearest ((float) image.getHeight() * scaleY));
        g.setOpacity (alpha);
        drawScaled (g, picture, image, image.getBounds(), destination);
        g.setOpacity (1.0f);
    };

    drawLampLayer (powerOnPicture, powerOnImage, on);
    drawLampLayer (powerDimPicture, powerDimImage, dim);
    drawLampLayer (powerOffPicture, powerOffImage, off);
}

int TallowAudioProcessorEditor::meterFrameIndex (float db)
{
    if (db < -20.0f)
        return lastMeterFrame;

    return juce::jlimit (0, lastMeterFrame, nearest ((juce::jmin (0.0f, db) * 200.0f) / -20.0f));
}

TallowAudioProcessorEditor::DiskFrameWindow& TallowAudioProcessorEditor::activeMeterFrames()
{
    return bypassButton.getToggleState() ? vuOffFrames : vuOnFrames;
}

void TallowAudioProcessorEditor::drawMeter (juce::Graphics& g, float scaleX, float scaleY)
{
    const auto frameImage = activeMeterFrames().getFrame (meterFrameIndex (meterDb),
                                                          nearest (meterWidth * scaleX),
                                                          nearest (meterHeight * scaleY));

    if (frameImage.isValid())
        g.drawImageAt (frameImage, nearest (meterX * scaleX), nearest (meterY * scaleY));
}

void TallowAudioProcessorEditor::drawSwitches (juce::Graphics& g, float scaleX, float scaleY)
{
    const auto& mode = modeButton.getToggleState() ? modeSwitchLimit : modeSwitchComp;
    const auto modeWidth = (int) ((float) mode.getWidth() * scaleX);
    const auto modeHeight = (int) ((float) mode.getHeight() * scaleY);
    drawScaled (g, modeSwitchPicture, mode, mode.getBounds(), { 0, getHeight() - modeHeight, modeWidth, modeHeight });

    const auto& link = stereoLinkButton.getToggleState() ? linkSwitchOn : linkSwitchOff;
    const auto linkWidth = (int) (scaleX * (float) link.getWidth());
    const auto linkHeight = (int) (scaleY * (float) link.getHeight());
    drawScaled (g, linkSwitchPicture, link, link.getBounds(), { getWidth() - linkWidth, getHeight() - linkHeight, linkWidth, linkHeight });
}

//==============================================================================
void TallowAudioProcessorEditor::timerCallback()
{
    const auto* bypass = audioProcessor.bypassParam;
    dimTarget = (bypass != nullptr && bypass->load() >= 0.5f) ? 1.0f : 0.0f;

    const auto width = getWidth();
    const auto height = getHeight();
    const auto scaleX = (float) width / designWidth;
    const auto scaleY = (float) height / designHeight;

    advanceFade();
    advanceFlicker (width, height, scaleX, scaleY);
    advanceMeter();

    activeMeterFrames().updateWindow (meterFrameIndex (meterDb), nearest (scaleX * meterWidth), nearest (scaleY * meterHeight));

    repaint();
}

void TallowAudioProcessorEditor::advanceFade()
{
    const auto remainder = dimTarget > dimLevel ? fadeRisingRemainder : fadeFallingRemainder;
    auto level = juce::jlimit (0.0f, 1.0f, (dimTarget - dimLevel) * (1.0f - remainder) + dimLevel);

    if (std::abs (dimTarget - level) < fadeSnap)
        level = dimTarget;

    dimLevel = level;
}

void TallowAudioProcessorEditor::advanceFlicker (int width, int height, float scaleX, float scaleY)
{
    // Only a fully lit panel flickers.
    if (dimTarget >= 0.5f || dimLevel >= 0.02f)
    {
        flickerAlpha = 0.0f;
        return;
    }

    if (flickerAlpha <= 0.001f && random.nextFloat() < flickerStartChance)
        startFlickerPatch (width, height, scaleX, scaleY);

    if (flickerAlpha > 0.0f)
        moveFlickerPatch (width, height);
}

void TallowAudioProcessorEditor::startFlickerPatch (int width, int height, float scaleX, float scaleY)
{
    // The draws from random come in a fixed order, so a seeded editor repeats its flicker.
    const auto w = juce::jmax (10, (int) ((float) (220 + random.nextInt (61)) * scaleX));
    const auto h = juce::jmax (10, (int) ((float) (105 + random.nextInt (41)) * scaleY));
    const auto x = width - w >= 1 ? random.nextInt (width - w + 1) : 0;
    const auto y = height - h >= 1 ? random.nextInt (height - h + 1) : 0;

    const auto speed = random.nextFloat() * 160.0f + 160.0f;
    const auto angle = random.nextFloat() * twoPi;
    flickerVelocity = { std::cos (angle) * speed, std::sin (angle) * speed };
    flickerAlpha = random.nextFloat() * 0.14f + 0.12f;
    flickerArea = { x, y, w, h };
}

void TallowAudioProcessorEditor::moveFlickerPatch (int width, int height)
{
    auto x = nearest ((float) flickerArea.getX() + flickerVelocity.x * flickerTimeStep);
    auto y = nearest ((float) flickerArea.getY() + flickerVelocity.y * flickerTimeStep);

    // Bounce off the editor's edges.
    if (x < 0)
    {
        flickerVelocity.x = -flickerVelocity.x;
        x = 0;
    }

    if (y < 0)
    {
        flickerVelocity.y = -flickerVelocity.y;
        y = 0;
    }

    if (x + flickerArea.getWidth() > width)
    {
        x = width - flickerArea.getWidth();
        flickerVelocity.x = -flickerVelocity.x;
    }

    if (y + flickerArea.getHeight() > height)
    {
        y = height - flickerArea.getHeight();
        flickerVelocity.y = -flickerVelocity.y;
    }

    flickerArea.setPosition (x, y);
    flickerAlpha = juce::jlimit (0.0f, flickerMaximumAlpha, flickerAlpha * flickerDecay + (random.nextFloat() - 0.5f) * flickerJitter);
}

void TallowAudioProcessorEditor::advanceMeter()
{
    auto target = 0.0f;

    if (! bypassButton.getToggleState())
        target = juce::jlimit (-20.0f, 0.0f, audioProcessor.meterReductionDb.load (std::memory_order_relaxed));

    const auto remainder = meterDb > target ? meterFallingRemainder : meterReturningRemainder;
    meterDb = juce::jlimit (-20.0f, 0.0f, (target - meterDb) * (1.0f - remainder) + meterDb);
}
