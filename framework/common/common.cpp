#include "framework/common/common.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTime>

#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/datetime.h"

namespace framework {

namespace {

int hexDigit(QChar c, bool lowerToo) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    if (lowerToo && u >= 'a' && u <= 'f') return u - 'a' + 10;
    return -1;
}

// Merges a name into a comma list unless the list already holds it.
void mergeName(QString& list, const QString& name) {
    if (name.isEmpty()) return;
    if (list.isEmpty()) list = name;
    else if (!list.contains(name, Qt::CaseInsensitive)) list += QLatin1Char(',') + name;
}

QString messageOfCurrent() {
    const std::exception_ptr current = std::current_exception();
    if (!current) return QString();
    try {
        std::rethrow_exception(current);
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        // An exception of no known kind carries no message: the empty text below.
    }
    return QString();
}

} // namespace

QString ContextMessage(const QString& message, const QString& functionName, const QString& className) {
    static const TStringCollection str;
    QString earlier, functions, classes;
    const QString handled = messageOfCurrent();
    if (!handled.isEmpty()) {
        for (const QString& raw : handled.split(QStringLiteral("\r\n"))) {
            const QString line = str.Strip(raw, QChar(' '));
            if (line.isEmpty()) continue;
            if (line.startsWith(QLatin1String("Func:")))
                mergeName(functions, str.Strip(str.After(QStringLiteral("Func: "), line), QChar(' ')));
            else if (line.startsWith(QLatin1String("Class:")))
                mergeName(classes, str.Strip(str.After(QStringLiteral("Class: "), line), QChar(' ')));
            else
                earlier += (earlier.isEmpty() ? QString() : QStringLiteral("\r\n")) + line;
        }
    }
    mergeName(functions, str.Strip(functionName, QChar(' ')));
    mergeName(classes, className);
    QString out;
    if (!message.isEmpty()) out += message + QStringLiteral("\r\n");
    if (!earlier.isEmpty()) out += earlier + QStringLiteral("\r\n");
    if (!functions.isEmpty()) out += QStringLiteral("Func: ") + functions + QStringLiteral("\r\n");
    if (!classes.isEmpty()) out += QStringLiteral("Class: ") + classes;
    return out;
}

void RaiseException(const QString& message, const QString& functionName, const QString& className) {
    throw Exception(ContextMessage(message, functionName, className));
}

QString TCommonString::StringAlignLeft(const QString& text, uint16_t width) const {
    return text.size() >= width ? text : text + QString(width - text.size(), QLatin1Char(' '));
}
QString TCommonString::StringAlignRight(const QString& text, uint16_t width) const {
    return text.size() >= width ? text : QString(width - text.size(), QLatin1Char(' ')) + text;
}
bool TCommonString::IsSubStringIC(const QString& part, const QString& text) const {
    return LoCase(text).contains(LoCase(part));
}

QString TCommonString::GetToken(QString& text, const QString& delimiters, uint8_t count) const {
    QString result;
    bool found = true;
    for (int taken = 0; taken < count && found;) {
        qsizetype nearest = -1;
        for (QChar d : delimiters) {
            const qsizetype p = text.indexOf(d);
            if (p >= 0 && (nearest < 0 || p < nearest)) nearest = p;
        }
        if (nearest >= 0) {
            result = text.left(nearest);
            text.remove(0, nearest + 1);
            ++taken;
        } else {
            result = text;
            found = false;
        }
    }
    return result;
}

int TCommonString::PosNth(const QString& part, const QString& text, int n) const {
    if (n < 1 || part.isEmpty()) return 0;
    qsizetype p = -1;
    for (int i = 0; i < n; ++i) {
        p = text.indexOf(part, p + 1);
        if (p < 0) return 0;
    }
    return int(p + 1);
}

bool TCommonString::ValidateEmail(const QString& text) const {
    const QString t = Trim(text, QChar(' '));
    const qsizetype at = t.indexOf(QLatin1Char('@'));
    return at > 0 && at < t.size() - 1;
}

QString TCommonString::RandomString(int n) const {
    QString out;
    if (n <= 0) return out;
    out.reserve(n);
    QRandomGenerator* rng = QRandomGenerator::global();
    while (out.size() < n) {
        const int c = int(rng->bounded(123));
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) out += QChar(c);
    }
    return out;
}

QString TCommonString::StrToHex(const QString& text) const {
    if (text.isEmpty()) return QString();
    const QString t = (text.size() % 2) ? QLatin1Char('0') + text : text;
    QByteArray bytes;
    bytes.reserve(t.size() / 2);
    for (qsizetype i = 0; i < t.size(); i += 2) {
        const int hi = hexDigit(t[i], true), lo = hexDigit(t[i + 1], true);
        if (hi < 0 || lo < 0) return QString();
        bytes.append(char(hi * 16 + lo));
    }
    return platform::fromCp1252(bytes);
}

int64_t TCommonString::HexToInt(const QString& text) const {
    if (text.isEmpty()) return -1;
    // Characters other than 0-9 and A-F count as 0 (the one caller reads
    // two-digit codes).
    uint64_t value = 0;
    for (QChar c : text) value = value * 16 + uint64_t(std::max(hexDigit(c, false), 0));
    return int64_t(value);
}

int TCommon::DayOfWeek() const {
    return platform::dayOfWeekSundayFirst(platform::clock().now().date()) % 7;
}

TDateTime TCommon::TimeFromStringSpecial(const QString& text) const {
    if (text.size() != 7) return 0;
    auto num = [&text](int at, int& out) {
        const QString part = text.mid(at, 2);
        for (QChar c : part)
            if (c.unicode() < '0' || c.unicode() > '9') return false;
        out = part.toInt();
        return true;
    };
    int h = 0, n = 0, s = 0;
    if (!num(0, h) || !num(2, n) || !num(4, s)) return 0;
    if (text[6] == QLatin1Char('p')) h += 12;
    TDateTime out = 0;
    return platform::encodeTime(h, n, s, 0, out) ? out : 0;
}

bool TCommon::ExecuteAndWait(const QString& fileName, const QString& parameters, bool relativeToProgram) const {
    QString program = fileName;
    if (relativeToProgram) program = QCoreApplication::applicationDirPath() + QLatin1Char('/') + fileName;
    QProcess process;
    process.setProgram(program);
    process.setArguments(QProcess::splitCommand(parameters));
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.start();
    if (!process.waitForStarted(-1)) return false;
    process.waitForFinished(-1);
    return true;
}

TCommon& Common() {
    static TCommon common;
    return common;
}

} // namespace framework
