// The benchmark program's entry. The rows keep their fixtures (each with JUCE's GUI initialiser) in
// function-local statics, so JUCE shuts down at exit, from a static's destructor, and deletes its
// DeletedAtShutdown objects then. JUCE keeps the list of those objects in a function-local static of
// its own, made when the first such object is (a typeface list or a font cache, while a row paints).
// Statics go at exit in the reverse order they were made: a list made after a fixture was gone before
// that fixture's shutdown, which then read it and wrote into freed memory (a heap corruption glibc
// caught at exit, sometimes). Making the list here, before any row runs, keeps it until every fixture
// has gone. (Not before main: the list's lock is a global of JUCE's, set up during static
// initialisation.)
#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
void makeJucesShutdownList()
{
    // Adding and removing one entry makes the list; nothing is left in it.
    struct Entry : juce::DeletedAtShutdown
    {
    };
    delete new Entry();
}
} // namespace

int main (int argc, char** argv)
{
    makeJucesShutdownList();
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
