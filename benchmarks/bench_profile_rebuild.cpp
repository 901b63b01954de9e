// Every edit of a correction on the quality-control page rebuilds the
// profile file at once: a 33-point camera profile should be rebuilt and
// written within 100 ms of one edit. The DCP rebuilds (a 60 x 21 x 1 map with
// primary corrections, 60 x 33 x 51 with gray ones) are measured beside it.
#include "tests/views/CorrectionFixtures.h"
#include "views/k4_QaColorCorrections.h"


#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

using namespace corrections;

namespace {

enum Kind { IccVersion2, IccVersion4, DcpPrimary, DcpGray };

struct Profiles {
    QByteArray iccV2, iccV4, dcp;
};

const Profiles& profiles()
{
    static const Profiles p = [] {
        Profiles out;
        QTemporaryDir run;
        out.iccV2 = runCameraIcc(makeSyntheticChart(kChartPatches), run.path().toStdString(), nullptr);
        out.iccV4 = mabProfileFromMft2(out.iccV2);
        out.dcp = engineDcp(false);
        return out;
    }();
    return p;
}

} // namespace

static void BM_RebuildAfterOneEdit(benchmark::State& state)
{
    const Kind kind = Kind(state.range(0));
    const QByteArray& bytes = kind == IccVersion2 ? profiles().iccV2 : kind == IccVersion4 ? profiles().iccV4
                                                                                            : profiles().dcp;
    if (bytes.isEmpty()) {
        state.SkipWithError("no profile from the engine");
        return;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(kind == IccVersion2 || kind == IccVersion4 ? "camera.icc" : "camera.dcp");
    writeBytes(path, bytes);

    const SyntheticChart chart = makeSyntheticChart(kChartPatches);
    const std::unique_ptr<Target> target = makeChartTarget(chart);
    std::vector<std::array<double, 3>> rendered;
    for (int i = 0; i < kChartPatches; ++i)
        rendered.push_back({chart.lab[size_t(3 * i)] - 1.0, chart.lab[size_t(3 * i + 1)] + 1.5,
                            chart.lab[size_t(3 * i + 2)] - 1.5});
    FakeChartItem chartItem(*target, rendered);
    FakeHost host;
    k4_QaColorCorrections model;
    model.init();
    model.setHost(&host);
    model.setProfilePath(path);
    const int flags = kind == DcpPrimary ? k4_QaColorCorrections::correctionPrimary
        : kind == DcpGray               ? k4_QaColorCorrections::correctionGray
                                        : k4_QaColorCorrections::correctionGray | k4_QaColorCorrections::correctionPrimary;
    model.enableCorrection(flags, 1, true);
    model.setupCorrections(&chartItem, &chartGrid(), target.get(), flags, 1);
    QCoreApplication::processEvents();
    k4_QaColorCorrectionItem* edited = flags & k4_QaColorCorrections::correctionGray ? model.grayItems(1).value(0)
                                                                                     : model.primItems(1).value(0);
    if (!edited) {
        state.SkipWithError("no correction entry");
        return;
    }
    int rebuilds = 0;
    QObject::connect(&model, &k4_QaColorCorrections::signalEditedProfilePath, [&rebuilds] { ++rebuilds; });
    double delta = 0.0;
    for (auto _ : state) {
        delta = delta > 2.0 ? 0.0 : delta + 0.5;
        edited->setDeltaLab_L(delta);
    }
    if (rebuilds != int(state.iterations()))
        state.SkipWithError("a rebuild did not write the profile");
}
BENCHMARK(BM_RebuildAfterOneEdit)
    ->ArgName("kind")
    ->Arg(IccVersion2)
    ->Arg(IccVersion4)
    ->Arg(DcpPrimary)
    ->Arg(DcpGray)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The engine's diagnostics of every rebuild would bury the results.
    if (!std::freopen("/dev/null", "w", stderr))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
