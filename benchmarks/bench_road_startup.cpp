// Start-up to the first window (target: at most 2 s under Xvfb): the real
// program started on an X server of the benchmark's own, each time with a
// fresh HOME and XDG folders (a first start: folders made, log opened, jobs
// listed). Timed from starting the process until a top-level window of the
// program is mapped (first_window: the splash when it comes first) and until
// the main window is mapped (main_window_ms).
//
// Run with the program built: build/benchmarks/bench_road_startup.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include "TestSupport.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// The mapped top-level windows of the program: whether any is, and whether
// one is the main window (its title starts with "Tessaro ombrel").
struct Windows {
    bool any = false;
    bool main = false;
};

Windows programWindows(xcb_connection_t* c, xcb_window_t root)
{
    Windows w;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree)
        return w;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    for (int i = 0; i < count; ++i) {
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attributes);
        if (!viewable)
            continue;
        w.any = true;
        xcb_get_property_reply_t* name = xcb_get_property_reply(
            c, xcb_get_property(c, 0, children[i], XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 64), nullptr);
        if (name) {
            const QByteArray title(static_cast<const char*>(xcb_get_property_value(name)),
                                   xcb_get_property_value_length(name));
            w.main = w.main || title.startsWith("Tessaro ombrel");
            free(name);
        }
    }
    free(tree);
    return w;
}

void BM_StartUpToFirstWindow(benchmark::State& state)
{
    testsupport::PrivateXServer server(QStandardPaths::findExecutable(QStringLiteral("Xvfb")),
                                       QStringLiteral("1400x1000x24"));
    if (server.display().isEmpty()) {
        state.SkipWithError("no Xvfb");
        return;
    }
    xcb_connection_t* c = xcb_connect(server.display().constData(), nullptr);
    if (!c || xcb_connection_has_error(c)) {
        state.SkipWithError("cannot reach the X server");
        return;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    double mainTotal = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString h = home.path();
        for (const char* sub : {"data", "config", "cache", "runtime"})
            QDir().mkpath(h + QLatin1Char('/') + QLatin1String(sub));
        QFile::setPermissions(h + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("HOME"), h);
        env.insert(QStringLiteral("XDG_DATA_HOME"), h + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), h + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), h + QStringLiteral("/cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), h + QStringLiteral("/runtime"));
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server.display()));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QStringLiteral("1"));
        env.remove(QStringLiteral("QT_QUICK_BACKEND"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProgram(QStringLiteral(OMBREL_PROGRAM));
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.setStandardOutputFile(QProcess::nullDevice());
        state.ResumeTiming();

        QElapsedTimer clock;
        clock.start();
        program.start();
        bool first = false;
        double mainMs = -1;
        while (clock.elapsed() < 30000 && program.state() != QProcess::NotRunning) {
            const Windows w = programWindows(c, root);
            if (w.any && !first) {
                first = true;
                state.PauseTiming();
            }
            if (w.main) {
                mainMs = double(clock.nsecsElapsed()) / 1e6;
                break;
            }
            QThread::usleep(2000);
        }
        if (!first)
            state.PauseTiming();
        program.terminate();
        if (!program.waitForFinished(10000))
            program.kill();
        program.waitForFinished(5000);
        if (mainMs < 0) {
            state.SkipWithError("the program showed no main window within 30 s");
            state.ResumeTiming();
            break;
        }
        mainTotal += mainMs;
        ++runs;
        state.ResumeTiming();
    }
    if (runs > 0)
        state.counters["main_window_ms"] = mainTotal / runs;
    xcb_disconnect(c);
}
BENCHMARK(BM_StartUpToFirstWindow)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
