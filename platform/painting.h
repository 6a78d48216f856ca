#pragma once
// How the program's widgets are painted.

namespace platform {

// Called once at the start of the program, before the first paint. Qt's
// raster painter hands every translucent or antialiased fill taller than
// about 96 rows (a scroll bar's groove lines, a group box's frame, a tab
// pane's edge) to the process-wide thread pool in up to eight pieces, one
// a worker, and waits for all of them. Waking those workers costs far more
// than the fill (on a busy server about 250 us a fill against 5 us for the
// same fill done at once), and a dialog's first paint makes dozens of such
// fills. With one worker a fill wakes one thread, about 50 us. The pixels
// are the same either way. Nothing of the program's own runs on that pool;
// whatever Qt runs there (large image conversions) runs one piece at a
// time.
void settleRasterFills();

} // namespace platform
