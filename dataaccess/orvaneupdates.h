#pragma once
// The Orvane update scripts: the queued till updates (tblTillUpdate) of the
// tills of Orvane sites (locations whose LogicalID is above 1000; the site
// number is the LogicalID modulo 1000) become one RPL script per till,
// site_update_1.rpl and on (never overwriting an earlier script), in the
// folder of the site's number under the update folder. Each due section
// (groups, categories, PLUs, location, keypads, tax, price levels) has its
// comment head, its delete-all line under update type 21, and its entry
// lines, ended by CR LF.
//
// A script is written to a temporary file beside it and renamed once
// complete, so the exchange never ships half a script. Only the updates
// written into a script leave the queue: updates of other sites, updates
// queued while the scripts are written, and updates whose script failed
// stay. The completion procedure is called once the thread ends, also when
// a script failed (the failure is logged), so the exchange that waits for
// it goes on.
//
// Threads: one thread per call with its own director (ORVANEUPDATES) and
// objects; calls run one after another.

#include <array>
#include <initializer_list>
#include <QString>
#include <QStringList>

#include "dataaccess/quenby.h"

namespace dataaccess {

inline const QString kOrvaneUpdatesDirector = QStringLiteral("ORVANEUPDATES");

constexpr int kOrvaneUpdateTypes = 23;

// What the queued updates of one till ask for: a pending flag (1) and an
// ID list per update type 1 to 23; other types are ignored.
struct TOrvaneUpdateTypes {
    std::array<qint32, kOrvaneUpdateTypes> Pending{};
    std::array<QString, kOrvaneUpdateTypes> IDLists;

    void SetUpdate(int type, qint32 value) {
        if (type >= 1 && type <= kOrvaneUpdateTypes)
            Pending[size_t(type - 1)] = value;
    }
    qint32 GetUpdate(int type) const { return type >= 1 && type <= kOrvaneUpdateTypes ? Pending[size_t(type - 1)] : 0; }
    // A list of "0" means no list.
    void SetIDList(int type, const QString& text) {
        if (type >= 1 && type <= kOrvaneUpdateTypes)
            IDLists[size_t(type - 1)] = text == QStringLiteral("0") ? QString() : text;
    }
    QString GetIDList(int type) const {
        return type >= 1 && type <= kOrvaneUpdateTypes ? IDLists[size_t(type - 1)] : QString();
    }
    bool Due(std::initializer_list<int> types) const {
        for (int t : types)
            if (GetUpdate(t) == 1)
                return true;
        return false;
    }
};

struct TOrvaneScriptCounts {
    int scripts = 0;        // written
    int updatesDeleted = 0; // queue rows the scripts carried
    bool failed = false;    // a script or the queue read failed
};

// Writes the scripts on the calling thread (the thread's body).
TOrvaneScriptCounts WriteOrvaneUpdates(const QString& updateFolder);
// Starts WriteOrvaneUpdates on a thread of its own; the completion follows it.
void StartOrvaneUpdates(const QString& updateFolder, TCompletionProcedure completion);
// Waits until every started script thread has ended (the library's end).
void WaitForOrvaneUpdates();

} // namespace dataaccess
