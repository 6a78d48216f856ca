#include "sales/filemodestore.h"

#include <algorithm>
#include <cmath>
#include <sys/statvfs.h>
#include <QCryptographicHash>
#include "links/mainlinks.h"
#include "platform/files.h"
#include "platform/localtables.h"
#include "platform/programfolder.h"
#include "sales/saledates.h"
#include "sales/salerecords.h"
#include "tillstore/filehelpers.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/saleamounts.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/staffrecords.h"
#include "tillstore/storeiterators.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tillrecords.h"

namespace sales {

namespace {

void journal(const QString& line) { tillstore::PostActivityLine(line, false, false, false, false); }
void journalMain(const QString& line) { tillstore::PostActivityLine(line, false, false, false, true); }
void shown(const QString& line) { tillstore::PostActivityLine(line, false, true, true, true); }

void appendRecord(QByteArray& out, uint16_t code, uint16_t value, int32_t amount) {
    platform::appendU16(out, code);
    platform::appendU16(out, value);
    platform::appendU32(out, uint32_t(amount));
}

double programFolderFreeBytes() {
    struct statvfs st {};
    if (::statvfs(platform::programPath(QString()).toLocal8Bit().constData(), &st) != 0) return -1;
    return double(st.f_bavail) * double(st.f_frsize);
}

bool memberPointsRecordDue(int32_t member) {
    if (member == 0) return false;
    uint8_t* record = tillstore::FindMemberByID(uint32_t(member));
    if (!record) return true;
    return tillstore::CustomerStruct(platform::ByteView(record, tillstore::CustomerStruct::Size)).loyaltyMember() != 0;
}

// Every posted sale leaves one row here, written in the transaction of its
// local rows: the sale's key (till, sale number, daily file, digest of its
// buffered blocks), its clerk, and until its daily-file append is known to be
// whole, where that append goes and its bytes.
const QString PostingsTable = QStringLiteral("tblSalePostings");

void ensurePostingsTable(platform::LocalDatabase& db) {
    db.exec(QStringLiteral("create table if not exists tblSalePostings (ID integer primary key, TillID integer, "
                           "SaleNumber integer, DailyFile text, Digest text, Clerk integer, DailyOffset integer, "
                           "DailyBytes blob)"));
    db.exec(QStringLiteral("create index if not exists tblSalePostings_Sale on tblSalePostings "
                           "(TillID, SaleNumber, DailyFile)"));
}

// Makes one daily-file append whole: the bytes already at their offset are
// kept, a torn tail is completed, and an append that never began is made.
bool completeAppend(const FileModeSaleStore::Append& p) {
    const int fd = tillstore::OpenProgramFile(p.file, O_RDWR | O_CREAT, platform::ShareMode::DenyWrite);
    if (fd < 0) return false;
    platform::FileHandle f(fd);
    const qint64 size = platform::files().size(fd);
    qint64 have = std::clamp<qint64>(size - p.offset, 0, p.bytes.size());
    QByteArray there(int(have), '\0');
    if (have > 0 && !platform::readExactAt(fd, there.data(), have, p.offset)) return false;
    if (there != p.bytes.left(int(have))) {
        // Not the bytes this sale left: it goes whole to the end.
        journalMain(QStringLiteral("FW_Sale, %1 changed at %2, sale appended again at its end").arg(p.file).arg(p.offset));
        return platform::writeExactAt(fd, p.bytes.constData(), p.bytes.size(), size) && platform::files().sync(fd);
    }
    if (have == p.bytes.size()) return true;
    return platform::writeExactAt(fd, p.bytes.constData() + have, p.bytes.size() - have, p.offset + have) &&
           platform::files().sync(fd);
}

QString saleDigest(const QByteArray& buffered) {
    return QString::fromLatin1(QCryptographicHash::hash(buffered, QCryptographicHash::Sha1).toHex());
}

} // namespace

QByteArray BuildDailySaleRecords(const DailySaleRecordsInput& in) {
    const ScanResult& w = *in.walk;
    QByteArray out;
    QByteArray first = w.blocks.at(0);
    const SaleBlock firstBlock = BufferedSaleBlock(platform::ByteView(first)).block();
    const uint32_t header = uint32_t(in.tillId % 65535) | (uint32_t(in.area) << 16);
    appendRecord(out, salerecord::SaleHeader, firstBlock.saleNumber(), int32_t(header));
    const bool tillStamp = firstBlock.recordCount() > 0 && firstBlock.record(0).code() == salerecord::TimeStamp;
    if (tillStamp) {
        out.append(reinterpret_cast<const char*>(firstBlock.record(0).bytes().data()), int(salerecord::Size));
    } else {
        QByteArray made(int(salerecord::Size), '\0');
        SaleRecord::encodeTimeStamp(platform::ByteView(made), w.time, w.date);
        out += made;
    }
    if (w.accountNumber != 0) appendRecord(out, salerecord::Media, media::AccountBalance, w.accountBalance);
    if (w.memberNumber != 0) {
        const int32_t points = int32_t(std::trunc(w.memberPoints));
        appendRecord(out, salerecord::Media, media::MemberPointsBalance, points);
        if (!w.memberCreditDebit.isZero()) appendRecord(out, salerecord::Media, media::AccountBalance, points);
    }
    if (in.tillKnown) appendRecord(out, salerecord::PriceLevel, uint16_t(in.tillPriceLevel > 0 ? in.tillPriceLevel : 1), 0);

    int entry = -1;
    for (size_t k = 0; k < w.blocks.size(); ++k) {
        QByteArray slot = w.blocks[k];
        const SaleBlock block = BufferedSaleBlock(platform::ByteView(slot)).block();
        for (int i = 0; i < block.recordCount(); ++i) {
            ++entry;
            if (k == 0 && i == 0 && tillStamp) continue;
            const size_t at = size_t(entry) * salerecord::Size;
            if (at + salerecord::Size <= in.loyaltyEntries.size() &&
                in.loyaltyEntries.u16(at) == salerecord::LoyaltyEntry)
                out.append(reinterpret_cast<const char*>(in.loyaltyEntries.data() + at), int(salerecord::Size));
            out.append(reinterpret_cast<const char*>(block.record(i).bytes().data()), int(salerecord::Size));
        }
    }
    if (in.memberPointsRecord) {
        const double v = tillstore::NegatedHundredths(int32_t(tillstore::RoundHalfUp(w.pointsBase)),
                                                      int32_t(tillstore::RoundHalfUp(w.redeemTotal)));
        appendRecord(out, salerecord::MemberPoints, v >= 0 ? 1 : 65535,
                     int32_t(tillstore::RoundHalfUp(std::fabs(v) * 100.0)));
    }
    return out;
}

FileModeSaleStore::FileModeSaleStore(std::function<platform::LocalDatabase*()> database,
                                     std::function<double()> freeBytes)
    : database_(std::move(database)), freeBytes_(freeBytes ? std::move(freeBytes) : programFolderFreeBytes) {}

// Appends whose completion is not yet recorded: before the first sale of a
// run every row that still holds its bytes (a run that ended between the
// commit and the append), then any whose append failed.
bool FileModeSaleStore::CompletePendingAppends(platform::LocalDatabase& db) {
    if (!pendingChecked_) {
        ensurePostingsTable(db);
        platform::LocalQuery q(db);
        q.add(QStringLiteral("select ID, DailyFile, DailyOffset, DailyBytes from tblSalePostings "
                             "where DailyBytes is not null order by ID"));
        q.Open();
        for (; !q.eof(); q.Next())
            pending_.push_back({q.field(0).toLongLong(), q.field(1).toString(), q.field(2).toLongLong(),
                                q.field(3).toByteArray()});
        q.Close();
        pendingChecked_ = true;
    }
    while (!pending_.empty()) {
        if (!completeAppend(pending_.front())) {
            journal(QStringLiteral("FW_Sale, daily file %1 not completed").arg(pending_.front().file));
            return false;
        }
        appended_.push_back(pending_.front().id);
        pending_.erase(pending_.begin());
    }
    return true;
}

bool FileModeSaleStore::ExportSqlModeSale(const SaleToStore& sale) {
    journalMain(QStringLiteral("FW_Sale, no back-office sale export: Till ID %1, Sale ID %2")
                    .arg(sale.sale.tillId)
                    .arg(sale.sale.saleNumber));
    return false;
}

bool FileModeSaleStore::StoreFileModeSale(const SaleToStore& s) {
    const SaleToPost& sale = s.sale;
    *s.clerk = 0;
    const double free = freeBytes_();
    if (free < 0) {
        journal(QStringLiteral("FW_Sale, Unable to check drive size"));
        return false;
    }
    if (double(sale.blockCount) * DiskBytesPerBlock > free) {
        shown(QStringLiteral("DISK FULL ERROR"));
        return false;
    }
    platform::LocalDatabase* db = database_ ? database_() : nullptr;
    if (!db) {
        journal(QStringLiteral("FW_Sale, no local database"));
        return false;
    }
    const int fd = sale.bufferHandle;
    const qint64 start = platform::files().seek(fd, 0, SEEK_CUR);
    uint16_t area = sale.till && sale.till->areaNumber ? *sale.till->areaNumber : 0;
    QString areaName;
    if (auto* stores = tillstore::RecordStores::instance())
        if (uint8_t* a = tillstore::FindRecordByNumber(area, stores->store(tillstore::StoreKind::Area)))
            areaName = tillstore::AreaStruct(platform::ByteView(a, tillstore::AreaStruct::Size)).name();
    uint8_t tillBytes[2];
    if (!platform::readExact(fd, tillBytes, 2)) {
        journal(QStringLiteral("FW_Sale, Write fail 1"));
        return false;
    }
    platform::files().seek(fd, start);
    const uint16_t tillId = platform::ByteView(tillBytes, 2).u16(0);
    uint8_t* tillRecord = nullptr;
    tillstore::FindTillRecord(tillRecord, tillId);

    // A sale already posted (the run ended before its buffer moved on) is
    // answered from its posting; nothing of it is done again.
    QByteArray buffered(int(sale.blockCount * bufferedblock::Size), '\0');
    if (!platform::readExact(fd, buffered.data(), buffered.size())) {
        journal(QStringLiteral("FW_Sale, Read fail 2"));
        return false;
    }
    platform::files().seek(fd, start);
    const QString dailyName =
        SalesFileNameForRecord(reinterpret_cast<const uint8_t*>(buffered.constData()) + bufferedblock::BlockOffset +
                               saleblock::RecordsOffset);
    const QString digest = saleDigest(buffered);
    try {
        if (!CompletePendingAppends(*db)) return false;
        platform::LocalQuery q(*db);
        q.add(QStringLiteral("select Clerk from tblSalePostings where TillID = :till and SaleNumber = :sale and "
                             "DailyFile = :file and Digest = :digest"));
        q.bind(QStringLiteral("till"), tillId);
        q.bind(QStringLiteral("sale"), sale.saleNumber);
        q.bind(QStringLiteral("file"), dailyName);
        q.bind(QStringLiteral("digest"), digest);
        q.Open();
        if (!q.eof()) {
            *s.clerk = uint16_t(q.field(0).toUInt());
            q.Close();
            if (sale.nameBuffer) *sale.nameBuffer = dailyName;
            journalMain(QStringLiteral("Sale already posted, Till ID %1, Sale ID %2").arg(tillId).arg(sale.saleNumber));
            return true;
        }
        q.Close();
    } catch (const std::exception& e) {
        journal(QStringLiteral("FW_Sale, local tables: %1").arg(QString::fromLocal8Bit(e.what())));
        return false;
    }

    QByteArray entries(int((sale.blockCount + 1) * saleblock::MaxRecords * salerecord::Size), '\0');
    ScanInput in = ScanInputFor(s, platform::ByteView(entries));
    in.tillRecord = tillRecord;
    in.showSaleLines = tillstore::SystemSettings().view().u8(270) != 0;
    in.areaNumber = &area;
    ScanResult w;
    if (!ScanSaleInfo(in, w)) {
        journal(QStringLiteral("FW_Sale, ScanSaleInfo"));
        return false;
    }
    if (sale.till && sale.till->areaNumber) *sale.till->areaNumber = area;
    *s.clerk = w.clerk;

    const QByteArray firstRecord = w.blocks[0].mid(int(bufferedblock::BlockOffset + saleblock::RecordsOffset), 8);
    const QString fileName = SalesFileNameForRecord(reinterpret_cast<const uint8_t*>(firstRecord.constData()));
    if (sale.nameBuffer) *sale.nameBuffer = fileName;
    const bool stamped = BufferedSaleBlock(platform::ByteView(w.blocks[0])).block().record(0).code() ==
                         salerecord::TimeStamp;
    if (!stamped) {
        // The store's own stamp: the current minute, seconds 0.
        tillstore::GetCurrentDateRecord(w.date);
        tillstore::GetCurrentTimeRecord(w.time);
        w.time.second = 0;
    }
    DailySaleRecordsInput records;
    records.walk = &w;
    records.tillId = tillId;
    records.area = area;
    records.tillKnown = tillRecord != nullptr;
    records.tillPriceLevel =
        tillRecord ? tillstore::TillStruct(platform::ByteView(tillRecord, tillstore::TillStruct::Size)).scheduledPriceLevel()
                   : 0;
    records.loyaltyEntries = in.loyaltyEntries;
    records.memberPointsRecord = memberPointsRecordDue(w.memberNumber);
    const QByteArray stream = BuildDailySaleRecords(records);

    // The daily file is held from here to the append, so the offset the
    // posting records is where the append lands.
    const int out = tillstore::OpenProgramFile(fileName, O_WRONLY | O_APPEND | O_CREAT, platform::ShareMode::DenyWrite);
    if (out < 0) return false;
    platform::FileHandle daily(out);
    Append append{0, fileName, platform::files().size(daily.get()), stream};
    try {
        platform::LocalTransaction tx(*db);
        db->exec(w.header.sql, w.header.values);
        platform::LocalQuery id(*db);
        id.add(QStringLiteral("select last_insert_rowid()"));
        id.Open();
        const QVariant saleId = id.field(0);
        id.Close();
        for (const auto* list : {&w.itemStatements, &w.mediaStatements})
            for (SaleStatement st : *list) {
                st.values[SaleStatement::SaleIdSlot] = saleId;
                db->exec(st.sql, st.values);
            }
        if (w.drinkLog) {
            try {
                if (db->exec(w.drinkLog->sql, w.drinkLog->values) == 0)
                    journal(QString::asprintf("No Drink Log found for Till %u, DrinkCount %f", unsigned(tillId),
                                              w.drinkCount));
            } catch (const std::exception&) {
                // A venue without a drink log: the sale stands without it.
            }
        }
        db->exec(QStringLiteral("insert into tblSalePostings (TillID, SaleNumber, DailyFile, Digest, Clerk, "
                                "DailyOffset, DailyBytes) values (?, ?, ?, ?, ?, ?, ?)"),
                 {tillId, sale.saleNumber, dailyName, digest, w.clerk, append.offset, stream});
        platform::LocalQuery last(*db);
        last.add(QStringLiteral("select last_insert_rowid()"));
        last.Open();
        append.id = last.field(0).toLongLong();
        last.Close();
        // Appends already known whole no longer need their bytes.
        for (qint64 done : appended_)
            db->exec(QStringLiteral("update tblSalePostings set DailyBytes = null where ID = ?"), {done});
        tx.commit();
        appended_.clear();
    } catch (const std::exception& e) {
        journal(QStringLiteral("FW_Sale, local tables: %1").arg(QString::fromLocal8Bit(e.what())));
        return false;
    }
    // Committed: from here the posting completes this append, at the next
    // sale or the next start, if this one does not.
    if (!platform::writeExact(daily.get(), stream.constData(), stream.size()) || !platform::files().sync(daily.get())) {
        journal(QStringLiteral("FW_Sale, daily file %1 not written").arg(fileName));
        pending_.push_back(append);
        return false;
    }
    appended_.push_back(append.id);
    const SaleBlock last = BufferedSaleBlock(platform::ByteView(w.blocks.back())).block();
    journalMain(QStringLiteral("W_Sales %1 %2 | %3 %4").arg(tillId).arg(last.saleNumber()).arg(area).arg(areaName));

    w.afterCommit.run();
    const platform::Money sum = w.saleTotal + w.tenderTotal;
    const platform::ByteView till = tillRecord ? platform::ByteView(tillRecord, tillstore::TillStruct::Size) : platform::ByteView();
    if (w.accountNumber != 0 && !sum.isZero() &&
        !tillstore::AddMemberPoints(area, till, uint32_t(w.accountNumber), sum.centsAsDouble(), 0))
        journalMain(QStringLiteral("Fail write to disk - Account"));
    if (w.memberNumber != 0) {
        if (!tillstore::UpdateMemberBalance(uint32_t(w.memberNumber), int32_t(tillstore::RoundHalfUp(w.pointsBase)),
                                            int32_t(tillstore::RoundHalfUp(w.redeemTotal)), nullptr))
            journalMain(QStringLiteral("Fail write to disk - Member"));
        if (!w.memberCreditDebit.isZero() &&
            !tillstore::AddMemberPoints(area, till, uint32_t(w.memberNumber), -w.memberCreditDebit.centsAsDouble(), 1))
            journalMain(QStringLiteral("Fail write to disk - Account"));
    }
    if (!in.showSaleLines) {
        QString symbol = tillstore::SaleAmountHooksInForce().currencySymbol
                             ? tillstore::SaleAmountHooksInForce().currencySymbol()
                             : QLocale::system().currencySymbol();
        shown(QString::asprintf("%s%d, %.2hu:%.2hu, %.2hu-%.2hu-%.4hu %s %s (%s%.2lf)", "Sale#", int(last.saleNumber()),
                                w.time.hour, w.time.minute, w.date.day, w.date.month, w.date.year,
                                in.tillName.toLocal8Bit().constData(), areaName.toLocal8Bit().constData(),
                                symbol.toLocal8Bit().constData(), (-w.saleTotal).toDouble()));
    } else {
        shown(QString());
    }
    links::CountPostedSale(int32_t((-w.saleTotal).cents(platform::Rounding::TowardZero)));
    return true;
}

} // namespace sales
