#pragma once
// The two records the docket launcher module receives by value: the docket
// parameters (260 bytes) and an e-mail report (3872 bytes). Byte buffers
// with their offsets here, used by the manager that fills them and by
// whoever reads them back. Integers little-endian, texts 8-bit
// (Windows-1252), NUL-padded and cut to their field.

#include <cstdint>
#include <QString>

#include "platform/bytes.h"

namespace reports {

struct TIODocketParameters {
    static constexpr int Size = 260;
    static constexpr int DocketType = 0;  // signed 32-bit
    static constexpr int ParamText = 4;   // 256 characters
    static constexpr int ParamTextWidth = 256;
    uint8_t bytes[Size] = {};
};

struct TIOEmailReport {
    static constexpr int Size = 3872;
    static constexpr int ID = 0;
    static constexpr int ReportName = 4, ReportNameWidth = 256;
    static constexpr int EventTypeLogicalID = 260;
    static constexpr int EmailTo = 264, EmailCC = 776, EmailSubject = 1288, EmailWidth = 512;
    static constexpr int EmailTrigger = 1800;
    static constexpr int ReportParameters = 1801, FileName = 2825, LongWidth = 1024;
    static constexpr int ScheduleType = 3849;
    static constexpr int ScheduleTime = 3856;  // 64-bit float, days since 30 Dec 1899
    static constexpr int ScheduleWeekDay = 3864;
    static constexpr int ScheduleMonthDay = 3868;
    uint8_t bytes[Size] = {};
};

// A fixed text field: zero-filled, then the text copied in and cut to fit.
void SetFixedText(uint8_t* field, int width, const QString& text);
// The text of a fixed field up to its first NUL.
QString FixedText(const uint8_t* field, int width);

} // namespace reports
