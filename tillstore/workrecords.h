#pragma once
// Small fixed records: the trading date (and its file), the sale-sequence
// error record, the two work blocks of the sale posting, and the record of a
// program started from the main window.

#include "tillstore/recordview.h"

namespace tillstore {

class TradingDateStruct : public RecordView {
public:
    static constexpr size_t Size = 20;
    using RecordView::RecordView;

    TS_U16(startMinute, setStartMinute, 2)
    TS_U16(startHour, setStartHour, 4)
    TS_I32(firstWeekDay, setFirstWeekDay, 8)  // 0 Sunday .. 6 Saturday
    QDate yearStart() const { return dateWords(v_, 12); }
    void setYearStart(const QDate& d) const { setDateWords(v_, 12, d); }

    void Clear() const;
};

// Base name + ".trd": exactly one record, no header.
QString TradingDateFileName();
// Start-up: clears the record and reads the file into it when it exists.
// When there is none it is created with the cleared record; a short one is
// made whole (its bytes, then the cleared record's), with a journal line; a
// whole one is only read. False when an existing file could not be read (the
// record stays cleared) or a new one could not be written; the record is
// filled either way. Reading and saving also set the trading-day start that
// dated names follow.
bool LoadTradingDateFile(const TradingDateStruct& record);
// Rewrites the file whole (the system dialog, the RPL import).
bool SaveTradingDateFile(const TradingDateStruct& record);

// A sale-sequence error record of the daily ".ser" files.
class SerStruct : public RecordView {
public:
    static constexpr size_t Size = 36;
    using RecordView::RecordView;
    QDate firstDate() const { return dateWords(v_, 8); }
    QDate secondDate() const { return dateWords(v_, 14); }
    void Init() const;
};

// Work block (40 bytes) and work index (16 bytes) of the sale posting.
platform::ByteView InitSaleWorkBlock(platform::ByteView block);
void ClearSaleWorkBlock(platform::ByteView block);
platform::ByteView InitSaleWorkIndex(platform::ByteView index);
void ClearSaleWorkIndex(platform::ByteView index);
constexpr size_t SaleWorkBlockSize = 40;
constexpr size_t SaleWorkIndexSize = 16;

// A program started from the main window: its path and the text of its main
// window (empty until known).
class TExeData {
public:
    explicit TExeData(const QString& path) : path_(path) {}
    const QString& path() const { return path_; }
    const QString& windowText() const { return windowText_; }
    void setWindowText(const QString& text) { windowText_ = text; }

private:
    QString path_;
    QString windowText_;
};

} // namespace tillstore
