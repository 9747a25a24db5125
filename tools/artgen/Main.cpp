// The art generator: draws the room, its close-ups, the office, the default frame pictures and the
// start-up art, and writes them with their scene files into a build folder.
//
//   vant_artgen --out <folder> --pictures <folder> [--fonts <folder>] [--stamp <file>]
//
// Output is deterministic: the same program and fonts give byte-identical files.
#include "Art.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <thread>

namespace artgen
{
juce::var Manifest::toVar() const
{
    // Jobs on several threads share one manifest, so its entries are read under the lock.
    std::lock_guard<std::mutex> lock (mutex);
    auto o = object();
    for (const auto& [group, names] : entries)
    {
        // Sorts a copy, case-sensitively, so the list does not depend on the order in which the
        // jobs happened to finish.
        auto sorted = names;
        sorted.sort (false);
        juce::Array<juce::var> list;
        for (const auto& n : sorted)
            list.add (n);
        o->setProperty (group, list);
    }
    return o.get();
}
} // namespace artgen

namespace
{
void runAll (std::vector<std::function<void()>>& jobs, std::atomic<bool>& failed)
{
    std::atomic<size_t> next { 0 };
    // hardware_concurrency() may return 0 when the count is unknown; the lower limit still gives
    // one worker.
    const auto threads = juce::jlimit (1u, 16u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back ([&] {
            // The atomic increment hands each index to exactly one worker. Jobs start in list
            // order but may finish in any order, so jobs within one batch must not rely on each
            // other.
            for (size_t i; (i = next++) < jobs.size();)
            {
                // An exception leaving a thread's function would terminate the program. Here it is
                // reported and flagged, and the worker goes on to the next job.
                try
                {
                    const auto t0 = juce::Time::getMillisecondCounterHiRes();
                    jobs[i]();
                    if (std::getenv ("VANT_ARTGEN_TIMING") != nullptr)
                        std::cerr << "job " << i << ": " << juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - t0) << " ms\n";
                }
                catch (const std::exception& e)
                {
                    std::cerr << "artgen: " << e.what() << "\n";
                    failed = true;
                }
            }
        });
    // Joining before returning matters because the jobs hold references to the caller's locals. It
    // also makes their results visible to the caller, and the emptied list can then take the next
    // batch.
    for (auto& t : pool)
        t.join();
    jobs.clear();
}
} // namespace

int main (int argc, char** argv)
{
    using namespace artgen;
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);
    // Gives the argument after the first match, or an empty string when the option is absent or
    // comes last.
    auto option = [&] (const char* name) {
        const int i = args.indexOf (name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : juce::String();
    };
    if (option ("--out").isEmpty() || option ("--pictures").isEmpty())
    {
        std::cerr << "usage: vant_artgen --out <folder> --pictures <folder> [--fonts <folder>] [--stamp <file>]\n";
        return 2;
    }

    const auto started = juce::Time::getMillisecondCounterHiRes();
    // Relative paths are resolved against the working directory; getChildFile() takes an absolute
    // path as it is.
    Tree tree { juce::File::getCurrentWorkingDirectory().getChildFile (option ("--out")),
                juce::File::getCurrentWorkingDirectory().getChildFile (option ("--pictures")) };
    if (option ("--fonts").isNotEmpty())
        loadFonts (juce::File::getCurrentWorkingDirectory().getChildFile (option ("--fonts")));

    // Start clean so files the generator no longer makes do not linger.
    tree.root.getChildFile ("render").deleteRecursively();
    tree.assets().deleteRecursively();
    tree.pictures.createDirectory();

    Manifest manifest;
    std::atomic<bool> failed { false };
    // Written by one job of the first batch and read by the jobs of the second, which is why there
    // are two batches.
    juce::Image room;
    std::vector<std::function<void()>> jobs;
    jobs.push_back ([&] { room = renderRoom (Look {}); });
    // The index is captured by value, since the loop variable has moved on by the time the job
    // runs.
    for (int i = 0; i < 8; ++i)
        jobs.push_back ([&, i] { makePicture (tree, manifest, i); });
    jobs.push_back ([&] { makeOffice (tree, manifest); });
    jobs.push_back ([&] { makeSourcesAndAssets (tree, manifest); });
    runAll (jobs, failed);

    if (! failed)
    {
        jobs.push_back ([&] { makeRoom (tree, manifest, room); });
        for (const auto& view : closeUpViews())
            jobs.push_back ([&, view] { makeCloseUp (tree, manifest, view, room); });
        runAll (jobs, failed);
    }
    // Leaves before the manifest and the stamp are written, so neither is updated by a failed run.
    if (failed)
        return 1;

    // Every job has been joined by now, so the manifest has all their entries.
    writeJson (manifest.toVar(), tree.root.getChildFile ("art-manifest.json"));
    if (option ("--stamp").isNotEmpty())
        juce::File::getCurrentWorkingDirectory().getChildFile (option ("--stamp")).replaceWithText ("art generated\n");
    std::cout << "artgen: wrote the art tree in " << juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - started) << " ms\n";
    return 0;
}
