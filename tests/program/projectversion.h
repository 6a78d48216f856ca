#pragma once
// The version the project gives in its CMakeLists.txt, read from the source
// itself: what the built program must show and write wherever it names its
// version.

#include <QFile>
#include <QRegularExpression>
#include <QString>

namespace programtest {

// "1.4.48"; empty when it cannot be read.
inline QString projectVersion() {
    QFile lists(QStringLiteral(TEST_SUPPORT_DIR "/../../CMakeLists.txt"));
    if (!lists.open(QIODevice::ReadOnly)) return {};
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral(R"(\bproject\(\s*Corvix\s+VERSION\s+(\d+\.\d+\.\d+)\b)"))
            .match(QString::fromUtf8(lists.readAll()));
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace programtest
