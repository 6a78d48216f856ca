#pragma once
// A fresh temporary program folder for one test: created empty, made the
// program folder (and the settings folder inside it), removed afterwards.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class TempProgramFolder {
public:
    TempProgramFolder();
    ~TempProgramFolder();
    // Folder path ending with '/'.
    QString path() const { return path_; }
    QString file(const QString& name) const { return path_ + name; }
    void write(const QString& name, const QByteArray& data) const;
    QByteArray read(const QString& name) const;
    bool exists(const QString& name) const;
private:
    QTemporaryDir dir_;
    QString path_;
    QString previous_;
};

} // namespace testsupport
