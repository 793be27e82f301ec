// JUCE in the LV2 binary: started with the first instance a host makes, its message thread run by the plug-in or by the host's idle calls, and all of it stopped with the last instance.
#pragma once

namespace ambrel::lv2
{
/** Keeps JUCE running for as long as it lives; each instance holds one.

    JUCE starts with the first instance and is shut down with the last, which stops every
    thread it runs: the message thread, and the timer thread and whatever else JUCE keeps until
    its shutdown (DeletedAtShutdown). The next instance starts it all again. So no thread of
    the plug-in's outlives the last instance a host frees, and a host that waits for all of a
    process's threads to end (lv2lint runs each plug-in in a child process and waits for it)
    is not kept waiting.

    While no editor is open, a message thread of the plug-in's own (JUCE's, from
    juce_LinuxMessageThread.h) runs JUCE's messages and timers; while one is, the host's UI
    thread runs them through its idle calls (EditorRuntime). When the first instance is made
    on a thread beside which JUCE's threads cannot run (see EditorRuntime::canOpenOnThisThread),
    no message thread starts until JUCE is shut down: the host's thread is JUCE's message
    thread, and nothing the plug-in does without its editor waits for one.

    The host may make and free instances and editors on any of its threads, one call at a
    time or several at once. */
class InstanceRuntime final
{
public:
    InstanceRuntime();
    ~InstanceRuntime();

    InstanceRuntime (const InstanceRuntime&) = delete;
    InstanceRuntime& operator= (const InstanceRuntime&) = delete;
};

/** Makes the host's thread JUCE's message thread for as long as it lives; each open editor
    holds one, and keeps an instance (and so an InstanceRuntime) open meanwhile. The plug-in's
    own message thread stops while any editor is open, and starts again once the last one
    closes if an instance is still open. */
class EditorRuntime final
{
public:
    /** False on a thread beside which JUCE's threads cannot run (the child of a host that
        shares its parent's thread-local storage: Lv2Runtime.cpp says why). There the plug-in
        starts no thread of its own and opens no editor, whose timers would need JUCE's. */
    static bool canOpenOnThisThread();

    EditorRuntime();
    ~EditorRuntime();

    /** Runs the messages and timers that are due, on the calling thread: the host's idle call. */
    void dispatchPendingMessages();

    EditorRuntime (const EditorRuntime&) = delete;
    EditorRuntime& operator= (const EditorRuntime&) = delete;
};
} // namespace ambrel::lv2
