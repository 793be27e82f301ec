# The test host (tests/host) hosts the built plug-ins with JUCE's own hosting, compiled with
# patched copies of two of its files, so that what it tests is the plug-in and not two
# faults of the host:
#
# - juce_linux_XEmbedComponent.cpp. The XEmbedComponent that holds a plug-in's editor
#   window answers each ConfigureNotify of that window with a MessageManager::callAsync
#   capturing its own `this`. A message still queued when the component is deleted then
#   runs on freed memory, so closing a plug-in window while the X server reports it moved
#   or resized can crash the host. No order of closing rules that out: the server may
#   deliver the report at any moment before the component goes. In the copy, the message
#   holds a SafePointer to the component and does nothing once it is gone.
# - juce_LV2PluginFormat.cpp. JUCE's LV2 hosting always loads ~/.lv2, /usr/lib/lv2 and
#   /usr/local/lib/lv2, whatever LV2_PATH says, and lilv keeps the first of two bundles
#   with the same URI: with the plug-in installed, the tests would host the installed copy
#   and not the build. In the copy, LV2_PATH replaces those folders when it is set, as it
#   does in lilv's own hosts.
#
# The plug-ins themselves embed no foreign window and host nothing, and keep JUCE's files.
# Each module's entry file includes its sources as "folder/file.cpp"; the entry file is
# compiled from an unchanged copy beside the patched source (ambrel_swap_juce_entry in
# cmake/JucePatch.cmake), in the targets that ask for the patched host alone.
#
#   ambrel_use_patched_test_host (target)   compiles the target with the patched copies

include ("${PROJECT_SOURCE_DIR}/cmake/JucePatch.cmake")

set (ambrel_xembed "juce_gui_extra/native/juce_linux_XEmbedComponent.cpp")
ambrel_read_juce_file ("${ambrel_xembed}" "9efc733bd14574f4a007e1aa6872325eb15cb34976c965abe36ab473257186df"
                       "Check whether its XEmbedComponent still posts a callAsync capturing `this` on ConfigureNotify, then update or drop the patch."
                       ambrel_text)
ambrel_patch_text (ambrel_text
                   "MessageManager::callAsync ([this] {componentMovedOrResized (owner, true, true);});"
                   "MessageManager::callAsync ([this, safeOwner = Component::SafePointer<Component> (&owner)] { if (safeOwner != nullptr) componentMovedOrResized (owner, true, true); }); // patched: the component may be gone")
ambrel_write_patched_juce_file ("${ambrel_xembed}" "${ambrel_text}" ambrel_unused)
ambrel_swap_juce_entry (juce_gui_extra "juce_gui_extra/juce_gui_extra.cpp" "435e2baeef9343a6462d7db2f01ac19667b2fb5313b53293509215649e02c6f0"
                        "native/juce_linux_XEmbedComponent.cpp" AMBREL_PATCHED_TEST_HOST)

set (ambrel_lv2_hosting "juce_audio_processors/format_types/juce_LV2PluginFormat.cpp")
ambrel_read_juce_file ("${ambrel_lv2_hosting}" "56df68e57c75a8f581346c6ed22e912dc641603ded0821bf8eaadc90e6c636c5"
                       "Check whether its LV2 hosting still ignores LV2_PATH, then update or drop the patch."
                       ambrel_text)
ambrel_patch_text (ambrel_text [=[
      #else
       #if JUCE_64BIT
        if (File ("/usr/lib64/lv2").exists()]=] [=[
      #else
        // patched: LV2_PATH, when set, replaces the default folders, as in lilv's hosts
        if (const auto* lv2Path = std::getenv ("LV2_PATH"); lv2Path != nullptr && *lv2Path != 0)
            return FileSearchPath (String (lv2Path).replaceCharacter (':', ';'));

       #if JUCE_64BIT
        if (File ("/usr/lib64/lv2").exists()]=])
ambrel_write_patched_juce_file ("${ambrel_lv2_hosting}" "${ambrel_text}" ambrel_unused)
ambrel_swap_juce_entry (juce_audio_processors "juce_audio_processors/juce_audio_processors.cpp" "8f3f541c570d5851eb03e0e5bd82569aefd2d94a72e44416f691b7aeb0ce409f"
                        "format_types/juce_LV2PluginFormat.cpp" AMBREL_PATCHED_TEST_HOST)

function (ambrel_use_patched_test_host target)
    set_target_properties (${target} PROPERTIES AMBREL_PATCHED_TEST_HOST ON)
endfunction()
