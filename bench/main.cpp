// The benchmarks' main: the program's local time zone and raster fills
// settled as the program's own start settles them, an application (the
// database drivers are plug-ins and need one; the grid benchmarks need
// widgets, offscreen without a display), then Google Benchmark's own command
// line.
#include <benchmark/benchmark.h>
#include <QApplication>

#include "platform/localzone.h"
#include "platform/painting.h"

int main(int argc, char** argv) {
    platform::settleLocalTimeZone();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::settleRasterFills();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
