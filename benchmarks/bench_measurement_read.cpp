// Reading a measurement file of 1,000 reflectance spectra at 20 nm: each
// spectrum is brought to 10 nm through a smooth curve before it is weighted.
// Target: one read in under 0.2 s.
#include "colour/MeasurementFileReader.h"
#include "colour/MeasurementSetOps.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cmath>
#include <fstream>
#include <string>

namespace {

std::string writeSpectralFile(const QTemporaryDir& dir)
{
    const std::string path = (dir.path() + "/spectra-20nm.txt").toStdString();
    std::ofstream out(path);
    out << "CGATS.17\nORIGINATOR \"bench\"\nNUMBER_OF_FIELDS 20\nBEGIN_DATA_FORMAT\nSAMPLE_ID SAMPLE_LOC";
    for (int nm = 380; nm <= 720; nm += 20)
        out << " R_" << nm;
    out << "\nEND_DATA_FORMAT\nNUMBER_OF_SETS 1000\nBEGIN_DATA\n";
    for (int i = 0; i < 1000; ++i) {
        out << i + 1 << " P" << i + 1;
        for (int k = 0; k < 18; ++k)
            out << ' ' << 0.05 + 0.9 * (0.5 + 0.5 * std::sin(0.35 * k + 0.01 * i * (i % 13)));
        out << '\n';
    }
    out << "END_DATA\n";
    return path;
}

} // namespace

static void BM_ReadThousand20nmSpectra(benchmark::State& state)
{
    QTemporaryDir dir;
    const std::string path = writeSpectralFile(dir);
    for (auto _ : state) {
        MeasurementSet set;
        initMeasurementSet(&set);
        if (readMeasurementFile(path.c_str(), &set) != 0 || set.sampleCount != 1000)
            state.SkipWithError("the file does not read");
        freeMeasurementSet(&set);
    }
}
BENCHMARK(BM_ReadThousand20nmSpectra)->Unit(benchmark::kMillisecond);
