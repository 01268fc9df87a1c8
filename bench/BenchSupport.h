#pragma once

// What every benchmark program does around its measurements.

// Chooses the offscreen platform unless another was asked for; call before the application
// object exists.
void useOffscreenPlatform();
// Runs the registered Google Benchmark cases with the command line's options.
void runBenchmarks(int& argc, char** argv);
// The most resident memory this process has held so far (VmHWM), in MB.
double peakMemoryMb();
