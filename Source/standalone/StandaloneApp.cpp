// The Standalone's application: JUCE's own, except that the settings file's saved state is checked before the window loads it.
#include "StandaloneSettings.h"

// As JUCE's own Standalone application includes them.
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_plugin_client/utility/juce_CheckSettingMacros.h>
#include <juce_audio_plugin_client/utility/juce_IncludeModuleHeaders.h>
#include <juce_audio_plugin_client/utility/juce_IncludeSystemHeaders.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <iostream>

namespace ambrel::standalone
{
namespace
{
    // Ties the settings file to the window's lifetime: the constructor says where the file lies,
    // initialise checks its saved state and then opens the window on it, a quit request stores the
    // plug-in's state in it, and shutdown closes the window and writes the file.
    class StandaloneApp final : public juce::JUCEApplication
    {
    public:
        StandaloneApp()
        {
            juce::PropertiesFile::Options options;
            options.applicationName = getApplicationName();
            options.filenameSuffix = ".settings";
            options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
            // With this folder the file is ~/.config, then the application's name, then
            // ".settings".
            options.folderName = "~/.config";
#endif
            properties.setStorageParameters (options);
        }

        const juce::String getApplicationName() override { return juce::CharPointer_UTF8 (JucePlugin_Name); }
        const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
        bool moreThanOneInstanceAllowed() override { return true; }
        void anotherInstanceStarted (const juce::String&) override {}

        void initialise (const juce::String&) override
        {
            auto* settings = properties.getUserSettings();

            // JUCE's window decodes the saved state itself, trusting the length it declares.
            if (StandaloneSettings::dropUnreadableState (*settings))
                std::cerr << "Marrow Ambrel: the saved state in " << settings->getFile().getFullPathName()
                          << " is damaged; starting with the default settings" << std::endl;

            // The false leaves the settings owned by properties; the window only borrows the
            // pointer.
            window = std::make_unique<juce::StandaloneFilterWindow> (getApplicationName(),
                                                                     juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                                                                     settings,
                                                                     false);
            window->setVisible (true);
        }

        void shutdown() override
        {
            // The window goes first, while the settings it points to still exist, so that anything
            // it stores in them on closing is included in the save.
            window = nullptr;
            properties.saveIfNeeded();
        }

        void systemRequestedQuit() override
        {
            // Done while the window and its plug-in still exist; shutdown then writes the settings
            // to disk.
            if (window != nullptr)
                window->pluginHolder->savePluginState();

            // True when a modal component was open. Its cancellation is finished later by the
            // message loop, so quitting is tried again after 100 ms, and repeatedly until none is
            // left.
            if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            {
                juce::Timer::callAfterDelay (100, []
                                             {
                                             // The application is looked up again instead of
                                             // captured, since it may be gone when the timer
                                             // fires.
                                             if (auto* app = juce::JUCEApplicationBase::getInstance())
                                                 app->systemRequestedQuit(); });
            }
            else
            {
                quit();
            }
        }

    private:
        juce::ApplicationProperties properties;
        // Declared after properties, so it is destroyed before the settings it borrows.
        std::unique_ptr<juce::StandaloneFilterWindow> window;
    };
} // namespace
} // namespace ambrel::standalone

// Defines the function through which JUCE's start-up code creates the application object.
JUCE_CREATE_APPLICATION_DEFINE (ambrel::standalone::StandaloneApp)
