// PanelImages: finds each table entry in the binary-data table and decodes it through juce::ImageCache.
#include "PanelImages.h"

#include "AmbrelArtwork.h"

namespace ambrel::ui
{
PanelImages::PanelImages()
    : peakReductionKnobStrip (load (panel::peakReductionKnobStrip))
    , hfEmphasisKnobStrip (load (panel::hfEmphasisKnobStrip))
    , gainKnobStrip (load (panel::gainKnobStrip))
    , faceplateLit (load (panel::faceplateLit))
    , faceplateUnlit (load (panel::faceplateUnlit))
    , powerDimImage (load (panel::powerDimImage))
    , powerOnImage (load (panel::powerOnImage))
    , powerOffImage (load (panel::powerOffImage))
    , modeSwitchComp (load (panel::modeSwitchComp))
    , modeSwitchLimit (load (panel::modeSwitchLimit))
    , linkSwitchOff (load (panel::linkSwitchOff))
    , linkSwitchOn (load (panel::linkSwitchOn))
{
}

juce::Image PanelImages::load (const panel::EmbeddedImage& image)
{
    // The binary-data table names each entry after its file, "name.png" becoming "name_png".
    int size = 0;
    const auto* data = AmbrelArtwork::getNamedResource ((juce::String (image.name) + "_png").toRawUTF8(), size);

    if (data == nullptr || size <= 0)
        return {};

    // Keyed by the data's address: decoded by the first editor, shared by every later one.
    return juce::ImageCache::getFromMemory (data, size);
}
} // namespace ambrel::ui
