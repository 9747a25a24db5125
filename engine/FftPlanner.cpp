/*
 * Runs FFTW's thread-safety call once per process, however many callers race.
 */
#include "engine/FftPlanner.h"

#include <fftw3.h>

#include <mutex>

namespace vant
{
void makeFftPlannerThreadSafe()
{
    static std::once_flag once;
    std::call_once (once, [] { fftwf_make_planner_thread_safe(); });
}
} // namespace vant
