// What a command-line program asks of the system it runs on: whether it writes to a terminal, and how a file-size limit is met.
#pragma once

namespace ambrel::platform
{
/** True when standard error is a terminal, where a progress bar can be redrawn in place. */
bool standardErrorIsTerminal();

/** Makes a write past the process's file-size limit fail with an error, which the caller
    reports and cleans up after, instead of a signal ending the process with a half-written
    file. Windows has no such limit. */
void reportFileSizeLimitAsError();
} // namespace ambrel::platform
