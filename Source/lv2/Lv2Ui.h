// The plug-in's editor inside an LV2 host's window: parameter changes go to the host as port writes, and the host's port values come back.
#pragma once

#include "Lv2Plugin.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <lv2/ui/ui.h>

namespace ambrel::lv2
{
/** The features of its host that the editor uses. */
struct UiHost
{
    LV2UI_Write_Function write = nullptr;
    LV2UI_Controller controller = nullptr;
    void* parentWindow = nullptr;
    const LV2UI_Resize* resize = nullptr; // optional
    const LV2UI_Touch* touch = nullptr;   // optional
    std::optional<float> scaleFactor;
};

/** Holds the editor in a window of the host's. A knob turned or a switch flipped in the
    editor reaches the host as that port's new value (with ui:touch around a gesture, where
    the host offers it), so the host records automation and shows the value; a value the
    host sends (port_event) sets the parameter, as the next run would. Changes that arrive on
    other threads (the audio thread applying a port, a restored state) are not sent back. */
class Ui final : private juce::Component,
                 private juce::ComponentListener,
                 private juce::AudioProcessorParameter::Listener
{
public:
    Ui (Plugin&, const UiHost&);
    ~Ui() override;

    LV2UI_Widget widget() { return (LV2UI_Widget) getWindowHandle(); }

    void portEvent (uint32_t portIndex, uint32_t bufferSize, uint32_t format, const void* buffer);

    /** Writes to the host every port whose value stands for another setting than the
        parameter holds (after a state saved before the parameters were ports, say). Called
        at the first idle call, once the host has finished making the editor. */
    void tellHostCurrentValues();
    int hostResized (int width, int height);
    void setScaleFactor (float);

private:
    void resized() override;
    void paint (juce::Graphics&) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    bool isEditorsOwnChange() const;
    void sendPortValue (int portNumber, float stored);
    void requestResize();

    Plugin& plugin;
    UiHost host;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    bool applyingHostValue = false;
    bool hostRequestedResize = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Ui)
};
} // namespace ambrel::lv2
