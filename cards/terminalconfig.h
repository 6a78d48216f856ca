#pragma once
// The approval software's terminal definitions, "pbconfig.cfg": the master
// template "pbconfig.mas", the terminal section header, then for every till
// of the till store (up to the first record numbered 0) "Terminal=<number>"
// and one copy of "terminal.tpl". The templates are copied as bytes.
// Main thread.

#include <QString>

namespace tillstore {
class ListStruct;
}

namespace cards {

// Both folders end in a separator. False, and nothing written, when either
// folder is missing. A template that cannot be read leaves an empty
// "pbconfig.cfg" and answers false.
bool BuildTerminalConfig(const QString& outputFolder, const QString& templateFolder,
                         const tillstore::ListStruct& tills);
// With the program's till store.
bool BuildTerminalConfig(const QString& outputFolder, const QString& templateFolder);

} // namespace cards
