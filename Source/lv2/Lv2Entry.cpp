// The LV2 entry points: the plug-in's and the editor's descriptors, as the host finds them in the binary.
//
// This file takes the place of JUCE's own LV2 client in the LV2 target (cmake/Lv2Adapter.cmake
// says why). It only wires the host's C calls to ambrel::lv2::Plugin and ambrel::lv2::Ui; which
// thread runs JUCE's messages, and for how long JUCE runs at all, is Lv2Runtime's.

#include "Lv2Plugin.h"
#include "Lv2Runtime.h"
#include "Lv2Turtle.h"
#include "Lv2Ui.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>

#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include "../platform/LoadedBinary.h"

#include <cstring>
#include <iostream>
#include <memory>
#include <utility>

namespace ambrel::lv2
{
namespace
{
    template <typename Data>
    Data featureData (const LV2_Feature* const* features, const char* uri)
    {
        if (features != nullptr)
            for (auto feature = features; *feature != nullptr; ++feature)
                if (std::strcmp ((*feature)->URI, uri) == 0)
                    return static_cast<Data> ((*feature)->data);

        return {};
    }

    std::optional<float> numericOption (const LV2_Options_Option* options, const LV2_URID_Map* map, const char* key)
    {
        if (options == nullptr || map == nullptr)
            return std::nullopt;

        const auto keyUrid = map->map (map->handle, key);
        const auto intUrid = map->map (map->handle, LV2_ATOM__Int);
        const auto floatUrid = map->map (map->handle, LV2_ATOM__Float);

        for (auto option = options; option->key != 0 || option->value != nullptr; ++option)
        {
            if (option->key != keyUrid || option->value == nullptr)
                continue;

            if (option->type == intUrid && option->size == sizeof (int32_t))
                return (float) *static_cast<const int32_t*> (option->value);

            if (option->type == floatUrid && option->size == sizeof (float))
                return *static_cast<const float*> (option->value);
        }

        return std::nullopt;
    }

    /** Made through JUCE's factory, which tells the processor it runs as an LV2; what
        createPluginFilter makes is always this plug-in's own processor. */
    std::unique_ptr<TallowAudioProcessor> createProcessor()
    {
        auto processor = juce::createPluginFilterOfType (juce::AudioProcessor::wrapperType_LV2);
        jassert (dynamic_cast<TallowAudioProcessor*> (processor.get()) != nullptr);
        return std::unique_ptr<TallowAudioProcessor> (static_cast<TallowAudioProcessor*> (processor.release()));
    }

    /** What the plug-in keeps alive while a host holds an instance, or an editor of it. */
    struct Instance
    {
        Instance (double sampleRate, int maximumBlock, const LV2_URID_Map* map)
            : plugin (createProcessor(), sampleRate, maximumBlock, map)
        {
        }

        InstanceRuntime runtime; // JUCE outlives the processor
        Plugin plugin;
    };

    /** The handle a host holds, and gives an editor of the instance through instance-access.
        The editor shares the instance, so that one the host frees while its editor is open
        lives on, its processor and JUCE with it, until the editor closes. */
    using HostHandle = std::shared_ptr<Instance>;

    int maximumBlockFrom (const LV2_Feature* const* features, const LV2_URID_Map* map)
    {
        // Without the host's word on its largest block, runs are processed in pieces of the
        // plug-in's own default.
        const auto* options = featureData<const LV2_Options_Option*> (features, LV2_OPTIONS__options);
        const auto largest = numericOption (options, map, LV2_BUF_SIZE__maxBlockLength);

        if (! largest.has_value() || ! (*largest >= 1.0f) || *largest > 65536.0f)
            return Plugin::defaultMaximumBlock;

        return (int) *largest;
    }

    LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char*, const LV2_Feature* const* features)
    {
        // Keeps this binary mapped until the process ends, once it has had an instance.
        // JUCE's threads (the message thread, the timer thread) run a few instructions of
        // their own code after whoever stopped them has seen them stop, and a host may unload
        // the binary right then: lilv does, when it frees the last instance. Those
        // instructions would then run in unmapped memory.
        platform::keepThisBinaryLoaded();

        const auto* map = featureData<const LV2_URID_Map*> (features, LV2_URID__map);

        // Every feature is optional: lilv's own lv2apply offers none.
        if (! (sampleRate > 0.0))
            return nullptr;

        return new HostHandle (std::make_shared<Instance> (sampleRate, maximumBlockFrom (features, map), map));
    }

    Plugin& pluginOf (LV2_Handle handle) { return (*static_cast<HostHandle*> (handle))->plugin; }

    const LV2_State_Interface stateInterface {
        [] (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t, const LV2_Feature* const*)
        { return pluginOf (handle).store (store, state); },
        [] (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state, uint32_t, const LV2_Feature* const*)
        { return pluginOf (handle).retrieve (retrieve, state); }
    };

    /** JUCE's build step (juce_lv2_helper) asks the binary to describe itself through this
        extension, when the plug-in is built; hosts never ask for it. */
    struct TurtleRecall
    {
        int (*doRecall) (const char*) = [] (const char* binaryPath) -> int
        {
            const juce::ScopedJuceInitialiser_GUI juceInitialiser;
            const auto path = juce::String (juce::CharPointer_UTF8 (binaryPath));
            const auto binary = juce::File::getCurrentWorkingDirectory().getChildFile (path);
            const auto result = writeBundleTurtle (binary, createProcessor);

            if (result.failed())
                std::cerr << result.getErrorMessage() << '\n';

            return result.wasOk() ? 0 : 1;
        };
    };

    const void* pluginExtensionData (const char* uri)
    {
        static const TurtleRecall turtleRecall;

        if (std::strcmp (uri, LV2_STATE__interface) == 0)
            return &stateInterface;

        if (std::strcmp (uri, "https://lv2-extensions.juce.com/turtle_recall") == 0)
            return &turtleRecall;

        return nullptr;
    }

    const LV2_Descriptor pluginDescriptor {
        JucePlugin_LV2URI,
        instantiate,
        [] (LV2_Handle handle, uint32_t port, void* data)
        { pluginOf (handle).connect (port, data); },
        [] (LV2_Handle handle)
        { pluginOf (handle).activate(); },
        [] (LV2_Handle handle, uint32_t numSamples)
        { pluginOf (handle).run (numSamples); },
        [] (LV2_Handle handle)
        { pluginOf (handle).deactivate(); },
        [] (LV2_Handle handle)
        { delete static_cast<HostHandle*> (handle); },
        pluginExtensionData
    };

    //==============================================================================
    /** The editor, the instance it keeps, and JUCE's messages run by the host's idle calls. */
    struct UiInstance
    {
        UiInstance (HostHandle instanceToKeep, const UiHost& host, const LV2_URID_Map* mapToUse)
            : instance (std::move (instanceToKeep))
            , map (mapToUse)
            , ui (instance->plugin, host)
        {
        }

        // The host's thread runs JUCE's messages before the editor exists, and until its
        // instance, when this editor was the last to hold it, is gone.
        EditorRuntime runtime;
        HostHandle instance;
        const LV2_URID_Map* map;
        Ui ui;
        bool toldHost = false;
    };

    Ui& uiOf (LV2UI_Handle handle) { return static_cast<UiInstance*> (handle)->ui; }

    LV2UI_Handle instantiateUi (const LV2UI_Descriptor*,
                                const char*,
                                const char*,
                                LV2UI_Write_Function write,
                                LV2UI_Controller controller,
                                LV2UI_Widget* widget,
                                const LV2_Feature* const* features)
    {
        const auto* instance = featureData<const HostHandle*> (features, LV2_INSTANCE_ACCESS_URI);
        auto* parent = featureData<void*> (features, LV2_UI__parent);
        const auto* map = featureData<const LV2_URID_Map*> (features, LV2_URID__map);

        if (instance == nullptr || parent == nullptr || widget == nullptr || ! EditorRuntime::canOpenOnThisThread())
            return nullptr;

        UiHost host;
        host.write = write;
        host.controller = controller;
        host.parentWindow = parent;
        host.resize = featureData<const LV2UI_Resize*> (features, LV2_UI__resize);
        host.touch = featureData<const LV2UI_Touch*> (features, LV2_UI__touch);

        host.scaleFactor = numericOption (featureData<const LV2_Options_Option*> (features, LV2_OPTIONS__options), map, LV2_UI__scaleFactor);

        auto* ui = new UiInstance (*instance, host, map);
        *widget = ui->ui.widget();
        return ui;
    }

    const LV2UI_Resize uiResize { nullptr, [] (LV2UI_Feature_Handle handle, int width, int height)
                                  { return uiOf (handle).hostResized (width, height); } };

    const LV2UI_Idle_Interface uiIdle { [] (LV2UI_Handle handle)
                                        {
                                            auto* instance = static_cast<UiInstance*> (handle);
                                            instance->runtime.dispatchPendingMessages();

                                            if (! std::exchange (instance->toldHost, true))
                                                instance->ui.tellHostCurrentValues();

                                            return 0;
                                        } };

    // The scale factor is the one option the editor follows.
    const LV2_Options_Interface uiOptions {
        [] (LV2_Handle, LV2_Options_Option*) -> uint32_t
        { return LV2_OPTIONS_SUCCESS; },
        [] (LV2_Handle handle, const LV2_Options_Option* options) -> uint32_t
        {
            auto* instance = static_cast<UiInstance*> (handle);

            if (const auto scale = numericOption (options, instance->map, LV2_UI__scaleFactor); scale.has_value() && *scale > 0.0f)
                instance->ui.setScaleFactor (*scale);

            return LV2_OPTIONS_SUCCESS;
        }
    };

    const void* uiExtensionData (const char* uri)
    {
        if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
            return &uiIdle;

        if (std::strcmp (uri, LV2_UI__resize) == 0)
            return &uiResize;

        if (std::strcmp (uri, LV2_OPTIONS__interface) == 0)
            return &uiOptions;

        return nullptr;
    }

    const LV2UI_Descriptor uiDescriptor {
        uiUri,
        instantiateUi,
        [] (LV2UI_Handle handle)
        { delete static_cast<UiInstance*> (handle); },
        [] (LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
        { uiOf (handle).portEvent (port, size, format, buffer); },
        uiExtensionData
    };
} // namespace
} // namespace ambrel::lv2

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    return index == 0 ? &ambrel::lv2::pluginDescriptor : nullptr;
}

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    return index == 0 ? &ambrel::lv2::uiDescriptor : nullptr;
}
