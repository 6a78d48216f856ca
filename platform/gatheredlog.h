#pragma once
// The local database's log writes gathered per commit. The engine writes
// each page of a commit to the database's log in two calls (the frame's
// header, then the page), so a sale's commit of 15 pages cost 30 writes to
// the same file one after another. A file layer between the engine and its
// own keeps the log's writes while they follow each other and hands them to
// the file in one write when the commit's last page comes (and before any
// read, sync, size, truncation or close of the log, before a write anywhere
// else in it, and past 120 KB). The file receives the same bytes at the same
// places, all of them before the commit can be seen: other connections
// learn of a commit only after its last page is written, and its sync
// follows its writes as before. Other files go straight to the engine's own
// layer.
struct sqlite3_vfs;

namespace platform {

// Makes the gathering layer the engine's default for every connection the
// process opens after it (once; later calls do nothing). The program calls
// it at its start, from its own image: the engine calls the layer's code
// until the process ends, so no library that may be unloaded installs it.
void InstallGatheredLogWrites();

// The layer under its own name over `under` (tests: over a layer that
// counts); answers the registered layer, or null when it cannot be made.
sqlite3_vfs* RegisterGatheredLogVfs(const char* name, sqlite3_vfs* under, bool makeDefault);

} // namespace platform
