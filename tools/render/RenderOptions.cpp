/*
 * Turns the argument list into Options in one pass from left to right: switches set their field at
 * once, and whatever does not start with "--" is collected as a file name. The two names are
 * checked and assigned only after the loop, so they may stand anywhere among the switches. On
 * false, options may already be partly filled.
 */
#include "tools/render/RenderOptions.h"

namespace vant::render
{
juce::String usageText()
{
    return "usage: vant_render <in.wav> <out.wav> [--tone file.xml] [--bundle file.zbb] [--block N] "
           "[--no-limiter] [--cells file.bin]\n";
}

bool parseOptions (const juce::StringArray& args, Options& options, juce::String& error)
{
    juce::StringArray files;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        // Tested before the branches that use args[++i], so those can't step past the end. The
        // value itself is taken as it is, even if it starts with "--".
        const bool hasValue = i + 1 < args.size();
        if (a == "--no-limiter")
            options.limiter = false;
        else if ((a == "--tone" || a == "--bundle" || a == "--block" || a == "--cells") && ! hasValue)
        {
            error = a + " needs a value";
            return false;
        }
        else if (a == "--tone")
            options.tone = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]);
        else if (a == "--cells")
            options.cells = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]);
        else if (a == "--bundle")
            options.bundle = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]);
        else if (a == "--block")
        {
            options.block = args[++i].getIntValue();
            // Text that isn't a number reads as 0 and is refused here.
            if (options.block < 1 || options.block > 8192)
            {
                error = "the block size must be 1 to 8192 samples";
                return false;
            }
        }
        else if (a.startsWith ("--"))
        {
            error = "unknown option " + a;
            return false;
        }
        else
            files.add (a);
    }
    if (files.size() != 2)
    {
        error = "give one input and one output file";
        return false;
    }
    // Relative paths start at the working directory; getChildFile keeps an absolute path
    // unchanged.
    options.input = juce::File::getCurrentWorkingDirectory().getChildFile (files[0]);
    options.output = juce::File::getCurrentWorkingDirectory().getChildFile (files[1]);
    return true;
}
} // namespace vant::render
