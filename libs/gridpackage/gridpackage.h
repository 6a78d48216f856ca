#pragma once
// The entry points of the grid package (libGrennet.so). A program that loads
// the package (platform::resolveFunction("Grennet.dll", ...)) gets the same
// record grid and tree-list wrapper as the program's own copy. Objects made
// here are plain Qt widgets owned by the parent given (or by the caller).
// Main thread only, like the widgets.

class QWidget;

namespace components {
class TOvcCustomTable1;
class TreeListWrapper;
}

extern "C" {
// A new record grid, set up by the caller and shown by its Loaded().
using GrennetCreateGridFn = components::TOvcCustomTable1* (*)(QWidget* parent);
// A new tree-list wrapper; the caller deletes it.
using GrennetCreateTreeListWrapperFn = components::TreeListWrapper* (*)();
}
