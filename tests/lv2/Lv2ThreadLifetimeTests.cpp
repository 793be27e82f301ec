// No thread the LV2 plug-in starts outlives the last instance and editor its host frees, in the
// host cycles of a table, each run twice: the second shows that everything starts again.
//
// lv2lint runs each plug-in in a child made with clone (CLONE_VM), which ends only when its
// last thread does, and waits for it: a thread of the plug-in's left running keeps it waiting
// for ever. Each cycle runs in such a child, which checks its own threads before it returns
// while the parent waits with a time-out, and in this process, where the editor must open and
// the plug-in's message thread must run whenever an instance is open without one.
//
// Usage (CTest runs it so): tests/support/with-xvfb ambrel_lv2_thread_lifetime_tests

#include "Lv2EditorHost.h"
#include "Lv2Host.h"
#include "SharedMemoryChild.h"
#include "Signals.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace ambrel;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// A host's idle calls while the editor is open, each with a block of audio, back to back.
constexpr int idleCallsPerStep = 50;

// JUCE's threads run a few instructions of their own after whoever stopped them has seen them
// stop; this long, a thread still there is left running.
constexpr auto timeForStoppedThreadsToEnd = std::chrono::seconds (5);

// The child's whole run, both rounds.
constexpr auto childTimeout = std::chrono::seconds (20);

enum class Step
{
    instantiateFirst,
    instantiateSecond,
    run,
    saveAndRestoreState,
    openEditorOnFirst,
    idleEditor,
    closeEditor,
    freeFirst,
    freeSecond
};

const char* nameOf (Step step)
{
    switch (step)
    {
        case Step::instantiateFirst:
            return "instantiate the first instance";
        case Step::instantiateSecond:
            return "instantiate the second instance";
        case Step::run:
            return "run";
        case Step::saveAndRestoreState:
            return "save and restore the state";
        case Step::openEditorOnFirst:
            return "open the first instance's editor";
        case Step::idleEditor:
            return "idle the editor";
        case Step::closeEditor:
            return "close the editor";
        case Step::freeFirst:
            return "free the first instance";
        case Step::freeSecond:
            return "free the second instance";
    }

    return "?";
}

/** A host's calls from its first instance to freeing everything. */
struct Cycle
{
    const char* name;
    std::vector<Step> steps;
};

const Cycle cycles[] {
    { "NoEditor", { Step::instantiateFirst, Step::run, Step::saveAndRestoreState, Step::run, Step::freeFirst } },
    { "EditorOpenedAndClosed", { Step::instantiateFirst, Step::run, Step::openEditorOnFirst, Step::idleEditor, Step::saveAndRestoreState, Step::idleEditor, Step::closeEditor, Step::run, Step::freeFirst } },
    { "EditorClosedAfterItsInstanceIsFreed", { Step::instantiateFirst, Step::run, Step::openEditorOnFirst, Step::idleEditor, Step::freeFirst, Step::idleEditor, Step::closeEditor } },
    { "TwoInstances", { Step::instantiateFirst, Step::instantiateSecond, Step::run, Step::freeFirst, Step::run, Step::freeSecond } },
    { "TwoInstancesTheFirstFreedBeforeItsEditor", { Step::instantiateFirst, Step::instantiateSecond, Step::openEditorOnFirst, Step::idleEditor, Step::freeFirst, Step::idleEditor, Step::closeEditor, Step::run, Step::freeSecond } },
};

// GoogleTest names a failing case by this.
void PrintTo (const Cycle& cycle, std::ostream* out)
{
    *out << cycle.name;
}

enum class Where
{
    inThisProcess,
    inASharedMemoryChild
};

/** What the plug-in owes the host where the cycle runs. In this process the editor opens,
    and the plug-in's message thread runs while an instance is open without an editor. In
    lv2lint's kind of child the plug-in refuses its editor and starts no thread
    (Source/lv2/Lv2Runtime.cpp says why), and the host goes on without them: what the plug-in
    owes it there is sound, and a child that ends. */
struct Expectations
{
    bool editorOpens;         // or is refused
    bool pluginStartsThreads; // its message thread runs without an editor; or none starts
};

Expectations expectationsIn (Where where)
{
    if (where == Where::inThisProcess)
        return { true, true };

    return { false, false };
}

/** A second of a tone, through an instance: its output must be finite and not silent. */
std::string soundProblem (test::Instance& instance)
{
    auto tone = test::signals::silence ((int) sampleRate);

    for (size_t i = 0; i < tone[0].size(); ++i)
        tone[0][i] = tone[1][i] = test::signals::fromDb (-18.0f) * test::signals::sine (1000.0, sampleRate, (int) i);

    float loudest = 0.0f;

    for (const auto& channel : instance.process (tone))
        for (const auto sample : channel)
        {
            if (! std::isfinite (sample))
                return "an output sample is not finite";

            loudest = std::max (loudest, std::abs (sample));
        }

    return loudest > test::signals::fromDb (-60.0f) ? "" : "the tone came out silent";
}

/** The host's side of a cycle: its instances and the editor, and what went wrong. */
class CycleHost
{
public:
    CycleHost (test::World& worldToUse, test::UridMap& uridsToUse, Display* displayToUse, const LV2UI_Descriptor* editorToUse, Expectations expected)
        : world (worldToUse)
        , urids (uridsToUse)
        , display (displayToUse)
        , editorDescriptor (editorToUse)
        , expectations (expected)
    {
    }

    void perform (Step step)
    {
        switch (step)
        {
            case Step::instantiateFirst:
                first = instantiate();
                break;
            case Step::instantiateSecond:
                second = instantiate();
                break;
            case Step::run:
                runEachInstance();
                break;
            case Step::saveAndRestoreState:
                saveAndRestoreEachState();
                break;
            case Step::openEditorOnFirst:
                openEditor();
                break;
            case Step::idleEditor:
                idleEditor();
                break;
            case Step::closeEditor:
                editor.reset();
                break;
            case Step::freeFirst:
                first.reset();
                break;
            case Step::freeSecond:
                second.reset();
                break;
        }
    }

    bool holdsAnInstanceWithoutEditor() const { return (first != nullptr || second != nullptr) && editor == nullptr; }

    std::ostringstream problems;

private:
    std::unique_ptr<test::Instance> instantiate()
    {
        auto instance = std::make_unique<test::Instance> (world, urids, sampleRate, blockSize);

        if (! instance->valid())
        {
            problems << "the plug-in did not instantiate; ";
            return nullptr;
        }

        instance->activate();
        return instance;
    }

    void runEachInstance()
    {
        for (auto* instance : { first.get(), second.get() })
            if (instance != nullptr)
                if (const auto problem = soundProblem (*instance); ! problem.empty())
                    problems << problem << "; ";
    }

    void saveAndRestoreEachState()
    {
        for (auto* instance : { first.get(), second.get() })
        {
            if (instance == nullptr)
                continue;

            auto* state = instance->saveState();

            if (state == nullptr)
            {
                problems << "the state could not be saved; ";
                continue;
            }

            instance->restoreState (state);
            lilv_state_free (state);
        }
    }

    void openEditor()
    {
        if (first == nullptr || editorDescriptor == nullptr || display == nullptr)
        {
            problems << "no instance, editor descriptor or display to open an editor with; ";
            return;
        }

        editor = std::make_unique<test::HostedEditor> (display, *editorDescriptor, *first, urids);

        if (editor->isOpen() != expectations.editorOpens)
            problems << (expectations.editorOpens ? "the editor did not open; " : "the editor opened; ");
    }

    void idleEditor()
    {
        const auto block = test::signals::silence (blockSize);

        for (int call = 0; call < idleCallsPerStep; ++call)
        {
            if (editor != nullptr)
                editor->idle();

            for (auto* instance : { first.get(), second.get() })
                if (instance != nullptr)
                    instance->process (block);
        }
    }

    test::World& world;
    test::UridMap& urids;
    Display* display;
    const LV2UI_Descriptor* editorDescriptor;
    Expectations expectations;
    std::unique_ptr<test::Instance> first, second;
    std::unique_ptr<test::HostedEditor> editor;
};

std::string namesOf (const std::vector<std::string>& threads)
{
    std::string names;

    for (const auto& name : threads)
        names += " [" + name + "]";

    return names;
}

/** The threads other than JUCE's timer thread. The plug-in's message thread has no name of its
    own (JUCE's is longer than Linux allows), so it is the one more of these than before the
    plug-in, whether or not the timer thread has started yet. */
size_t threadsBesideTheTimer()
{
    const auto threads = test::threadNames();
    return (size_t) std::count_if (threads.begin(), threads.end(), [] (const auto& name)
                                   { return name != "JUCE Timer"; });
}

/** The threads beyond `count` still there once the plug-in's stopped threads have had time
    to end, by name; empty when there are none. */
std::string threadsBeyond (size_t count)
{
    const auto deadline = std::chrono::steady_clock::now() + timeForStoppedThreadsToEnd;

    while (test::threadNames().size() > count && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    const auto threads = test::threadNames();
    return threads.size() > count ? namesOf (threads) : std::string();
}

/** Runs the cycle twice where it is called, and says what went wrong. */
std::string runTwice (const Cycle& cycle, Expectations expected, test::World& world, test::UridMap& urids, const LV2UI_Descriptor* editorDescriptor)
{
    std::ostringstream problems;
    auto* display = XOpenDisplay (nullptr);
    const auto threadsBefore = test::threadNames().size();
    const auto threadsBesideTheTimerBefore = threadsBesideTheTimer();

    for (int round = 1; round <= 2; ++round)
    {
        CycleHost host (world, urids, display, editorDescriptor, expected);

        for (const auto step : cycle.steps)
        {
            host.perform (step);

            if (expected.pluginStartsThreads && host.holdsAnInstanceWithoutEditor() && threadsBesideTheTimer() <= threadsBesideTheTimerBefore)
                host.problems << "the plug-in's message thread does not run after \"" << nameOf (step) << "\" with an instance open and no editor; ";

            if (! expected.pluginStartsThreads && test::threadNames().size() != threadsBefore)
                host.problems << "after \"" << nameOf (step) << "\" the plug-in runs threads:" << namesOf (test::threadNames()) << "; ";
        }

        if (const auto left = threadsBeyond (threadsBefore); ! left.empty())
            host.problems << "with everything freed, " << threadsBefore << " threads before the plug-in and now:" << left << "; ";

        if (const auto text = host.problems.str(); ! text.empty())
            problems << "round " << round << ": " << text << "\n";
    }

    if (display != nullptr)
        XCloseDisplay (display);

    return problems.str();
}

/** Xlib's own handlers end the process with exit(), which in a child that shares its parent's
    memory would run the parent's exit handlers and destructors too. Made before the child and
    kept until it has ended, these end the child alone, with an X error's own status. */
class XErrorsEndTheChildAlone
{
public:
    XErrorsEndTheChildAlone()
        : previousErrorHandler (XSetErrorHandler (endOnError))
        , previousIoErrorHandler (XSetIOErrorHandler (endOnIoError))
    {
    }

    ~XErrorsEndTheChildAlone()
    {
        XSetErrorHandler (previousErrorHandler);
        XSetIOErrorHandler (previousIoErrorHandler);
    }

private:
    // Told apart from the status 1 of a child that found problems.
    static constexpr int xErrorStatus = 2, xIoErrorStatus = 3;

    static int endOnError (Display*, XErrorEvent* error)
    {
        std::fprintf (stderr, "X error %d from request %d.%d\n", error->error_code, error->request_code, error->minor_code);
        _exit (xErrorStatus);
    }

    static int endOnIoError (Display*)
    {
        std::fprintf (stderr, "the connection to the X server broke\n");
        _exit (xIoErrorStatus);
    }

    XErrorHandler previousErrorHandler;
    XIOErrorHandler previousIoErrorHandler;

    XErrorsEndTheChildAlone (const XErrorsEndTheChildAlone&) = delete;
    XErrorsEndTheChildAlone& operator= (const XErrorsEndTheChildAlone&) = delete;
};

class ThreadsEndWithTheLastInstance : public ::testing::TestWithParam<Cycle>
{
protected:
    void SetUp() override
    {
        ASSERT_NE (world.plugin(), nullptr) << "no plug-in " << test::pluginUri << " in " << test::bundlePath();
        editorDescriptor = test::editorDescriptor (world.plugin());
        ASSERT_NE (editorDescriptor, nullptr) << "the plug-in's binary has no editor";
    }

    test::World world;
    test::UridMap urids;
    const LV2UI_Descriptor* editorDescriptor = nullptr;
};

TEST_P (ThreadsEndWithTheLastInstance, InThisProcess)
{
    EXPECT_EQ (runTwice (GetParam(), expectationsIn (Where::inThisProcess), world, urids, editorDescriptor), "");
}

TEST_P (ThreadsEndWithTheLastInstance, InASharedMemoryChild)
{
    std::string problems;
    const auto child = [&]
    {
        problems = runTwice (GetParam(), expectationsIn (Where::inASharedMemoryChild), world, urids, editorDescriptor);
        return problems.empty() ? 0 : 1;
    };

    const XErrorsEndTheChildAlone xErrors;
    const auto outcome = test::runInSharedMemoryChild (child, childTimeout);
    EXPECT_TRUE (outcome.succeeded()) << outcome.description() << "\n"
                                      << problems;
}

INSTANTIATE_TEST_SUITE_P (Cycles, ThreadsEndWithTheLastInstance, ::testing::ValuesIn (cycles), [] (const auto& cycleInfo)
                          { return std::string (cycleInfo.param.name); });
} // namespace
