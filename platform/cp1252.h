#pragma once
// Windows-1252 single-byte text, as the tills and every record file store it.
// All 256 bytes map to a code point and back (the five bytes the code page
// leaves undefined map to the C1 control of the same value).

#include <string>
#include <QByteArray>
#include <QString>

namespace platform {

QString fromCp1252(const QByteArray& bytes);
QString fromCp1252(const char* data, qsizetype len);
// The same text as UTF-8 (plain ASCII bytes stand as they are).
QByteArray cp1252ToUtf8(const char* data, qsizetype len);
void appendCp1252AsUtf8(std::string& to, const char* data, size_t len);
// Characters outside the code page become '?'.
QByteArray toCp1252(const QString& text);
char32_t cp1252ToUnicode(unsigned char b);
// Answers -1 for characters outside the code page.
int unicodeToCp1252(char32_t c);

} // namespace platform
