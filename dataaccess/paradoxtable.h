#pragma once
// One Paradox table (.db) of an Orvane sale folder, read through pxlib: its
// records one at a time, its columns by name. A table whose file is shorter
// than its header says, whose header does not read, or on which pxlib
// reports any error while a record is read counts as corrupt: Error() then
// names the cause and the rest of its records are not trusted.
//
// Threads: one table belongs to the thread that opened it; pxlib keeps no
// state between documents.

#include <QByteArray>
#include <QString>
#include <vector>

struct px_doc;

namespace dataaccess {

class TParadoxTable {
public:
    TParadoxTable();
    ~TParadoxTable();
    TParadoxTable(const TParadoxTable&) = delete;
    TParadoxTable& operator=(const TParadoxTable&) = delete;

    // False, with Error() set, when the file is missing, cut short or no table.
    bool Open(const QString& path);
    void Close();
    int RecordCount() const { return records_; }
    // The column of that name (case-insensitive), -1 when the table has none.
    int Column(const char* name) const;
    // Reads record n (from 0); false, with Error() set, when it does not read.
    bool Read(int n);

    // The column of the record read; a null value reads as 0 or empty, and
    // a column of -1 too. Numbers of any numeric kind read as either.
    qint64 Integer(int column) const;
    double Float(int column) const;
    QString Text(int column) const;
    // A date, time or timestamp column as a date-time value (days since
    // 30 December 1899).
    double DateTime(int column) const;

    const QString& Error() const { return error_; }
    // pxlib's error callback: the first message is kept.
    void Fail(const QString& message);

private:
    struct TColumn {
        QByteArray name;
        int type = 0;
        int offset = 0;
        int length = 0;
    };
    px_doc* doc_ = nullptr;
    std::vector<TColumn> columns_;
    QByteArray record_;
    int records_ = 0;
    QString error_;
};

} // namespace dataaccess
