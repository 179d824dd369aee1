/*
 * Drives one EqFilterBand through 3000 stereo blocks of 64 samples on the test thread and asserts
 * only that every output sample stays finite. The setter thread and the second band's thread spin
 * on the shared atomic stop flag, which the main thread raises once its blocks are done.
 */
#include "dsp/eq/EqFilterBand.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

// One thread processes while another changes every setting and a third
// runs another instance's band. Run under
// ThreadSanitizer, this shows the band shares nothing unsynchronised.
TEST(EqFilterBandConcurrency, SettersFromAnotherThreadWhileProcessing)
{
    EqFilterBand band;
    band.SetSampleRate(48000);
    std::atomic<bool> stop{false};

    std::thread setters([&] {
        for (int i = 0; !stop; ++i)
        {
            band.SetFrequency(200 + (i * 37) % 12000);
            band.SetGainDb(-12.0 + (i % 25));
            band.SetQ(0.4 + (i % 10) * 0.1);
            // (i / 7) % kNumEqFilterTypes keeps the code within the valid types and holds each one
            // for seven iterations.
            band.SetType((i / 7) % kNumEqFilterTypes);
            band.SetChannels(1 + i % 2);
            if (i % 50 == 0)
                band.SetSampleRate(i % 100 == 0 ? 44100 : 48000);
        }
    });
    std::thread otherBands([&] {
        EqFilterBand other;
        double left = 0.5, right = -0.5;
        double* io[] = {&left, &right};
        for (int i = 0; !stop; ++i)
        {
            other.SetGainDb(i % 2 == 0 ? 3.0 : -3.0);
            other.Process(io, 1);
        }
    });

    std::vector<double> left(64);
    std::vector<double> right(64);
    for (int block = 0; block < 3000; ++block)
    {
        for (std::size_t i = 0; i < left.size(); ++i)
            left[i] = right[i] = std::sin(0.05 * (block * 64.0 + i));
        double* io[] = {left.data(), right.data()};
        band.Process(io, static_cast<int>(left.size()));
        for (std::size_t i = 0; i < left.size(); ++i)
            ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i])) << "block " << block;
    }
    stop = true;
    // Both workers must be joined before the test returns, since their lambdas hold band and stop
    // by reference.
    setters.join();
    otherBands.join();
}

} // namespace
