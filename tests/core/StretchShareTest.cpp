// The stretch's compute share moves its work within each hop, never its output.
#include "core/SpectralStretch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

// At 0.75 (no random phase draws, so two engines agree exactly) an engine working in the first or
// second half of each hop gives the same samples as one spreading its work over the whole hop, for
// 64- and 32-sample calls.
TEST (StretchShare, SameOutputWhicheverPartOfTheHopDoesTheWork)
{
    for (int block : { 64, 32 })
    {
        SCOPED_TRACE (block);
        vant::SpectralStretch whole, first, second;
        for (auto* s : { &whole, &first, &second })
            s->configure (1, 5760, 1440, true);
        first.setComputeShare (0, 2);
        second.setComputeShare (1, 2);

        std::vector<float> in ((size_t) block), outWhole ((size_t) block), outFirst ((size_t) block), outSecond ((size_t) block);
        double phase = 0.0, fraction = 0.0, energy = 0.0;
        bool same = true;
        for (int k = 0; k < 48000 * 2 / block && same; ++k)
        {
            const double want = block * 0.75 + fraction;
            const int m = (int) want;
            fraction = want - m;
            for (int i = 0; i < m; ++i)
            {
                in[(size_t) i] = (float) (0.4 * std::sin (phase) + 0.2 * std::sin (3.7 * phase));
                phase += 2.0 * 3.14159265358979 * 220.0 / 48000.0;
            }
            const float* ins[] = { in.data() };
            float* w[] = { outWhole.data() };
            float* f[] = { outFirst.data() };
            float* s[] = { outSecond.data() };
            whole.process (ins, m, w, block);
            first.process (ins, m, f, block);
            second.process (ins, m, s, block);
            same = std::memcmp (outWhole.data(), outFirst.data(), (size_t) block * sizeof (float)) == 0
                   && std::memcmp (outWhole.data(), outSecond.data(), (size_t) block * sizeof (float)) == 0;
            EXPECT_TRUE (same) << "call " << k;
            for (float v : outWhole)
                energy += (double) v * v;
        }
        EXPECT_GT (energy, 100.0) << "the stretch produced next to nothing: the comparison proves little";
    }
}
