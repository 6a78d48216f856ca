// A probe of one setup dialog's open for callgrind and for screen grabs:
//   dialogprobe <dialog 0-4> <rounds> [grab.png]
// After one warm open, each round's make, show, first paint and the bench's
// anchor (the same dialog over its stores emptied: the same widget tree,
// no data) are counted apart (callgrind dumps "make", "show", "paint",
// "anchor"; run with --collect-atstart=no). With a file name, the screen's
// picture of the last open's window is saved there.
#include <QApplication>
#include <QDate>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWindow>
#include <memory>
#include <valgrind/callgrind.h>

#include "bench/dialogsite.h"
#include "tillstore/liststruct.h"
#include "components/fDialog.h"
#include "localdb/localdata.h"
#include "localdb/localtablemaint.h"
#include "localdb/seedsources.h"
#include "platform/activity.h"
#include "platform/localzone.h"
#include "platform/painting.h"
#include "platform/settings.h"
#include "setup/tills/fArea.h"
#include "setup/tills/fClerk.h"
#include "setup/tills/fMember.h"
#include "setup/tills/fPLU.h"
#include "setup/tills/fTills.h"
#include "tests/support/tempfolder.h"
#include "tillstore/prodrecords.h"
#include "tillstore/recordstores.h"
#include "tillstore/staffrecords.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tillrecords.h"

using tillstore::StoreKind;

namespace {

using Site = bench::DialogSite;

components::TfrmDialog* make(int which, localdb::LocalData* d) {
    using namespace setup::tills;
    switch (which) {
    case 0: return new TfrmPLU(nullptr, d);
    case 1: return new TfrmArea(nullptr, d);
    case 2: return new TfrmTills(nullptr, d);
    case 3: return new TfrmMember(nullptr, d);
    default: return new TfrmClerk(nullptr, d);
    }
}

} // namespace

int main(int argc, char** argv) {
    platform::settleLocalTimeZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::settleRasterFills();
    const int which = argc > 1 ? atoi(argv[1]) : 1;
    const int rounds = argc > 2 ? atoi(argv[2]) : 3;
    const QString grabFile = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    Site site;
    const std::vector<StoreKind> files = which == 0   ? std::vector<StoreKind>{StoreKind::PLU, StoreKind::Category, StoreKind::Till}
                                         : which == 1 ? std::vector<StoreKind>{StoreKind::Area, StoreKind::Till}
                                         : which == 2 ? std::vector<StoreKind>{StoreKind::Till, StoreKind::Area}
                                         : which == 3 ? std::vector<StoreKind>{StoreKind::Customer, StoreKind::Till}
                                                      : std::vector<StoreKind>{StoreKind::Till};
    auto open = [&](bool counted) {
        if (counted) CALLGRIND_TOGGLE_COLLECT;
        std::unique_ptr<components::TfrmDialog> dlg(make(which, site.data.get()));
        if (counted) { CALLGRIND_TOGGLE_COLLECT; CALLGRIND_DUMP_STATS_AT("make"); CALLGRIND_TOGGLE_COLLECT; }
        dlg->show();
        if (counted) { CALLGRIND_TOGGLE_COLLECT; CALLGRIND_DUMP_STATS_AT("show"); CALLGRIND_TOGGLE_COLLECT; }
        if (which == 4) static_cast<setup::tills::TfrmClerk*>(dlg.get())->SetLoadedDate(QDate::currentDate());
        QApplication::processEvents();
        if (counted) { CALLGRIND_TOGGLE_COLLECT; CALLGRIND_DUMP_STATS_AT("paint"); }
        return dlg;
    };
    open(false).reset();
    for (int r = 0; r < rounds; ++r) {
        std::unique_ptr<components::TfrmDialog> dlg = open(true);
        if (r == rounds - 1 && !grabFile.isEmpty()) {
            QImage screen = dlg->windowHandle()->screen()->grabWindow(dlg->winId()).toImage();
            screen.save(grabFile);
            dlg->grab().toImage().save(grabFile + QStringLiteral(".widget.png"));
        }
        dlg.reset();
        {
            // The anchor: the same dialog over the same stores holding no
            // records (set aside untimed), made, shown and painted.
            bench::EmptiedStores emptied(files);
            CALLGRIND_TOGGLE_COLLECT;
            std::unique_ptr<components::TfrmDialog> bare(make(which, site.data.get()));
            bare->show();
            if (which == 4) static_cast<setup::tills::TfrmClerk*>(bare.get())->SetLoadedDate(QDate::currentDate());
            QApplication::processEvents();
            CALLGRIND_TOGGLE_COLLECT;
            bare.reset();
        }
        CALLGRIND_DUMP_STATS_AT("anchor");
    }
    return 0;
}
