#pragma once
// Threads that give way to the program's main work. Such a thread still has
// to get its turn when the machine is busy (a venue's server also runs
// reports, back-office jobs and backups beside the program), so it runs in
// the normal scheduling class at a raised nice value, never in the
// scheduler's idle class, which runs a thread only while nothing else on the
// machine wants a CPU.

namespace platform {

// How far the calling thread's nice value is raised over the process's. At
// 4 the thread weighs about 40 % of a normal one: it still gives way to the
// main thread, but with a few busy processes on the same cores the
// messages it hands on wait a tenth of a millisecond a sale, not the
// quarter of one they waited at 10, where the intake fell with its turns.
constexpr int BackgroundNiceRaise = 4;

// Raises the calling thread's nice value (that thread only) to the
// process's plus BackgroundNiceRaise, at most the scheduler's lowest
// priority. A thread already that low is left as it is, so it may be called
// again at any point. False when the scheduler refused.
bool LowerThreadPriority();

// The calling thread's nice value.
int ThreadNiceValue();

} // namespace platform
