#pragma once
// Bytes written the way the protocol tables print them: hex pairs, spaces
// between them ignored.

#include <QByteArray>

namespace testsupport {

inline QByteArray hex(const char* h) { return QByteArray::fromHex(QByteArray(h).replace(' ', "")); }

} // namespace testsupport
