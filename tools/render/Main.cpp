// The ambrel-render command: parses the options, renders with a progress bar, prints the summary and sets the exit status.
#include "RenderOptions.h"
#include "Renderer.h"

#include <platform/Console.h>

#include <csignal>
#include <cstdio>

namespace
{
/** The exit statuses the manual page gives besides 0. */
constexpr int exitFailure = 1;            // a file could not be read or written, or the render was interrupted
constexpr int exitCommandLineMistake = 2; // nothing was read or written

volatile std::sig_atomic_t interrupted = 0;

void onInterrupt (int) { interrupted = 1; }

void printError (const juce::String& message)
{
    std::fprintf (stderr, "ambrel-render: %s\n", message.toRawUTF8());
}

/** A one-line bar on stderr, redrawn at most ten times a second. */
class ProgressBar
{
public:
    explicit ProgressBar (bool shouldDraw)
        : enabled (shouldDraw)
    {
    }

    ~ProgressBar()
    {
        if (enabled && drawn)
            std::fputs ("\r\033[K", stderr);
    }

    bool update (double fraction)
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();

        if (enabled && (now - lastDraw >= 100.0 || fraction >= 1.0))
        {
            draw (fraction, now);
            lastDraw = now;
        }

        return interrupted == 0;
    }

private:
    void draw (double fraction, double now)
    {
        constexpr int width = 40;
        const auto filled = juce::jlimit (0, width, (int) (fraction * width));
        const auto elapsed = (now - start) / 1000.0;
        const auto remaining = fraction > 0.0 ? elapsed * (1.0 - fraction) / fraction : 0.0;

        // The first blocks are too few to say how long the rest will take.
        const auto timeLeft = fraction >= 0.02 ? juce::String (remaining, 1) + " s left" : juce::String();

        std::fprintf (stderr,
                      "\rrendering [%s%s] %3d%%  %s\033[K",
                      juce::String::repeatedString ("#", filled).toRawUTF8(),
                      juce::String::repeatedString ("-", width - filled).toRawUTF8(),
                      (int) (fraction * 100.0),
                      timeLeft.toRawUTF8());
        std::fflush (stderr);
        drawn = true;
    }

    bool enabled;
    bool drawn = false;
    double start = juce::Time::getMillisecondCounterHiRes();
    double lastDraw = 0.0;
};
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    const auto parsed = ambrel::render::parseOptions (arguments);

    if (parsed.options.showHelp)
    {
        std::fputs (ambrel::render::usage().toRawUTF8(), stdout);
        return 0;
    }

    if (! parsed.ok())
    {
        printError (parsed.error);
        return exitCommandLineMistake;
    }

    // The parameter tree needs JUCE's message manager, as in a host.
    juce::ScopedJuceInitialiser_GUI juce;

    if (parsed.options.listPresets)
    {
        std::fputs (ambrel::render::formatPresetList().toRawUTF8(), stdout);
        return 0;
    }

    std::signal (SIGINT, onInterrupt);
    std::signal (SIGTERM, onInterrupt);

    // Past a file-size limit, writing fails with an error that the renderer reports and
    // cleans up after, instead of the signal ending it with a half-written file.
    ambrel::platform::reportFileSizeLimitAsError();

    ambrel::render::RenderResult result;
    {
        ProgressBar bar (ambrel::platform::standardErrorIsTerminal());
        result = ambrel::render::renderFile (parsed.options, [&bar] (double fraction)
                                             { return bar.update (fraction); });
    }

    for (auto& note : result.notes)
        printError ("note: " + note);

    if (! result.ok())
    {
        printError (result.error);
        return result.isCommandLineMistake ? exitCommandLineMistake : exitFailure;
    }

    std::fputs (ambrel::render::formatSummary (result.summary).toRawUTF8(), stdout);
    return 0;
}
