#pragma once
// A program folder holding chosen stand-in module libraries and the log
// their exports write.

#include <QFile>
#include <QStringList>

#include "platform/activity.h"
#include "platform/libraries.h"
#include "services/kmbridge.h"
#include "services/modulebinder.h"
#include "tests/support/tempfolder.h"

namespace shelltest {

class StandInFolder {
public:
    StandInFolder() {
        reset();
        qputenv("STANDIN_LOG", QFile::encodeName(home.file("calls.log")));
    }
    ~StandInFolder() {
        reset();
        qunsetenv("STANDIN_LOG");
    }
    // Copies libName.so of the stand-in into the program folder.
    void install(const QString& name) const {
        const QString lib = QStringLiteral("lib%1.so").arg(name);
        QFile::copy(QStringLiteral(SHELL_STANDIN_DIR "/") + lib, home.file(lib));
    }
    QStringList calls() const {
        QStringList out = QString::fromLatin1(home.read("calls.log")).split('\n');
        out.removeAll(QString());
        return out;
    }
    static QStringList activity() { return platform::takeUnsunkActivity(); }

    testsupport::TempProgramFolder home;

private:
    static void reset() {
        platform::unloadLibraries();
        services::ResetModuleBinder();
        services::ResetModuleBridgesForTests();
        platform::setActivitySink(nullptr);
        platform::takeUnsunkActivity();
    }
};

} // namespace shelltest
