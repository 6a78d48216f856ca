#pragma once
// The one place where the program is put together: every folder that serves
// a hook of a lower layer (or has start and stop steps to run) fills it in
// its own `<folder>::InstallIntoProgram()`, and InstallProgram calls them in
// start order, before the program runs; here only the hooks the shell itself
// serves are filled. The program entry calls it once; a test that starts the
// real main window calls it the same way, so both see the same program.
// Main thread.
//
// A folder that comes into the program adds its own
// `<folder>::InstallIntoProgram()` and one line to InstallProgram, and takes
// its hooks off the not-built list of the program test.

namespace shell {

void InstallProgram();

// The tables and columns of every business unit the running program reads
// the back office through, declared for the set-up step: it makes what
// declarations name, and runs before (instead of) InstallProgram.
void DeclareBackOfficeTables();

} // namespace shell
