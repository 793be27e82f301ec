// Reading, processing and writing an audio file through the processor, with every check before the first byte is written.
#include "Renderer.h"
#include "InputLength.h"
#include "LevelPlot.h"
#include "OutputFile.h"
#include "StateFile.h"

#include <Parameters.h>

#include <cmath>

namespace ambrel::render
{
namespace
{
    using Writer = std::unique_ptr<juce::AudioFormatWriter>;

    //==============================================================================
    struct OutputFormat
    {
        // Creates the writer in renderInto, and stays null if the extension is unknown.
        std::unique_ptr<juce::AudioFormat> format;
        int bitsPerSample = 0;
        juce::String description;
    };

    juce::String quoted (const juce::File& file) { return "'" + printable (file.getFullPathName()) + "'"; }

    juce::String chooseOutputFormat (const juce::File& output, SampleFormat sampleFormat, OutputFormat& chosen)
    {
        // Lower case makes ".WAV" and ".wav" equal. The extension alone selects the file type.
        const auto extension = output.getFileExtension().toLowerCase();

        if (extension == ".wav")
            chosen.format = std::make_unique<juce::WavAudioFormat>();
        else if (extension == ".aif" || extension == ".aiff")
            chosen.format = std::make_unique<juce::AiffAudioFormat>();
        else if (extension == ".flac")
            chosen.format = std::make_unique<juce::FlacAudioFormat>();
        else
            return "unknown output format " + quoted (output) + " (use .wav, .aif, .aiff or .flac)";

        // Unknown extensions have already returned, so whatever is neither WAV nor FLAC here is
        // one of the two AIFF spellings.
        const auto isWav = extension == ".wav";
        const auto name = isWav ? juce::String ("WAV") : (extension == ".flac" ? juce::String ("FLAC") : juce::String ("AIFF"));

        // The automatic choice has to be settled before the float check below. A .flac without a
        // chosen sample format becomes 24-bit here and passes, whereas float32 asked for by name
        // is refused.
        if (sampleFormat == SampleFormat::automatic)
            sampleFormat = isWav ? SampleFormat::float32 : SampleFormat::int24;

        // Only JUCE's WAV writer stores 32 bits, and it stores them as IEEE floats.
        if (sampleFormat == SampleFormat::float32 && ! isWav)
            return name + " cannot hold 32-bit float samples: use --bits 16 or 24 for " + quoted (output);

        // With automatic replaced above, the last branch stands for float32.
        chosen.bitsPerSample = sampleFormat == SampleFormat::int16 ? 16 : (sampleFormat == SampleFormat::int24 ? 24 : 32);

        if (! chosen.format->getPossibleBitDepths().contains (chosen.bitsPerSample))
            return name + " cannot hold " + juce::String (chosen.bitsPerSample) + "-bit samples";

        // Only float32 leads to 32 bits, so the number is enough to pick the wording: "WAV, 32-bit
        // float" or "FLAC, 24-bit".
        chosen.description = name + ", " + (chosen.bitsPerSample == 32 ? juce::String ("32-bit float") : juce::String (chosen.bitsPerSample) + "-bit");
        return {};
    }

    juce::String checkWritableLocation (const juce::File& file, const juce::String& what)
    {
        if (file.isDirectory())
            return "cannot write " + what + " " + quoted (file) + ": it is a folder";

        // The finished file is renamed into place, which would put a plain file where a
        // FIFO or a device was.
        if (namesSpecialFile (file))
            return "cannot write " + what + " " + quoted (file) + ": it is not a regular file";

        if (! file.getParentDirectory().isDirectory())
            return "cannot write " + what + " " + quoted (file) + ": folder " + quoted (file.getParentDirectory()) + " does not exist";

        return {};
    }

    juce::String openInput (const juce::File& input, juce::AudioFormatManager& formats, std::unique_ptr<juce::AudioFormatReader>& reader, SeekRecordingStream*& stream)
    {
        if (input.isDirectory())
            return "cannot read input " + quoted (input) + ": it is a folder";

        // Opening a FIFO would wait for a writer, and a device may never end.
        if (namesSpecialFile (input))
            return "cannot read input " + quoted (input) + ": it is not a regular file";

        if (! input.existsAsFile())
            return "cannot find input " + quoted (input);

        if (juce::FileInputStream probe (input); probe.failedToOpen())
            return "cannot read input " + quoted (input) + ": " + probe.getStatus().getErrorMessage();

        // The reader owns the stream; `stream` stays valid while the reader lives.
        stream = new SeekRecordingStream (std::make_unique<juce::FileInputStream> (input));
        reader.reset (formats.createReaderFor (std::unique_ptr<juce::InputStream> (stream)));

        if (reader == nullptr)
            return "cannot decode input " + quoted (input) + ": not a WAV, AIFF or FLAC file, or a damaged one";

        if (reader->numChannels < 1 || reader->numChannels > 2)
            return "input " + quoted (input) + " has " + juce::String (reader->numChannels) + " channels; only mono and stereo are supported";

        if (! (reader->sampleRate > 0.0))
            return "input " + quoted (input) + " has no valid sample rate";

        return {};
    }

    //==============================================================================
    juce::String loadState (TallowAudioProcessor& processor, const juce::File& file)
    {
        juce::MemoryBlock block;

        if (auto reason = readStateFile (file, block); reason.isNotEmpty())
            return "cannot read state file " + quoted (file) + ": " + reason;

        // A host is not told when the processor ignores a block it does not understand; on
        // the command line that would silently render with other settings than asked for.
        if (! processor.loadState (block.getData(), (int) block.getSize()))
            return "state file " + quoted (file) + " is not a Marrow Ambrel state block";

        return {};
    }

    //==============================================================================
    juce::String setUpProcessor (TallowAudioProcessor& processor, int numChannels, double sampleRate, int blockSize)
    {
        // Input and output get the same layout, because processStream processes each block in
        // place with one channel count for both.
        const auto channelSet = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (channelSet);
        layout.outputBuses.add (channelSet);

        if (! processor.setBusesLayout (layout))
            return "the processor refused a " + channelSet.getDescription() + " layout";

        // prepareToPlay does not store the rate and block size in the base class, so they are set
        // first; otherwise getSampleRate() would give an old value during preparation. The layout
        // must be settled before either call.
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        return {};
    }

    // The gain setting that renderFile hands to LevelHistory. Bypass counts as 0 dB whatever the
    // gain parameter holds. It is read once before the render, which works because the processing
    // loop changes no parameters.
    float currentGainDb (TallowAudioProcessor& processor)
    {
        if (Parameters::isOn (processor.bypassParam->load()))
            return 0.0f;

        return Parameters::gainDb (processor.gainParam->load());
    }

    //==============================================================================
    /** Streams the reader through the processor into the writer, block by block. */
    juce::String processStream (juce::AudioFormatReader& reader,
                                juce::AudioFormatWriter& writer,
                                TallowAudioProcessor& processor,
                                int blockSize,
                                RenderSummary& summary,
                                LevelHistory& history,
                                const ProgressCallback& progress)
    {
        const auto numChannels = (int) reader.numChannels;
        // This is the number of frames found in the file, not the length in its header, so a file
        // that was cut short ends where its audio ends.
        const auto total = summary.numSamples;

        // Two buffers are needed because processBlock overwrites the one it gets, and the levels
        // are measured on the audio from before and after.
        juce::AudioBuffer<float> input (numChannels, blockSize);
        juce::AudioBuffer<float> output (numChannels, blockSize);
        juce::MidiBuffer midi;

        for (juce::int64 position = 0; position < total; position += blockSize)
        {
            // The last block may be shorter: 1000 samples with a block size of 512 are handled as
            // 512 and then 488.
            const auto n = (int) juce::jmin ((juce::int64) blockSize, total - position);

            if (! reader.read (&input, 0, n, position, true, true))
                return "cannot read input " + quoted (summary.input) + " at sample " + juce::String (position);

            // The processor sees a buffer of exactly n samples, as from a host.
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), numChannels, n);

            // The block refers to the memory of the output buffer and owns none, so this copy puts
            // the unprocessed audio where the processor will work on it.
            for (int channel = 0; channel < numChannels; ++channel)
                block.copyFrom (channel, 0, input, channel, 0, n);

            processor.processBlock (block, midi);

            // The input buffer keeps its full size, and after a short last block its tail still
            // holds samples of the block before. Passing n keeps those out of the levels and the
            // history.
            summary.inputLevel.add (input, n);
            summary.outputLevel.add (block, n);
            history.add (input, block, n);

            if (! writer.writeFromAudioSampleBuffer (block, 0, n))
                return "cannot write output " + quoted (summary.output);

            // The fraction counts the block just written, so the last call gets exactly 1. The
            // message must go on starting with "interrupted", because renderInto looks for that
            // word.
            if (progress && ! progress ((double) (position + n) / (double) total))
                return "interrupted; nothing was written";
        }

        // Reached only when every block went through. An input of no samples skips the loop, so
        // progress is never called, but the history is still finished.
        history.finish();
        return {};
    }

    juce::String renderInto (OutputFile& audio,
                             const OutputFormat& format,
                             juce::AudioFormatReader& reader,
                             TallowAudioProcessor& processor,
                             const RenderOptions& options,
                             RenderSummary& summary,
                             LevelHistory& history,
                             const ProgressCallback& progress)
    {
        // The writer deletes the stream it is given, so it gets one that only passes the
        // bytes on; the file itself stays here, where every write to it is checked.
        auto stream = std::make_unique<ForwardingOutputStream> (audio);
        // The writer gets a bare pointer and owns the stream only if it could be created. Until
        // then the unique_ptr keeps it, so the stream is deleted on the error path below.
        Writer writer (format.format->createWriterFor (stream.get(), reader.sampleRate, reader.numChannels, format.bitsPerSample, {}, 0));

        if (writer == nullptr)
            return "cannot write " + format.description + " with " + juce::String (reader.numChannels) + " channels at " + juce::String (reader.sampleRate) + " Hz";

        // Without this, the stream would be deleted twice, once by the writer and once by the
        // unique_ptr.
        stream.release(); // the writer owns it now

        const auto start = juce::Time::getMillisecondCounterHiRes();
        auto error = processStream (reader, *writer, processor, options.blockSize, summary, history, progress);
        // Deleting the writer can still write to the file, so it has to happen before audio.ok()
        // is asked. It also falls inside the measured time.
        writer.reset(); // completes the header
        summary.elapsedSeconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;

        // A write that failed is reported with the reason the system gave.
        if (! audio.ok() && ! error.startsWith ("interrupted"))
            return audio.getError();

        return error;
    }
} // namespace

//==============================================================================
namespace
{
    /** A parameter text that is no value of its parameter, found on a processor of its own
        before any file is read; the render's processor takes the texts again, after the
        state and the preset. */
    juce::String checkParameterTexts (const RenderOptions& options)
    {
        TallowAudioProcessor processor;
        juce::StringArray notes; // the render's processor notes the same again
        return applyParameters (processor, options, notes);
    }

    /** The mistakes the command line holds whatever the files do: an output or a plot that
        cannot be written in the format its name asks for, and parameter texts that are no
        values. Chooses the output format. */
    juce::String checkCommandLine (const RenderOptions& options, OutputFormat& format)
    {
        if (auto error = chooseOutputFormat (options.output, options.sampleFormat, format); error.isNotEmpty())
            return error;

        if (options.plot != juce::File() && ! options.plot.hasFileExtension ("png"))
            return "--plot needs a .png file, not " + quoted (options.plot);

        return checkParameterTexts (options);
    }

    juce::String checkSideFiles (const RenderOptions& options)
    {
        if (options.plot != juce::File())
            if (auto error = checkWritableLocation (options.plot, "plot"); error.isNotEmpty())
                return error;

        if (options.stateToSave != juce::File())
            return checkWritableLocation (options.stateToSave, "state file");

        return {};
    }

    /** Refuses to write over any file that is read, and two outputs to one file. A state
        file may be saved over the one that was loaded: it is read in full first. */
    juce::String checkDistinctFiles (const RenderOptions& options)
    {
        struct Named
        {
            juce::File file;
            const char* what;
        };

        // The words beside each file go straight into the messages, as in "refusing to write plot
        // 'x.png': it is the input".
        std::vector<Named> inputs { { options.input, "the input" } }, outputs { { options.output, "output" } };

        if (options.stateToLoad != juce::File())
            inputs.push_back ({ options.stateToLoad, "the state file given to --state" });

        if (options.plot != juce::File())
            outputs.push_back ({ options.plot, "plot" });

        if (options.stateToSave != juce::File())
            outputs.push_back ({ options.stateToSave, "state file" });

        for (size_t i = 0; i < outputs.size(); ++i)
        {
            for (const auto& input : inputs)
            {
                // Exempts only the pair of loaded and saved state. A plot or audio output aimed at
                // the loaded state file is still refused.
                const auto isStateOverState = input.file == options.stateToLoad && outputs[i].file == options.stateToSave;

                if (! isStateOverState && namesSameFile (outputs[i].file, input.file))
                    return juce::String ("refusing to write ") + outputs[i].what + " " + quoted (outputs[i].file) + ": it is " + input.what;
            }

            // Comparing with earlier outputs only tests each pair once and never a file with
            // itself.
            for (size_t k = 0; k < i; ++k)
                if (namesSameFile (outputs[i].file, outputs[k].file))
                    return juce::String ("refusing to write ") + outputs[i].what + " " + quoted (outputs[i].file) + ": it is also the " + outputs[k].what;
        }

        return {};
    }

    /** State first, then the preset and the options on top of it, then the bus layout and
        prepareToPlay. */
    juce::String configureProcessor (TallowAudioProcessor& processor, const RenderOptions& options, const juce::AudioFormatReader& reader, juce::StringArray& notes)
    {
        // Each later step overrides the one before: a gain in the state gives way to one in the
        // preset, and that to one given as an option.
        if (options.stateToLoad != juce::File())
            if (auto error = loadState (processor, options.stateToLoad); error.isNotEmpty())
                return error;

        if (options.presetName.isNotEmpty())
            if (auto error = applyPreset (processor, options.presetName); error.isNotEmpty())
                return error;

        if (auto error = applyParameters (processor, options, notes); error.isNotEmpty())
            return error;

        // Comes last so that prepareToPlay already sees the final parameter values.
        return setUpProcessor (processor, (int) reader.numChannels, reader.sampleRate, options.blockSize);
    }

    /** Every file asked for, opened before the render so that a folder that cannot be
        written to is found before the work is done. */
    struct Outputs
    {
        // A constructor cannot return an error, so the caller has to ask firstError() before using
        // the files. Side files that were not asked for stay null.
        explicit Outputs (const RenderOptions& options)
            : audio (options.output, "output")
        {
            if (options.plot != juce::File())
                plot = std::make_unique<OutputFile> (options.plot, "plot");

            if (options.stateToSave != juce::File())
                state = std::make_unique<OutputFile> (options.stateToSave, "state file");
        }

        // Gives the files in a fixed order, audio, plot, state, leaving out the null ones. The
        // pointers are borrowed and valid only while this object lives.
        std::vector<OutputFile*> all()
        {
            std::vector<OutputFile*> files { &audio };

            for (auto* side : { plot.get(), state.get() })
                if (side != nullptr)
                    files.push_back (side);

            return files;
        }

        juce::String firstError()
        {
            for (auto* file : all())
                if (! file->ok())
                    return file->getError();

            return {};
        }

        OutputFile audio;
        std::unique_ptr<OutputFile> plot, state;
    };

    /** Writes the side files, finishes every file and moves them all into place together. */
    juce::String finishOutputs (Outputs& outputs, const juce::MemoryOutputStream& plotPng, const juce::MemoryBlock& stateBlock)
    {
        if (outputs.plot != nullptr)
            outputs.plot->write (plotPng.getData(), plotPng.getDataSize());

        if (outputs.state != nullptr)
            outputs.state->write (stateBlock.getData(), stateBlock.getSize());

        // Every file is finished before any is moved, so a failure in the last one still leaves
        // all of them out of place.
        for (auto* file : outputs.all())
            if (! file->finish())
                return file->getError();

        return commitTogether (outputs.all());
    }
} // namespace

RenderResult renderFile (const RenderOptions& options, const ProgressCallback& progress)
{
    RenderResult result;
    auto& summary = result.summary;
    summary.input = options.input;
    summary.output = options.output;

    const auto fail = [&result] (const juce::String& error)
    {
        result.error = error;
        return result;
    };

    // Every check that can fail comes before the first byte is written, and those of the
    // command line itself before the first byte is read.
    OutputFormat format;

    if (auto error = checkCommandLine (options, format); error.isNotEmpty())
    {
        result.isCommandLineMistake = true;
        return fail (error);
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader;
    SeekRecordingStream* inputStream = nullptr;

    if (auto error = openInput (options.input, formats, reader, inputStream); error.isNotEmpty())
        return fail (error);

    if (auto error = checkWritableLocation (options.output, "output"); error.isNotEmpty())
        return fail (error);

    if (auto error = checkSideFiles (options); error.isNotEmpty())
        return fail (error);

    if (auto error = checkDistinctFiles (options); error.isNotEmpty())
        return fail (error);

    TallowAudioProcessor processor;

    if (auto error = configureProcessor (processor, options, *reader, result.notes); error.isNotEmpty())
        return fail (error);

    summary.sampleRate = reader->sampleRate;
    summary.numChannels = (int) reader->numChannels;
    summary.numSamples = framesPresent (*reader, *inputStream, options.input);

    if (summary.numSamples < reader->lengthInSamples)
        result.notes.add ("input " + quoted (options.input) + " is cut short: its header promises " + juce::String (reader->lengthInSamples)
                          + " samples, but only " + juce::String (summary.numSamples) + " are there; rendered those");
    summary.outputFormat = format.description;
    summary.settings = describeSettings (processor);

    juce::MemoryBlock stateBlock;
    processor.getStateInformation (stateBlock);

    LevelHistory history (summary.sampleRate, currentGainDb (processor));
    Outputs outputs (options);

    if (auto error = outputs.firstError(); error.isNotEmpty())
        return fail (error);

    if (auto error = renderInto (outputs.audio, format, *reader, processor, options, summary, history, progress); error.isNotEmpty())
        return fail (error);

    summary.largestReductionDb = history.getLargestReductionDb();
    summary.averageReductionDb = history.getAverageReductionDb();

    if (format.bitsPerSample < 32 && summary.outputLevel.peak > 1.0f)
        result.notes.add ("the output peaks at +" + juce::String (summary.outputLevel.peakDb(), 2) + " dBFS and is clipped in the "
                          + format.description + " file; lower --gain or write 32-bit float WAV");

    juce::MemoryOutputStream plotPng;

    if (options.plot != juce::File())
        if (! juce::PNGImageFormat().writeImageToStream (drawLevelPlot (history, options.input.getFileName(), summary.settings), plotPng))
            return fail ("cannot encode the plot as PNG");

    if (auto error = finishOutputs (outputs, plotPng, stateBlock); error.isNotEmpty())
        return fail (error);

    return result;
}
} // namespace ambrel::render
