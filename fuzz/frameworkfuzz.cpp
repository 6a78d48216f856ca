// Fuzz target: arbitrary bytes as Windows-1252 text through the framework's
// readers of outside text: a trace record line, bracketed delimited lists
// (the first two bytes pick the delimiter and the bracket), the special
// time and the minutes reader. StringToMinutes may refuse a text with its
// conversion error; anything else escaping is a finding.

#include <cstddef>
#include <cstdint>
#include <QByteArray>
#include <QStringList>

#include "framework/app/logdirector.h"
#include "framework/common/common.h"
#include "platform/cp1252.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = platform::fromCp1252(bytes);

    framework::TDWLogRecord record;
    record.ImportString(text);
    framework::TDWLogRecord again;
    again.ImportString(record.ExportString());

    framework::TCommon& common = framework::Common();
    if (text.size() >= 2) {
        QStringList lines;
        common.Convert.DelimBracketStringToStrings(text.mid(2), text.mid(0, 1), text.mid(1, 1), lines);
    }
    common.TimeFromStringSpecial(text);
    try {
        common.Convert.StringToMinutes(text);
    } catch (const framework::EConvertError&) {
    }
    return 0;
}
