// The editor in an LV2 host's window, and the port traffic between them.
#include "Lv2Ui.h"

namespace ambrel::lv2
{
Ui::Ui (Plugin& pluginToUse, const UiHost& hostFeatures)
    : plugin (pluginToUse)
    , host (hostFeatures)
    , editor (plugin.getProcessor().createEditorIfNeeded())
{
    jassert (editor != nullptr);

    setSize (editor->getWidth(), editor->getHeight());
    addAndMakeVisible (*editor);
    setOpaque (true);
    setVisible (false);
    removeFromDesktop();
    addToDesktop (0, host.parentWindow);
    editor->addComponentListener (this);
    setVisible (true);

    if (host.scaleFactor.has_value())
        editor->setScaleFactor (*host.scaleFactor);

    for (int i = 0; i < numParameterPorts; ++i)
        plugin.parameterOfPort (i).addListener (this);

    requestResize();
}

Ui::~Ui()
{
    for (int i = 0; i < numParameterPorts; ++i)
        plugin.parameterOfPort (i).removeListener (this);

    editor->removeComponentListener (this);
    plugin.getProcessor().editorBeingDeleted (editor.get());
}

void Ui::portEvent (uint32_t portIndex, uint32_t bufferSize, uint32_t format, const void* buffer)
{
    const auto portNumber = parameterPortNumber (portIndex);

    if (format != 0 || bufferSize != sizeof (float) || buffer == nullptr || ! portNumber.has_value())
        return;

    const juce::ScopedValueSetter<bool> applying (applyingHostValue, true);
    plugin.applyPortValue (*portNumber, *static_cast<const float*> (buffer));
}

int Ui::hostResized (int width, int height)
{
    const juce::ScopedValueSetter<bool> scope (hostRequestedResize, true);
    setSize (width, height);
    return 0;
}

void Ui::setScaleFactor (float scale)
{
    host.scaleFactor = scale;
    editor->setScaleFactor (scale);
    requestResize();
}

void Ui::resized()
{
    const juce::ScopedValueSetter<bool> scope (hostRequestedResize, true);
    const auto area = editor->getLocalArea (this, getLocalBounds());
    editor->setBoundsConstrained ({ area.getWidth(), area.getHeight() });
}

void Ui::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void Ui::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (wasResized && ! hostRequestedResize)
        requestResize();
}

void Ui::requestResize()
{
    const auto bounds = getLocalArea (editor.get(), editor->getLocalBounds());

    if (host.resize != nullptr && host.resize->ui_resize != nullptr)
        host.resize->ui_resize (host.resize->handle, bounds.getWidth(), bounds.getHeight());

    setSize (bounds.getWidth(), bounds.getHeight());
}

//==============================================================================
bool Ui::isEditorsOwnChange() const
{
    // The audio thread applying a port, or a state restored on the host's thread, is not
    // the editor: its values are the host's already, or the host's to ask for. The flag is
    // only ever touched on the message thread.
    return juce::MessageManager::existsAndIsCurrentThread() && ! applyingHostValue;
}

void Ui::parameterValueChanged (int parameterIndex, float newValue)
{
    if (isEditorsOwnChange())
        sendPortValue (parameterIndex, newValue);
}

void Ui::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    if (host.touch != nullptr && host.touch->touch != nullptr && isEditorsOwnChange())
        host.touch->touch (host.touch->handle, PortIndex::firstParameter + (uint32_t) parameterIndex, gestureIsStarting);
}

void Ui::sendPortValue (int portNumber, float stored)
{
    if (host.write == nullptr || ! juce::isPositiveAndBelow (portNumber, numParameterPorts))
        return;

    const auto value = parameterPorts()[(size_t) portNumber].portValueFor (stored);
    host.write (host.controller, PortIndex::firstParameter + (uint32_t) portNumber, sizeof (float), 0, &value);
}

void Ui::tellHostCurrentValues()
{
    // A state restored since the host last set a port (a session saved before the
    // parameters were ports, say) left the host showing other values than the sound has.
    for (int i = 0; i < numParameterPorts; ++i)
    {
        const auto stored = plugin.parameterOfPort (i).getValue();

        if (parameterPorts()[(size_t) i].storedFor (plugin.lastPortValue (i)) != stored)
            sendPortValue (i, stored);
    }
}
} // namespace ambrel::lv2
