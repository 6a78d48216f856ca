#pragma once
// The files the card worker and the outside approval program exchange: the
// request file the worker writes (tagged lines for software type 0, ten
// positional lines "V1.0" for type 1) and the answer file the program
// writes back (tagged or positional). Lines end in CR LF; characters are
// single bytes as the till sent them; money is "%.2f" with a point whatever
// the locale.
//
// Names: type 0 request and answer files are "<till>_<reference>.in" and
// ".out" in the approval program's folder, unique per till and request (the
// program gets both on its command line); type 1 keeps the names its
// program looks for, "Q%03u%03u.inp" and ".out", in the input folder.

#include <cstdint>
#include <optional>
#include <QByteArray>
#include <QString>

#include "cards/cardrequest.h"

namespace cards {

// The folder part of a path setting, up to and including its last "/" (or
// "\"); empty when the folder does not exist (names are then bare, relative
// to the current folder).
QString ExchangeFolder(const QString& setting);
// The batch folder with a trailing separator when it is not empty.
QString WithTrailingSeparator(const QString& folder);

// Type 1 names of a till and card reference: "Q%03u%03u" + extension.
QString InputFolderName(uint16_t till, uint32_t cardRef, const char* extension);
// Before a type 1 request: every "Q<till>???.out" of the till becomes
// ".pld" (replacing a file of that name). Answers how many were kept.
int KeepStaleAnswers(const QString& folder, uint16_t till);

// The values the request lines are made of.
struct RequestValues {
    uint16_t MessageId = 0;
    int64_t Amount = 0;          // cents, signed
    uint32_t Reference = 0;      // as the tagged lines carry it
    int64_t TaxAmount = 0;       // absolute cents
};
RequestValues DeriveRequestValues(const Thread_Struct& r, const RequestBlock& b, bool tagged);

// The request file's content; nullopt for a message ID that has no lines in
// that format. zip: the member's stored card's postcode, when there is one.
std::optional<QByteArray> TaggedRequest(const Thread_Struct& r, const RequestBlock& b, const QString& programFolder,
                                        const QString& batchFolder, const QString& zip);
std::optional<QByteArray> V10Request(const Thread_Struct& r, const RequestBlock& b);
// Whether the software type writes V1.0 lines for the ID (type 1, all but
// 0xF004 and 0xF009).
bool UsesV10(uint8_t softwareType, uint16_t messageId);

// What an answer file said.
struct ApprovalAnswer {
    bool Known = false;        // it held at least one line the format knows
    int32_t ResultCode = 0;
    uint16_t PrintFlag = 0;
    uint32_t ApprovalNumber = 0, ReturnedReference = 0, ReturnedTill = 0;
    QByteArray CardNumber;     // up to 100 characters
    QByteArray Expiry;         // up to 16
    QByteArray CardType;       // up to 16
    QByteArray ErrorText, ResponseText;
};
// The answer's lines as the program reads them: pieces of at most 99 bytes,
// each cut at its line feed (and a carriage return before it).
QList<QByteArray> AnswerLines(const QByteArray& content);
// Tagged (type 0). A result line that is not a number is no approval.
ApprovalAnswer ParseTaggedAnswer(const QList<QByteArray>& lines);
// Positional (type 1).
ApprovalAnswer ParsePositionalAnswer(const QList<QByteArray>& lines);
// The code of a tagged line, or -1 when it does not start with one.
int TaggedLineCode(const QByteArray& line);

// Answer files larger than this are not read.
constexpr qint64 AnswerFileLimit = 1 << 20;

} // namespace cards
