#pragma once
// A file layer on which every open of one path fails although the file is
// there (held elsewhere, no permission): a file that cannot be read.

#include <QString>
#include "platform/files.h"

namespace testsupport {

class RefusedOpen : public platform::FileLayer {
public:
    explicit RefusedOpen(QString path) : path_(std::move(path)) {}
    int open(const QString& path, int flags, platform::ShareMode share, int perm) override {
        if (path == path_) return -1;
        return FileLayer::open(path, flags, share, perm);
    }
private:
    QString path_;
};

} // namespace testsupport
