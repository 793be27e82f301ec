// thisBinary and keepThisBinaryLoaded: the dynamic loader's calls on Linux (dladdr1 and the
// link map, dlopen), the module calls on Windows, JUCE's call and dlopen elsewhere.
#include "LoadedBinary.h"

#if JUCE_WINDOWS
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#if JUCE_LINUX || JUCE_BSD
#include <link.h>
#endif

namespace ambrel::platform
{
namespace
{
    // An address inside this binary, whichever binary the library is linked into.
    const char anyAddressInThisBinary = 0;
} // namespace

juce::File thisBinary()
{
#if JUCE_LINUX
    // The main program has no path in its link map (glibc would give argv[0], which may
    // be a bare command name), so for the Standalone the kernel's link names it.
    Dl_info info {};
    link_map* map = nullptr;

    if (::dladdr1 (&anyAddressInThisBinary, &info, reinterpret_cast<void**> (&map), RTLD_DL_LINKMAP) != 0
        && map != nullptr && map->l_name != nullptr && map->l_name[0] != 0)
        return juce::File::getCurrentWorkingDirectory().getChildFile (juce::CharPointer_UTF8 (map->l_name));

    return juce::File::getSpecialLocation (juce::File::hostApplicationPath);
#else
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile);
#endif
}

void keepThisBinaryLoaded()
{
#if JUCE_WINDOWS
    HMODULE module = nullptr;
    GetModuleHandleExW (GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN, reinterpret_cast<LPCWSTR> (&anyAddressInThisBinary), &module);
#else
    static const void* const ownReference = []() -> void*
    {
        Dl_info info {};

        if (::dladdr (&anyAddressInThisBinary, &info) == 0 || info.dli_fname == nullptr)
            return nullptr;

        return ::dlopen (info.dli_fname, RTLD_NOW | RTLD_NODELETE);
    }();

    juce::ignoreUnused (ownReference);
#endif
}
} // namespace ambrel::platform
