#pragma once
// How a failed expectation shows bytes a test read from a device or a
// socket: every one of them, as a quoted text with the unprintable bytes
// escaped, after their count (GoogleTest's own printer shows the first 32).

#include <ostream>
#include <QByteArray>

inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    *os << bytes.size() << " bytes \"";
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\')
            *os << '\\' << ch;
        else if (c == '\r')
            *os << "\\r";
        else if (c == '\n')
            *os << "\\n";
        else if (c >= 0x20 && c < 0x7F)
            *os << ch;
        else
            *os << "\\x" << Digits[c >> 4] << Digits[c & 0x0F];
    }
    *os << '"';
}
