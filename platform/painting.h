#pragma once
// How the program's widgets are painted.

namespace platform {

// Called once at the start of the program, once the application is made and
// before the first paint. Qt's raster painter hands every fill or line that
// makes 96 spans or more (a row of a fill, a pixel of a line drawn without a
// clip of one rectangle) to the process-wide thread pool in up to eight
// pieces, one a worker, and waits for all of them. Waking those workers
// costs far more than the fill (on a busy server 100 to 250 us a fill
// against 5 us for the same fill done at once), and a dialog's first paint
// makes dozens of such fills. So the pool gets one worker (one wake a
// fill), and the application's style paints tab panes, group box frames
// (in bands of fewer rows) and scroll bars through clips of one rectangle,
// which the painter draws at once: the pixels are the same. Nothing of the
// program's own runs on that pool; whatever Qt runs there (large image
// conversions) runs one piece at a time.
void settleRasterFills();

} // namespace platform
