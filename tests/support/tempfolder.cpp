/*
 * Makes a fresh temporary directory the program folder for as long as the object lives, and
 * resolves every file name it is given against that directory.
 */
#include "tests/support/tempfolder.h"

#include <QDir>
#include <QFile>
#include <stdexcept>
#include "platform/programfolder.h"

namespace testsupport {

TempProgramFolder::TempProgramFolder() : dir_(QDir::tempPath() + "/corvix-test-XXXXXX") {
    if (!dir_.isValid()) throw std::runtime_error("cannot create a temporary folder");
    path_ = dir_.path() + '/';
    // Read before it is replaced, so the destructor can put it back. Objects whose lifetimes
    // overlap must therefore end in reverse order.
    previous_ = platform::programFolder();
    platform::setProgramFolder(path_);
}

TempProgramFolder::~TempProgramFolder() { platform::setProgramFolder(previous_); }

void TempProgramFolder::write(const QString& name, const QByteArray& data) const {
    QFile f(file(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
        throw std::runtime_error("cannot write fixture file");
}

QByteArray TempProgramFolder::read(const QString& name) const {
    QFile f(file(name));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

bool TempProgramFolder::exists(const QString& name) const { return QFile::exists(file(name)); }

} // namespace testsupport
