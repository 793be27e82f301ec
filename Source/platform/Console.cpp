// standardErrorIsTerminal and reportFileSizeLimitAsError: isatty and SIGXFSZ where there are
// any, the C runtime's _isatty on Windows.
#include "Console.h"

#include <juce_core/juce_core.h>

#if JUCE_WINDOWS
#include <cstdio>
#include <io.h>
#else
#include <csignal>
#include <unistd.h>
#endif

namespace ambrel::platform
{
bool standardErrorIsTerminal()
{
#if JUCE_WINDOWS
    return _isatty (_fileno (stderr)) != 0;
#else
    return ::isatty (STDERR_FILENO) != 0;
#endif
}

void reportFileSizeLimitAsError()
{
#if ! JUCE_WINDOWS
    std::signal (SIGXFSZ, SIG_IGN);
#endif
}
} // namespace ambrel::platform
