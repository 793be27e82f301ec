// JUCE's start and shutdown in the LV2 binary, counted over the instances and editors a host holds, and which thread is JUCE's message thread meanwhile.
// juce::MessageThread opens JUCE's connection to the X server when it starts.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "Lv2Runtime.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>

#include <cerrno>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <pthread.h>

namespace ambrel::lv2
{
namespace
{
    /** Whether threads of the plug-in's own can run beside the calling thread.

        Not beside a thread that runs with another thread's thread-local storage: a child that a
        host made with clone (CLONE_VM) and no storage of its own, as lv2lint runs each plug-in.
        The threads library takes such a child for its parent's thread, and records that
        thread's id as the owner of each lock the child takes. JUCE's locks inherit priority, so
        when the child releases one that another thread waits for, the kernel checks the owner,
        refuses, and the waiting thread waits for ever: a JUCE thread that the plug-in could
        never stop, in a child that would never end. The kernel also refuses to read the CPU
        clock of a thread of another process, the parent's thread, and that tells such a child;
        any other answer leaves the threads on. */
    bool threadsCanRunBesideTheCaller()
    {
        clockid_t clock {};

        if (pthread_getcpuclockid (pthread_self(), &clock) != 0)
            return true;

        timespec time {};
        return clock_gettime (clock, &time) == 0 || errno != EINVAL;
    }

    /** What the runtimes share: the instances and editors open, JUCE, and the message thread. */
    class Runtime
    {
    public:
        static Runtime& get()
        {
            // Never destroyed: a host still holding instances when its process exits must not
            // have JUCE shut down under them by a static destructor.
            static auto* const runtime = new Runtime();
            return *runtime;
        }

        void instanceOpened()
        {
            const std::scoped_lock lock (mutex);

            if (instances++ == 0)
            {
                threadsAllowed = threadsCanRunBesideTheCaller();
                juceInitialiser.emplace();
            }

            startOrStopMessageThread();
        }

        void instanceClosed()
        {
            const std::scoped_lock lock (mutex);

            if (--instances > 0)
                return;

            // Deleted while JUCE still runs: its destructor asks the message manager to stop
            // dispatching, and would otherwise make a new one.
            messageThread.reset();

            // Shutting JUCE down deletes what it keeps until then (DeletedAtShutdown), the
            // timer thread among it, which stops that thread.
            juceInitialiser.reset();
        }

        bool editorCanOpenOnThisThread()
        {
            const std::scoped_lock lock (mutex);
            return threadsAllowed && threadsCanRunBesideTheCaller();
        }

        void editorOpened()
        {
            const std::scoped_lock lock (mutex);
            ++editors;
            startOrStopMessageThread();
            juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        }

        void editorClosed()
        {
            const std::scoped_lock lock (mutex);
            --editors;
            startOrStopMessageThread();
        }

    private:
        Runtime() = default;

        /** The plug-in's message thread runs while an instance is open and no editor is. */
        void startOrStopMessageThread()
        {
            const auto shouldRun = threadsAllowed && instances > 0 && editors == 0;

            if (! shouldRun)
            {
                if (messageThread != nullptr)
                    messageThread->stop();
            }
            else if (messageThread == nullptr)
            {
                messageThread = std::make_unique<juce::MessageThread>(); // started as it is made
            }
            else if (! messageThread->isRunning())
            {
                messageThread->start();
            }
        }

        // Not one of JUCE's locks: see threadsCanRunBesideTheCaller.
        std::mutex mutex;
        int instances = 0, editors = 0;
        bool threadsAllowed = true;
        std::optional<juce::ScopedJuceInitialiser_GUI> juceInitialiser;
        std::unique_ptr<juce::MessageThread> messageThread;
    };
} // namespace

InstanceRuntime::InstanceRuntime()
{
    Runtime::get().instanceOpened();
}

InstanceRuntime::~InstanceRuntime()
{
    Runtime::get().instanceClosed();
}

bool EditorRuntime::canOpenOnThisThread()
{
    return Runtime::get().editorCanOpenOnThisThread();
}

EditorRuntime::EditorRuntime()
{
    Runtime::get().editorOpened();
}

EditorRuntime::~EditorRuntime()
{
    Runtime::get().editorClosed();
}

void EditorRuntime::dispatchPendingMessages()
{
    // A host may make its idle calls on another thread than the one that opened the editor.
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}
} // namespace ambrel::lv2
