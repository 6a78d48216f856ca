#pragma once
// Writes to a settings store gathered into one write of its file, and reads
// of it gathered into one look at the file.
//
// While a group is open on a thread, that thread's writes to the group's
// store change the store as it is read at once (by every thread) but leave
// the file as it is; the group's end writes the file once, with one sync,
// when anything changed. Writes then answer whether the change was taken,
// and write() (or the end) whether the file was written: when it was not,
// the changes of the group are dropped and the store reads its file again.
// A store that cannot be written (see settings.h) refuses the writes as
// ever. Groups nest; the outermost writes. Another thread's writes are not
// gathered, but a file it writes meanwhile carries the group's changes
// with its own.

#include "platform/settings.h"

namespace platform {

class SettingsWriteGroup {
public:
    explicit SettingsWriteGroup(SettingsRoot root = SettingsRoot::User);
    // Writes what is left, as write() does.
    ~SettingsWriteGroup();
    SettingsWriteGroup(const SettingsWriteGroup&) = delete;
    SettingsWriteGroup& operator=(const SettingsWriteGroup&) = delete;

    // Writes the changes gathered so far (the outermost group only); true
    // when there were none or the file was written.
    bool write();

private:
    SettingsRoot root_;
    bool outermost_ = false;
};

// While a read group is open on a thread, that thread's reads of the group's
// store look at the file's date once, at the first of them, instead of at
// each read: a run of reads (a form's state, a grid's column widths) costs
// one look at the file. They see the store as it is in this process at once,
// every write of any thread included; a change another program makes to
// the file meanwhile is seen after the group. Groups nest.
class SettingsReadGroup {
public:
    explicit SettingsReadGroup(SettingsRoot root = SettingsRoot::User);
    ~SettingsReadGroup();
    SettingsReadGroup(const SettingsReadGroup&) = delete;
    SettingsReadGroup& operator=(const SettingsReadGroup&) = delete;

private:
    SettingsRoot root_;
};

} // namespace platform
