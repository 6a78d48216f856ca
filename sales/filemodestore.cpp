#include "sales/filemodestore.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <sys/statvfs.h>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include "links/mainlinks.h"
#include "localdb/stockrows.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/files.h"
#include "platform/localtables.h"
#include "platform/locallog.h"
#include "platform/mainthread.h"
#include "platform/programfolder.h"
#include "platform/rowstext.h"
#include "services/workers.h"
#include "sales/accountcharge.h"
#include "sales/saledates.h"
#include "sales/salejournal.h"
#include "sales/salerecords.h"
#include "sales/sharedsyncs.h"
#include "tillstore/datedfiles.h"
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

void journalMain(const QString& line) {
    tillstore::PostActivityLine(
        line, platform::ActivityFlags{.transient = false, .replacePrevious = false, .show = false, .mainList = true});
}
void shown(const QString& line) { tillstore::PostActivityLine(line, platform::OrdinaryMain); }

// The work a posting owes: an append that must be whole before the file
// takes another, an append that may wait for its file (account.chg), and a
// balance step of the member store.
enum WorkKind { AppendNow = 0, AppendMayWait = 1, BalanceStep = 2 };

RoomPostingQueue& roomQueue() {
    static RoomPostingQueue q;
    return q;
}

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

bool fitsInt32(double v) { return v >= double(INT32_MIN) && v <= double(INT32_MAX); }

// A value of the sale that a 32-bit field it goes to would have to cut: the
// points base and redemption total the member step takes, the amount of the
// member points record. Empty when every one fits.
QString unfitMemberValue(const ScanResult& w) {
    if (w.memberNumber == 0) return {};
    const double base = std::round(w.pointsBase), redeem = std::round(w.redeemTotal);
    if (!fitsInt32(base)) return QStringLiteral("member points base %1").arg(base, 0, 'f', 0);
    if (!fitsInt32(redeem)) return QStringLiteral("member redemption %1").arg(redeem, 0, 'f', 0);
    const double v = tillstore::NegatedHundredths(int32_t(base), int32_t(redeem));
    if (!fitsInt32(std::trunc(std::fabs(v) * 100.0)))
        return QStringLiteral("member points %1").arg(v, 0, 'f', 2);
    return {};
}

// Every posted sale leaves one row in tblSalePostings, written in the
// transaction of its local rows: the sale's key (till, sale number, daily
// file, digest of its buffered blocks) and its clerk. The work it still owes
// lies in tblSalePostingWork until it is done.
void ensurePostingTables(platform::LocalDatabase& db) {
    db.exec(QStringLiteral("create table if not exists tblSalePostings (ID integer primary key, TillID integer, "
                           "SaleNumber integer, DailyFile text, Digest text, Clerk integer)"));
    // The sale's key is unique, so the posting row a sale's transaction
    // begins with is refused for a sale already posted: no look-up of its own
    // per sale. The key's first columns serve what the former index served.
    db.exec(QStringLiteral("create unique index if not exists tblSalePostings_Key on tblSalePostings "
                           "(TillID, SaleNumber, DailyFile, Digest)"));
    db.exec(QStringLiteral("drop index if exists tblSalePostings_Sale"));
    db.exec(QStringLiteral("create table if not exists tblSalePostingWork (ID integer primary key, PostingID integer, "
                           "Kind integer, FileName text, Offset integer, Bytes blob, Header blob)"));
}

QString saleDigest(const QByteArray& buffered) {
    return QString::fromLatin1(QCryptographicHash::hash(buffered, QCryptographicHash::Sha1).toHex());
}

// Whether the connection keeps a write-ahead log (the setting it is opened
// with): only then can its commits be left to a sync of the log.
bool keepsLog(platform::LocalDatabase& db) {
    QSqlQuery q(db.connection());
    return q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next() &&
           q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
}

int openForAppend(const QString& path) {
    return platform::files().open(path, O_RDWR | O_CREAT, platform::ShareMode::DenyWrite, 0600);
}

// Syncs every file the done appends went to; false when one cannot be.
bool syncAppendedFiles(const std::vector<std::pair<qint64, QString>>& appends) {
    std::set<QString> files;
    for (const auto& d : appends) files.insert(d.second);
    bool synced = true;
    for (const QString& f : files) {
        platform::FileHandle h(platform::files().open(f, O_RDONLY, platform::ShareMode::DenyNone));
        if (h.get() < 0 || !platform::files().sync(h.get())) synced = false;
    }
    return synced;
}

// Makes one placed append whole: the bytes already at their offset are
// kept, a torn tail is completed, and an append that never began is made.
// Bytes that are not this append's (the file was changed or cut short since)
// leave it whole at the file's end.
bool completeAppend(const FileModeSaleStore::Work& p, int fd, qint64 size) {
    const qint64 have = std::clamp<qint64>(size - p.offset, 0, p.bytes.size());
    QByteArray there(int(have), '\0');
    if (have > 0 && !platform::readExactAt(fd, there.data(), have, p.offset)) return false;
    if (size < p.offset || there != p.bytes.left(int(have))) {
        journalMain(QStringLiteral("FW_Sale, %1 changed at %2, sale appended again at its end").arg(p.path).arg(p.offset));
        return platform::writeExactAt(fd, p.bytes.constData(), p.bytes.size(), size);
    }
    if (have == p.bytes.size()) return true;
    return platform::writeExactAt(fd, p.bytes.constData() + have, p.bytes.size() - have, p.offset + have);
}

// ---- balance steps: one account or member update, with the balance the
// store expects to find before it.
enum StepOp { MemberPointsStep = 0, AccountStep = 1, MemberAccountStep = 2 };

struct Step {
    int op = 0;
    uint32_t member = 0;
    uint16_t area = 0;
    uint16_t tillId = 0;
    double a = 0, b = 0;  // points base and redemption; or the amount in cents
    double before = 0;    // points balance, or account balance
};

QByteArray encodeStep(const Step& s) {
    return QStringLiteral("%1;%2;%3;%4;%5;%6;%7")
        .arg(s.op)
        .arg(s.member)
        .arg(s.area)
        .arg(s.tillId)
        .arg(s.a, 0, 'g', 17)
        .arg(s.b, 0, 'g', 17)
        .arg(s.before, 0, 'g', 17)
        .toLatin1();
}

bool decodeStep(const QByteArray& bytes, Step& s) {
    const QList<QByteArray> f = bytes.split(';');
    if (f.size() != 7) return false;
    s = {f[0].toInt(), f[1].toUInt(), uint16_t(f[2].toUInt()), uint16_t(f[3].toUInt()),
         f[4].toDouble(), f[5].toDouble(), f[6].toDouble()};
    return true;
}

// The balance the step changes, as the member store holds it now; false for
// a member it does not hold (the step then changes nothing).
bool currentBalance(const Step& s, double& balance) {
    uint8_t* r = tillstore::FindMemberByID(s.member);
    if (!r) return false;
    const tillstore::CustomerStruct c(platform::ByteView(r, tillstore::CustomerStruct::Size));
    balance = s.op == MemberPointsStep ? c.pointsBalance() : double(c.accountBalance());
    return true;
}

// The steps of a sale, each with the balance it will find: a later step on
// the same balance finds the earlier one's result. Steps that change nothing
// are left out.
// unfit (when given) names the first balance that would leave its field.
std::vector<Step> planSteps(const ScanResult& w, uint16_t area, uint16_t tillId, QString* unfit = nullptr) {
    std::vector<Step> steps;
    std::map<std::pair<uint32_t, bool>, double> balances;
    auto add = [&](Step s, double change) {
        double now = 0;
        if (!currentBalance(s, now)) return;
        const auto key = std::make_pair(s.member, s.op == MemberPointsStep);
        const auto it = balances.find(key);
        s.before = it != balances.end() ? it->second : now;
        if (s.op == MemberPointsStep) {
            balances[key] = s.before + change;
        } else {
            // The account balance is a 32-bit field of the customer record.
            const double after = std::floor(s.before) + std::floor(change);
            if (!fitsInt32(after) && unfit && unfit->isEmpty())
                *unfit = QStringLiteral("account balance %1 of member %2").arg(after, 0, 'f', 0).arg(s.member);
            balances[key] = after;
        }
        steps.push_back(s);
    };
    const platform::Money sum = w.saleTotal + w.tenderTotal;
    if (w.accountNumber != 0 && !sum.isZero())
        add({AccountStep, uint32_t(w.accountNumber), area, tillId, sum.centsAsDouble(), 0, 0}, sum.centsAsDouble());
    if (w.memberNumber != 0) {
        const int32_t base = int32_t(tillstore::RoundHalfUp(w.pointsBase));
        const int32_t redeem = int32_t(tillstore::RoundHalfUp(w.redeemTotal));
        const double change = tillstore::NegatedHundredths(base, redeem);
        uint8_t* r = tillstore::FindMemberByID(uint32_t(w.memberNumber));
        if (r && change != 0 &&
            tillstore::CustomerStruct(platform::ByteView(r, tillstore::CustomerStruct::Size)).loyaltyMember() != 0)
            add({MemberPointsStep, uint32_t(w.memberNumber), area, tillId, double(base), double(redeem), 0}, change);
        if (!w.memberCreditDebit.isZero()) {
            const double amount = -w.memberCreditDebit.centsAsDouble();
            add({MemberAccountStep, uint32_t(w.memberNumber), area, tillId, amount, 0, 0}, amount);
        }
    }
    return steps;
}

// Makes the step unless its balance has already moved on from where the
// step expects it (the step was made before the run ended).
bool applyStep(const Step& s) {
    double now = 0;
    if (!currentBalance(s, now) || now != s.before) return true;
    uint8_t* till = nullptr;
    tillstore::FindTillRecord(till, s.tillId);
    const platform::ByteView tillView = till ? platform::ByteView(till, tillstore::TillStruct::Size) : platform::ByteView();
    if (s.op == MemberPointsStep) {
        if (tillstore::UpdateMemberBalance(s.member, int32_t(s.a), int32_t(s.b), nullptr)) return true;
        journalMain(QStringLiteral("Fail write to disk - Member"));
        return false;
    }
    if (tillstore::AddMemberPoints(s.area, tillView, s.member, s.a, s.op == AccountStep ? 0 : 1)) return true;
    journalMain(QStringLiteral("Fail write to disk - Account"));
    return false;
}

// The clerk of the sale's first clerk record that names one: the clerk the
// walk takes, unless it reads that record otherwise. The posting row is
// written with it before the walk, so that the row needs no second
// statement for its clerk when the walk agrees.
uint16_t firstClerkOf(QByteArray& buffered) {
    for (qsizetype at = 0; at + qsizetype(bufferedblock::Size) <= buffered.size(); at += bufferedblock::Size) {
        const SaleBlock block =
            BufferedSaleBlock(platform::ByteView(reinterpret_cast<uint8_t*>(buffered.data()) + at, bufferedblock::Size))
                .block();
        for (int i = 0; i < block.recordCount(); ++i) {
            const SaleRecord r = block.record(i);
            if (r.code() == salerecord::ClerkMember && r.value() != 0) return r.value();
        }
    }
    return 0;
}

// The posting row of a sale; its ID, or -1 when the sale's key is stored
// already (the sale was posted).
qint64 claimPosting(platform::LocalDatabase& db, uint16_t tillId, uint16_t saleNumber, const QString& dailyFile,
                    const QString& digest, uint16_t clerk) {
    platform::LocalStatement& st = db.statement(
        QStringLiteral("insert into tblSalePostings (TillID, SaleNumber, DailyFile, Digest, Clerk) values (?, ?, ?, ?, ?)"));
    st.bind(1, int(tillId));
    st.bind(2, int(saleNumber));
    st.bind(3, dailyFile);
    st.bind(4, digest);
    st.bind(5, int(clerk));
    if (st.run(platform::LocalStatement::KeyConflict::Answer) < 0) return -1;
    return st.lastInsertId().toLongLong();
}

// The clerk a posted sale was stored with.
uint16_t postedClerk(platform::LocalQuery& q, uint16_t tillId, uint16_t saleNumber, const QString& dailyFile,
                     const QString& digest) {
    q.clear();
    q.add(QStringLiteral("select Clerk from tblSalePostings where TillID = :till and SaleNumber = :sale and "
                         "DailyFile = :file and Digest = :digest"));
    q.bind(QStringLiteral("till"), tillId);
    q.bind(QStringLiteral("sale"), saleNumber);
    q.bind(QStringLiteral("file"), dailyFile);
    q.bind(QStringLiteral("digest"), digest);
    q.Open();
    const uint16_t clerk = q.eof() ? 0 : uint16_t(q.field(0).toUInt());
    q.Close();
    return clerk;
}

// Inserts one row; answers its ID.
qint64 insertRow(platform::LocalDatabase& db, const QString& sql, const QVariantList& values) {
    platform::LocalStatement& st = db.statement(sql);
    if (values.size() != st.parameterCount()) throw platform::LocalTableError(QStringLiteral("Parameter count mismatch"));
    for (int i = 0; i < int(values.size()); ++i) st.bind(i + 1, values[i]);
    st.run();
    return st.lastInsertId().toLongLong();
}

// Rows of one insert text go several to a statement, up to this many: a
// sale's items, and its media, cost one statement between them, not one a
// row. Each count is a text of its own, kept compiled on the connection.
constexpr size_t RowsPerInsert = 16;

// The insert text of n rows of one row's text, and the rows it takes (one
// for a text with no "values"). Made once per text and count on the thread:
// every sale asks for the same few.
struct RowsInsert {
    QString sql;
    size_t wanted = 0, rows = 0;
    QString text;
};
const RowsInsert& rowsInsertFor(const QString& sql, size_t n) {
    static thread_local std::vector<RowsInsert> made;
    for (const RowsInsert& m : made)
        if (m.wanted == n && m.sql == sql) return m;
    RowsInsert m{sql, n, n, sql};
    const qsizetype values = sql.lastIndexOf(QLatin1String("values"), -1, Qt::CaseInsensitive);
    if (values < 0) m.rows = 1;
    const qsizetype head = values + qsizetype(std::char_traits<char>::length("values"));
    if (m.rows > 1) m.text = platform::RowsText(sql.left(head), sql.mid(head), m.rows);
    // A caller that makes texts without end: the oldest goes.
    if (made.size() >= 32) made.erase(made.begin());
    made.push_back(std::move(m));
    return made.back();
}

// The rows in their order, the sale's ID bound in each row's SaleIdSlot;
// each run of rows of one text goes by inserts of several rows.
void insertSaleRows(platform::LocalDatabase& db, const std::vector<SaleStatement>& rows, const QVariant& saleId) {
    for (size_t i = 0; i < rows.size();) {
        const QString& sql = rows[i].sql;
        size_t n = 1;
        while (i + n < rows.size() && n < RowsPerInsert && rows[i + n].sql == sql) ++n;
        const RowsInsert& insert = rowsInsertFor(sql, n);
        n = insert.rows;
        platform::LocalStatement& st = db.statement(insert.text);
        qsizetype count = 0;
        for (size_t k = i; k < i + n; ++k) count += rows[k].values.size();
        if (count != st.parameterCount()) throw platform::LocalTableError(QStringLiteral("Parameter count mismatch"));
        int position = 0;
        for (size_t k = i; k < i + n; ++k)
            for (int v = 0; v < int(rows[k].values.size()); ++v)
                st.bind(++position, v == SaleStatement::SaleIdSlot ? saleId : rows[k].values[v]);
        st.run();
        i += n;
    }
}

// The sale's work rows, in their order, several to an insert; each row
// gets its ID. The table's key gives the rows of one insert consecutive
// numbers above its highest, so each ID is counted back from the last.
void addWork(platform::LocalDatabase& db, qint64 posting, const std::vector<FileModeSaleStore::Work*>& work) {
    static const QString head = QStringLiteral(
        "insert into tblSalePostingWork (PostingID, Kind, FileName, Offset, Bytes, Header) values ");
    static const QString row = QStringLiteral("(?, ?, ?, ?, ?, ?)");
    for (size_t i = 0; i < work.size();) {
        const size_t n = std::min(work.size() - i, RowsPerInsert);
        static thread_local QString texts[RowsPerInsert + 1];
        if (texts[n].isEmpty()) texts[n] = platform::RowsText(head, row, n);
        platform::LocalStatement& st = db.statement(texts[n]);
        int position = 0;
        for (size_t k = i; k < i + n; ++k) {
            const FileModeSaleStore::Work& w = *work[k];
            for (const QVariant& v : {QVariant(posting), QVariant(w.kind), QVariant(w.path),
                                      w.offset < 0 ? QVariant() : QVariant(w.offset), QVariant(w.bytes),
                                      QVariant(w.header)})
                st.bind(++position, v);
        }
        st.run();
        const qint64 last = st.lastInsertId().toLongLong();
        for (size_t k = i; k < i + n; ++k) work[k]->id = last - qint64(i + n - 1 - k);
        i += n;
    }
}

// The local sale tables and the stock: the header row, the item rows, the
// stock movement or the recipe deduction, the media rows. Throws on a
// failed statement; the caller's transaction then takes nothing.
void StoreSaleInLocalTables(platform::LocalDatabase& db, platform::LocalQuery& qryGeneral,
                            platform::LocalQuery& qryGeneral2, const ScanResult& w, uint16_t area, uint16_t tillId) {
    const QVariant saleId = insertRow(db, w.header.sql, w.header.values);
    insertSaleRows(db, w.itemStatements, saleId);
    if (w.saleType >= 1 && w.saleType <= 3) {
        // A stocktake or a transfer made at the till.
        localdb::TransferData t;
        t.DateTime = platform::toDateTimeValue(platform::clock().now());
        t.ClerkID = w.clerk;
        t.Stocktake = w.saleType == 1 ? 1 : 0;
        t.ToLocationID = w.saleType == 3 ? 0 : area;
        t.FromLocationID = w.saleType == 2 ? 0 : area;
        t.Code = localdb::NextTransferCode(qryGeneral2).left(50);
        t.State = 1;
        t.Notes = (w.saleType == 1 ? QStringLiteral("Stocktake from till ") : QStringLiteral("Transfer out from till ")) +
                  QString::number(tillId);
        t.ID = localdb::SaveTransferToDB(qryGeneral2, t);
        if (t.ID == 0) throw std::runtime_error("stock movement not saved");
        std::vector<localdb::TransferItemStruct> items;
        for (const TQOHUpdateStruct& u : w.stockUpdates)
            localdb::SelectRecipeItemsFromDB(qryGeneral2, {u.Quantity, u.PLUID, u.LocationID, u.StringPLU}, t, items);
        for (localdb::TransferItemStruct& item : items) {
            localdb::ApplyTransferItemQOH(qryGeneral2, t, item);
            if (!localdb::SaveTransferItemToDB(qryGeneral2, item)) throw std::runtime_error("stock movement item not saved");
        }
    } else {
        for (const TQOHUpdateStruct& u : w.stockUpdates)
            if (!localdb::DeductRecipeFromQOH(qryGeneral, u.Quantity, u.LocationID, u.PLUID))
                platform::postJournalOnly(QLatin1String("Unable to adjust QOH, LocationID ") +
                                          QString::number(u.LocationID) + QLatin1String(", PLUID ") +
                                          QString::number(u.PLUID) + QLatin1String(", Quantity ") +
                                          tillstore::FormatFixed(double(u.Quantity), 2));
    }
    insertSaleRows(db, w.mediaStatements, saleId);
    if (w.drinkLog) {
        try {
            if (db.exec(w.drinkLog->sql, w.drinkLog->values) == 0)
                platform::postJournalOnly(
                    QString::asprintf("No Drink Log found for Till %u, DrinkCount %f", unsigned(tillId), w.drinkCount));
        } catch (const std::exception&) {
            // A venue without a drink log: the sale stands without it.
        }
    }
}

// The store's commits are on disk before the caller drops the sale's
// buffered copy and before a placed append reaches its file: a commit left
// in the log's cache (the connection otherwise syncs only at checkpoints)
// could lose an acknowledged sale or append one twice after a power cut.
// Each commit is synced where it is made (FULL), or, while the buffers share
// their syncs, by a sync of the log before the sale's work (NORMAL). The rest of the program keeps
// its cheaper setting: the sale setting is put back once no sale has come
// for SyncedIdleMs (each setting costs a statement compiled afresh, so a
// stream of sales sets it once, not twice per sale).
//
// The log is moved into the database by the sync worker; under a steady
// stream of sales it is never all moved at a moment the main thread could
// start it afresh, so the main thread moves the rest itself now and then.
// Its commits leave that to a longer log than the engine's default: the
// move is then rarer, and small, as the worker has done most of it. While
// the connection's moves are handed off (a drop-file import), the page
// count only says when the import's worker moves it.
constexpr int DefaultLogPages = 1000;  // the engine's own
constexpr int SaleLogPages = 4000;
constexpr int SyncedIdleMs = 100;

// The sale's transaction: a savepoint, as the shared local transaction makes
// one, whose three statements stay compiled on the connection, since every
// sale runs them (compiling a savepoint of a new name at each sale cost about
// as much as one of its row inserts). A transaction that ends without its
// commit takes nothing with it, even when its rows already failed.
class SaleTransaction {
public:
    explicit SaleTransaction(platform::LocalDatabase& db) : db_(db) {
        db_.statement(QStringLiteral("SAVEPOINT sale")).run();
    }
    ~SaleTransaction() {
        if (done_) return;
        // A statement that failed may have ended the transaction already;
        // then there is nothing left to take back.
        for (const char* sql : {"ROLLBACK TO sale", "RELEASE sale"}) {
            try {
                db_.statement(QLatin1String(sql)).run();
            } catch (const std::exception&) {
            }
        }
    }
    void commit() {
        db_.statement(QStringLiteral("RELEASE sale")).run();
        done_ = true;
    }
    SaleTransaction(const SaleTransaction&) = delete;
    SaleTransaction& operator=(const SaleTransaction&) = delete;

private:
    platform::LocalDatabase& db_;
    bool done_ = false;
};

// An append placed in a file held open from its placement to its write.
struct Placed {
    FileModeSaleStore::Work work;
    FileModeSaleStore::AppendFile file;
};

} // namespace

void SetRoomPostingQueue(RoomPostingQueue queue) { roomQueue() = std::move(queue); }

FileModeSaleStore::AppendFile::AppendFile(AppendFile&& o) noexcept
    : path_(std::move(o.path_)), fd_(o.fd_), size_(o.size_), kept_(o.kept_) {
    o.fd_ = -1;
}

FileModeSaleStore::AppendFile& FileModeSaleStore::AppendFile::operator=(AppendFile&& o) noexcept {
    if (this != &o) {
        release(true);
        path_ = std::move(o.path_);
        fd_ = o.fd_;
        size_ = o.size_;
        kept_ = o.kept_;
        o.fd_ = -1;
    }
    return *this;
}

void FileModeSaleStore::AppendFile::release(bool ok) {
    if (fd_ < 0) return;
    if (kept_) kept_->give(path_, ok);
    else platform::files().close(fd_);
    fd_ = -1;
}

FileModeSaleStore::AppendFile FileModeSaleStore::OpenAppend(const QString& path, KeptFiles* keep) {
    // A file kept with its lock held is only ever written through its kept
    // handle: an open of its own would find it locked.
    if (!keep && keptSalesFiles_.holds(path)) keep = &keptSalesFiles_;
    AppendFile f;
    f.path_ = path;
    if (keep) {
        f.fd_ = keep->take(path, [&] { return openForAppend(path); }, &f.size_);
        if (f.fd_ >= 0) f.kept_ = keep;
        return f;
    }
    f.fd_ = openForAppend(path);
    if (f.fd_ >= 0 && (f.size_ = platform::files().size(f.fd_)) < 0) f.release(false);
    return f;
}

QByteArray MakeMemberPointsRecord(double pointsBase, double redeemTotal) {
    const double v = tillstore::NegatedHundredths(int32_t(tillstore::RoundHalfUp(pointsBase)),
                                                  int32_t(tillstore::RoundHalfUp(redeemTotal)));
    QByteArray out;
    appendRecord(out, salerecord::MemberPoints, v >= 0 ? 1 : 65535, int32_t(std::trunc(std::fabs(v) * 100.0)));
    return out;
}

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
    out += in.memberPointsRecord;
    return out;
}

FileModeSaleStore::FileModeSaleStore(std::function<platform::LocalDatabase*()> database,
                                     std::function<double()> freeBytes)
    : database_(std::move(database)), freeBytes_(freeBytes ? std::move(freeBytes) : programFolderFreeBytes) {}

FileModeSaleStore::Queries& FileModeSaleStore::queries(platform::LocalDatabase& db) {
    if (!queries_ || queries_->db != &db) queries_ = std::make_unique<Queries>(db);
    return *queries_;
}

FileModeSaleStore::~FileModeSaleStore() {
    *alive_ = nullptr;
    ReleaseSyncedCommits(false);
    StopSyncWorker();
    if (syncWorkerId_ >= 0) services::UnregisterWorker(syncWorkerId_);
    // Held sales end with the run: their callers keep them where they are.
    std::deque<HeldPosting> held = std::move(held_);
    held_.clear();
    for (HeldPosting& p : held)
        if (p.done) p.done(false);
    for (auto& [path, f] : heldFiles_)
        if (f.journal) tillstore::ReleaseJournal();
}

void FileModeSaleStore::HoldSyncedCommits(platform::LocalDatabase& db, bool relaxed) {
    lastSyncedSale_ = std::chrono::steady_clock::now();
    const quint64 generation = platform::LocalDatabase::connectionGeneration();
    const void* thread = QThread::currentThread();
    if (syncedDb_ == &db && syncedGeneration_ == generation && syncedThread_ == thread && syncedAsked_ == relaxed)
        return;
    syncedDb_ = nullptr;
    syncedAsked_ = relaxed;
    // Without a log each commit is synced where it is made.
    if (relaxed && !keepsLog(db)) relaxed = false;
    db.exec(relaxed ? QStringLiteral("PRAGMA synchronous=NORMAL") : QStringLiteral("PRAGMA synchronous=FULL"));
    syncedRelaxed_ = relaxed;
    platform::SetLocalLogPages(db, SaleLogPages);
    // Opening the connection for those statements may have moved the
    // generation on; what counts is the one the setting was made in.
    syncedGeneration_ = platform::LocalDatabase::connectionGeneration();
    syncedDb_ = &db;
    syncedThread_ = thread;
    if (!QCoreApplication::instance()) return;  // kept until the store goes
    if (!syncedRelease_) {
        syncedRelease_ = std::make_unique<QTimer>();
        syncedRelease_->setInterval(SyncedIdleMs);
        QObject::connect(syncedRelease_.get(), &QTimer::timeout, [this] { ReleaseSyncedCommits(true); });
    }
    if (!syncedRelease_->isActive()) syncedRelease_->start();
}

// Puts the usual setting back (idleOnly: only when no sale came for
// SyncedIdleMs). A connection opened since the setting was made has the
// usual one already; one that refuses now (a transaction is open on it) is
// tried again at the next tick.
void FileModeSaleStore::ReleaseSyncedCommits(bool idleOnly) {
    const auto stopTimer = [this] {
        if (syncedRelease_ && syncedRelease_->thread() == QThread::currentThread()) syncedRelease_->stop();
    };
    if (!syncedDb_) {
        stopTimer();
        return;
    }
    if (idleOnly && std::chrono::steady_clock::now() - lastSyncedSale_ < std::chrono::milliseconds(SyncedIdleMs)) return;
    platform::LocalDatabase* db = syncedDb_;
    const bool same = syncedGeneration_ == platform::LocalDatabase::connectionGeneration() &&
                      syncedThread_ == QThread::currentThread();
    if (same) {
        try {
            platform::SetLocalLogPages(*db, DefaultLogPages);
            db->exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        } catch (const std::exception&) {
            if (idleOnly) return;
            // The store goes: the connection keeps the safer setting.
        }
    }
    syncedDb_ = nullptr;
    stopTimer();
}

void FileModeSaleStore::HandDoneAppends(platform::LocalDatabase& db) {
    if (doneAppends_.empty()) return;
    std::lock_guard lock(syncMutex_);
    if (syncStop_) return;
    const bool first = toSync_.empty();
    if (first) toSyncSince_ = std::chrono::steady_clock::now();
    toSync_.insert(toSync_.end(), doneAppends_.begin(), doneAppends_.end());
    doneAppends_.clear();
    syncDb_ = &db;
    StartSyncWorker();
    // The worker starts the batch's linger time from the first append (it
    // may be waiting for nothing but a sale's log), and takes a full batch
    // at once.
    if (first || toSync_.size() >= DoneAppendBatch) syncWake_.notify_all();
}

// Under syncMutex_.
void FileModeSaleStore::StartSyncWorker() {
    if (!syncThread_.joinable()) {
        syncThread_ = std::thread([this] { SyncWorker(); });
        services::WorkerEntry entry;
        entry.name = QStringLiteral("Sale file sync");
        entry.requestStop = [this] {
            std::lock_guard l(syncMutex_);
            syncStop_ = true;
            syncWake_.notify_all();
        };
        entry.join = [this](std::chrono::milliseconds limit) {
            {
                std::unique_lock l(syncMutex_);
                if (!syncWake_.wait_for(l, limit, [this] { return syncEnded_; })) return false;
            }
            if (syncThread_.joinable()) syncThread_.join();
            // The program stops: what its sales did is synced and
            // forgotten now, not left in the local database until the
            // next start.
            std::lock_guard saleLock(SaleLock());
            ForgetAtStop();
            return true;
        };
        syncWorkerId_ = services::RegisterWorker(std::move(entry));
    }
}

std::vector<qint64> FileModeSaleStore::TakeSyncedAppends() {
    std::lock_guard lock(syncMutex_);
    std::vector<qint64> out;
    out.swap(synced_);
    return out;
}

void FileModeSaleStore::ForgetSynced(platform::LocalDatabase& db) {
    std::vector<qint64> ids = TakeSyncedAppends();
    if (!ids.empty() && !deleteWorkRows(db, ids)) {
        // Forgotten by the next commit instead.
        forgetAppends_.insert(forgetAppends_.end(), ids.begin(), ids.end());
        return;
    }
    // With no sale on its way, the log goes too (see SyncWorker).
    std::lock_guard lock(syncMutex_);
    if (!held_.empty() || !toSync_.empty() || !doneAppends_.empty() || !forgetAppends_.empty()) return;
    emptyLogWanted_ = true;
    emptyLogAt_ = std::chrono::steady_clock::now();
    syncWake_.notify_all();
}

bool FileModeSaleStore::deleteWorkRows(platform::LocalDatabase& db, const std::vector<qint64>& ids) {
    try {
        // One compiled statement run for each row, all in one transaction:
        // a text that names the rows would be compiled afresh every time.
        SaleTransaction tx(db);
        platform::LocalStatement& forget = db.statement(QStringLiteral("delete from tblSalePostingWork where ID = ?"));
        for (qint64 id : ids) {
            forget.bind(1, QVariant(id));
            forget.run();
        }
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        platform::postJournalOnly(
            QStringLiteral("FW_Sale, done work not forgotten now: %1").arg(QString::fromLocal8Bit(e.what())));
        return false;
    }
}

void FileModeSaleStore::ForgetAtStop() {
    platform::LocalDatabase* db = nullptr;
    std::vector<std::pair<qint64, QString>> unsynced = std::move(doneAppends_);
    doneAppends_.clear();
    {
        std::lock_guard lock(syncMutex_);
        db = syncDb_;
        unsynced.insert(unsynced.end(), toSync_.begin(), toSync_.end());
        toSync_.clear();
    }
    if (!db) return;
    std::vector<qint64> ids = TakeSyncedAppends();
    ids.insert(ids.end(), forgetAppends_.begin(), forgetAppends_.end());
    forgetAppends_.clear();
    // Rows of appends that cannot be synced now stay for the next start.
    if (syncAppendedFiles(unsynced))
        for (const auto& d : unsynced) ids.push_back(d.first);
    if (ids.empty() || !deleteWorkRows(*db, ids)) return;
    try {
        // The program's connections close after this; the log is emptied
        // now in case another one stays open past them.
        platform::EmptyLocalLog(*db);
    } catch (const std::exception&) {
    }
}

// The worker's loop: first the log, whenever held sales wait for it: it is
// synced on the worker's own connection and their work handed to the main
// thread (a failed sync is tried again after a pause, with a line). Then a
// batch of done appends, taken when it is full or has waited its linger
// time; every file of it is synced, then its work rows are handed to the
// main thread to be deleted (or to the next commit, whichever comes first)
// and the local database's log checkpointed on the worker's own
// connection. A failed sync keeps the batch for the next round (with a
// line). Last, when the main thread forgot rows with no sale on its way,
// the log is emptied (see EmptyLocalLog). This thread takes no write lock:
// nothing the main thread holds keeps it from a held sale's log.
void FileModeSaleStore::SyncWorker() {
    platform::LocalDatabase* db = nullptr;
    std::unique_lock lock(syncMutex_);
    const auto batchDue = [this] {
        return toSync_.size() >= DoneAppendBatch ||
               (!toSync_.empty() &&
                std::chrono::steady_clock::now() >= toSyncSince_ + std::chrono::milliseconds(DoneAppendLingerMs));
    };
    const auto logDue = [this] { return logWanted_ > logSynced_ && !stopped_; };
    const auto emptyDue = [this] { return emptyLogWanted_ && std::chrono::steady_clock::now() >= emptyLogAt_; };
    for (;;) {
        const auto ready = [&] { return syncStop_ || logDue() || batchDue() || emptyDue(); };
        if (toSync_.empty() && !emptyLogWanted_) {
            // Until there is something to time: a batch begun meanwhile
            // starts its linger time.
            syncWake_.wait(lock, [&] { return ready() || !toSync_.empty() || emptyLogWanted_; });
        } else {
            auto until = std::chrono::steady_clock::time_point::max();
            if (!toSync_.empty()) until = toSyncSince_ + std::chrono::milliseconds(DoneAppendLingerMs);
            if (emptyLogWanted_) until = std::min(until, emptyLogAt_);
            syncWake_.wait_until(lock, until, ready);
        }
        if (syncStop_) break;
        db = syncDb_;
        if (logDue()) {
            // The log for the held sales' commits, then their work on the
            // main thread.
            const uint64_t upTo = logWanted_;
            const PostingProbe probe = probe_;
            const std::shared_ptr<FileModeSaleStore*> alive = alive_;
            lock.unlock();
            bool synced = false;
            try {
                synced = db && platform::SyncLocalLog(*db);
            } catch (const std::exception&) {
            }
            const bool go = synced && (!probe || probe(PostingStep::LogSynced));
            if (go)
                platform::postToMain([alive, upTo] {
                    FileModeSaleStore* store = *alive;
                    if (!store || !store->heldDb_) return;
                    std::lock_guard saleLock(SaleLock());
                    store->ReleaseHeld(*store->heldDb_, upTo);
                });
            if (!synced) platform::postJournalOnly(QStringLiteral("FW_Sale, local tables' log not synced, tried again"));
            lock.lock();
            if (synced && !go) stopped_ = true;
            if (synced) logSynced_ = std::max(logSynced_, upTo);
            else if (!syncStop_)
                syncWake_.wait_for(lock, std::chrono::milliseconds(DoneAppendLingerMs), [this] { return syncStop_; });
            if (syncStop_) break;
            // A batch that is due is synced before the log is again, which
            // under a stream of sales is wanted again at once.
        }
        if (emptyDue() && !logDue() && !batchDue()) {
            // No sale has come since the main thread forgot the last rows:
            // the log is emptied, so the bytes of forgotten rows are in no
            // frame of it. Something in the way now is waited out a while.
            emptyLogWanted_ = false;
            db = syncDb_;
            lock.unlock();
            bool emptied = false;
            try {
                emptied = db && platform::EmptyLocalLog(*db);
            } catch (const std::exception&) {
            }
            lock.lock();
            if (!emptied && !emptyLogWanted_ && !syncStop_) {
                emptyLogWanted_ = true;
                emptyLogAt_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(DoneAppendLingerMs);
            }
            continue;
        }
        if (!batchDue()) continue;
        std::vector<std::pair<qint64, QString>> batch = std::move(toSync_);
        toSync_.clear();
        db = syncDb_;
        lock.unlock();
        const bool synced = syncAppendedFiles(batch);
        if (synced && db) {
            // The rows are forgotten on the main thread, which writes the
            // local tables anyway: this thread never waits for a lock the
            // main thread holds (an import's rows), while held sales wait
            // for their log behind it.
            {
                std::lock_guard relock(syncMutex_);
                for (const auto& d : batch) synced_.push_back(d.first);
            }
            const std::shared_ptr<FileModeSaleStore*> alive = alive_;
            platform::postToMain([alive, db] {
                FileModeSaleStore* store = *alive;
                if (!store) return;
                std::lock_guard saleLock(SaleLock());
                store->ForgetSynced(*db);
            });
            try {
                db->exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
            } catch (const std::exception&) {
                // A checkpoint that cannot run now is made by a later batch
                // or by the next commit on the main thread; nothing is lost.
            }
        }
        if (!synced) platform::postJournalOnly(QStringLiteral("FW_Sale, sale files not synced, tried again"));
        lock.lock();
        if (!synced && toSync_.empty()) toSyncSince_ = std::chrono::steady_clock::now();
        if (!synced)
            for (const auto& d : batch) toSync_.push_back(d);
        if (!synced && !syncStop_) {
            // A disk that refuses a sync now is tried again after a pause.
            syncWake_.wait_for(lock, std::chrono::milliseconds(DoneAppendLingerMs), [this] { return syncStop_; });
        }
    }
    lock.unlock();
    if (db) db->closeThreadConnection();
    lock.lock();
    syncEnded_ = true;
    syncWake_.notify_all();
}

void FileModeSaleStore::StopSyncWorker() {
    {
        std::lock_guard lock(syncMutex_);
        syncStop_ = true;
        syncWake_.notify_all();
    }
    if (syncThread_.joinable()) syncThread_.join();
}

// One piece of owed work; true when it is done.
bool FileModeSaleStore::DoWork(platform::LocalDatabase& db, Work& w) {
    if (w.kind == BalanceStep) {
        Step s;
        if (!decodeStep(w.bytes, s)) return true;
        return applyStep(s);
    }
    if (w.offset < 0) {
        // Placed now, at the file's end; the place is recorded before the
        // append begins, so a torn one is completed at the same place.
        AppendFile f = OpenAppend(w.path);
        if (!f.valid()) return false;
        const qint64 size = f.size();
        QByteArray bytes = (size == 0 ? w.header : QByteArray()) + w.bytes;
        db.exec(QStringLiteral("update tblSalePostingWork set Offset = ?, Bytes = ? where ID = ?"), {size, bytes, w.id});
        // Left to the log's shared sync, the place must reach the disk
        // before the append does.
        if (syncedRelaxed_ && !platform::SyncLocalLog(db)) {
            f.release(true);
            return false;
        }
        w.offset = size;
        w.bytes = bytes;
        const bool ok = platform::writeExactAt(f.get(), w.bytes.constData(), w.bytes.size(), w.offset);
        f.release(ok);
        return ok;
    }
    AppendFile f = OpenAppend(w.path);
    if (!f.valid()) return false;
    const bool ok = completeAppend(w, f.get(), f.size());
    f.release(ok);
    return ok;
}

// Work whose completion is not yet recorded: before the first sale of a run
// every row left (a run that ended between the commit and the work), then
// any that failed. An append that must be whole before its file takes
// another holds the sale back when it fails; one that may wait, and any
// later work on its file, is kept for the next sale.
bool FileModeSaleStore::CompletePendingWork(platform::LocalDatabase& db) {
    if (!pendingChecked_) {
        ensurePostingTables(db);
        platform::LocalQuery q(db);
        q.add(QStringLiteral("select ID, Kind, FileName, Offset, Bytes, Header from tblSalePostingWork order by ID"));
        q.Open();
        for (; !q.eof(); q.Next())
            pending_.push_back({q.field(0).toLongLong(), q.field(1).toInt(), q.field(2).toString(),
                                q.field(3).isNull() ? -1 : q.field(3).toLongLong(), q.field(4).toByteArray(),
                                q.field(5).toByteArray()});
        q.Close();
        // A run that ended before the log was synced left the rows in it:
        // they reach the disk before the work they record is done.
        if (!pending_.empty() && keepsLog(db) && !platform::SyncLocalLog(db)) {
            platform::postJournalOnly(QStringLiteral("FW_Sale, local tables' log not synced"));
            pending_.clear();
            return false;
        }
        pendingChecked_ = true;
    }
    bool ok = true;
    std::set<QString> held;
    std::vector<Work> left;
    for (Work& w : pending_) {
        const bool append = w.kind != BalanceStep;
        if ((append && held.count(w.path)) || !DoWork(db, w)) {
            if (append) held.insert(w.path);
            if (w.kind == AppendNow) {
                platform::postJournalOnly(QStringLiteral("FW_Sale, %1 not completed").arg(w.path));
                ok = false;
            }
            left.push_back(w);
            continue;
        }
        if (append)
            doneAppends_.push_back({w.id, w.path});
        else
            doneSteps_.push_back(w.id);
    }
    pending_ = std::move(left);
    return ok;
}

double FileModeSaleStore::FreeBytes() {
    if (freeKnown_ > FreeSpaceSureBytes && platform::ticksSince(freeAskedAt_) < uint32_t(FreeSpaceKeptMs))
        return freeKnown_;
    freeKnown_ = freeBytes_();
    freeAskedAt_ = platform::tickCount();
    return freeKnown_;
}

bool FileModeSaleStore::ExportSqlModeSale(const SaleToStore& sale) {
    journalMain(QStringLiteral("FW_Sale, no back-office sale export: Till ID %1, Sale ID %2")
                    .arg(sale.sale.tillId)
                    .arg(sale.sale.saleNumber));
    return false;
}

bool FileModeSaleStore::StoreFileModeSale(const SaleToStore& s) {
    bool conflict = false;
    const bool stored = StoreOnce(s, conflict);
    if (!conflict) return stored;
    // An earlier sale still to change this one's member or account: its
    // work is done first, so that the walk reads the balances it leaves.
    platform::LocalDatabase* db = heldDb_;
    if (!db || !FlushHeld(*db)) return false;
    return StoreOnce(s, conflict) && !conflict;
}

bool FileModeSaleStore::StoreOnce(const SaleToStore& s, bool& conflict) {
    conflict = false;
    const SaleToPost& sale = s.sale;
    // The sale's lines and its closing line show one currency symbol, read
    // once for the sale.
    const tillstore::SaleCurrencySymbol symbolOfTheSale;
    *s.clerk = 0;
    const double free = FreeBytes();
    if (free < 0) {
        platform::postJournalOnly(QStringLiteral("FW_Sale, Unable to check drive size"));
        return false;
    }
    if (double(sale.blockCount) * DiskBytesPerBlock > free) {
        shown(QStringLiteral("DISK FULL ERROR"));
        return false;
    }
    platform::LocalDatabase* db = database_ ? database_() : nullptr;
    if (!db) {
        platform::postJournalOnly(QStringLiteral("FW_Sale, no local database"));
        return false;
    }
    const int fd = sale.bufferHandle;
    const bool slotsGiven = sale.blockCount >= 1 && sale.readSlots &&
                            sale.readSlots->size() == qsizetype(sale.blockCount) * qsizetype(bufferedblock::Size);
    const qint64 start = slotsGiven ? qint64(0) : platform::files().seek(fd, 0, SEEK_CUR);
    uint16_t area = sale.till && sale.till->areaNumber ? *sale.till->areaNumber : 0;
    QString areaName;
    if (auto* stores = tillstore::RecordStores::instance())
        if (uint8_t* a = tillstore::FindRecordByNumber(area, stores->store(tillstore::StoreKind::Area)))
            areaName = tillstore::AreaStruct(platform::ByteView(a, tillstore::AreaStruct::Size)).name();
    // The sale's slots are read once (by the buffer, or here at the handle's
    // place, which they leave where it was); the walk takes them from here.
    // The first slot starts with the till's ID.
    QByteArray buffered = slotsGiven ? *sale.readSlots : QByteArray(int(sale.blockCount * bufferedblock::Size), '\0');
    if (!slotsGiven &&
        (start < 0 || buffered.size() < 2 || !platform::readExactAt(fd, buffered.data(), buffered.size(), start))) {
        uint8_t tillBytes[2];
        platform::postJournalOnly(start >= 0 && platform::readExactAt(fd, tillBytes, 2, start)
                                      ? QStringLiteral("FW_Sale, Read fail 2")
                                      : QStringLiteral("FW_Sale, Write fail 1"));
        return false;
    }
    const uint16_t tillId = platform::ByteView(reinterpret_cast<uint8_t*>(buffered.data()), 2).u16(0);
    uint8_t* tillRecord = nullptr;
    tillstore::FindTillRecord(tillRecord, tillId);

    const QString dailyName =
        SalesFileNameForRecord(reinterpret_cast<const uint8_t*>(buffered.constData()) + bufferedblock::BlockOffset +
                               saleblock::RecordsOffset);
    const QString digest = saleDigest(buffered);
    // With the buffers' shared syncs the commit waits for the log's shared
    // sync; a caller that cannot wait for it has the log synced here.
    const bool relaxed = InstalledSharedSaleSyncs() != nullptr && QCoreApplication::instance() != nullptr;
    bool holding = relaxed && sale.whenDone && sale.held && !tillstore::JournalsWanted();
    if (heldDb_ && heldDb_ != db && !held_.empty()) {
        if (!FlushHeld(*heldDb_)) return false;
    }
    heldDb_ = db;
    try {
        HoldSyncedCommits(*db, relaxed);
        holding = holding && syncedRelaxed_;
        if (!CompletePendingWork(*db)) return false;
    } catch (const std::exception& e) {
        platform::postJournalOnly(QStringLiteral("FW_Sale, local tables: %1").arg(QString::fromLocal8Bit(e.what())));
        return false;
    }

    QByteArray entries(int((sale.blockCount + 1) * saleblock::MaxRecords * salerecord::Size), '\0');
    ScanInput in = ScanInputFor(s, platform::ByteView(entries));
    in.readSlots = &buffered;
    in.tillRecord = tillRecord;
    // The settings block's byte 270: the walk shows the sale line by line.
    in.showSaleLines = tillstore::SystemSettings().detailedReceipts() != 0;
    in.areaNumber = &area;
    // The daily file's price-level record is the till's level as the sale
    // found it: the walk may change the record in memory.
    const int tillPriceLevelBefore =
        tillRecord ? tillstore::TillStruct(platform::ByteView(tillRecord, tillstore::TillStruct::Size)).scheduledPriceLevel()
                   : 0;
    ScanResult w;
    QString fileName;
    std::vector<Placed> placed;
    std::vector<Work> deferred;
    std::vector<Step> steps;
    std::set<QString> journalPaths;
    try {
        // From the walk to the commit one transaction: the clerk clock
        // entries the walk makes are kept only with the sale.
        SaleTransaction tx(*db);
        // The posting row first (its clerk is mended once the walk has
        // found another): a sale already posted (the run ended before its
        // buffer moved on) is refused by its key and answered from its
        // posting; nothing of it is done again.
        const uint16_t clerkClaimed = firstClerkOf(buffered);
        const qint64 posting = claimPosting(*db, tillId, sale.saleNumber, dailyName, digest, clerkClaimed);
        if (posting < 0) {
            *s.clerk = postedClerk(queries(*db).lookup, tillId, sale.saleNumber, dailyName, digest);
            if (sale.nameBuffer) *sale.nameBuffer = dailyName;
            journalMain(QStringLiteral("Sale already posted, Till ID %1, Sale ID %2").arg(tillId).arg(sale.saleNumber));
            // Its posting may be a commit not yet on disk: the answer waits
            // for the log as the sale's own would.
            if (durable_ >= commits_) return true;
            if (!holding) return FlushHeld(*db);
            HeldPosting p;
            p.seq = commits_;
            p.done = sale.whenDone;
            held_.push_back(std::move(p));
            *sale.held = true;
            WantLogSync(*db, commits_);
            return true;
        }
        if (!ScanSaleInfo(in, w)) {
            platform::postJournalOnly(QStringLiteral("FW_Sale, ScanSaleInfo"));
            return false;
        }
        const auto heldMember = [this](int64_t number) {
            return number != 0 && heldMembers_.count(uint32_t(number)) != 0;
        };
        if (!heldMembers_.empty() && (heldMember(w.memberNumber) || heldMember(w.accountNumber))) {
            conflict = true;
            return false;
        }
        if (sale.till && sale.till->areaNumber) *sale.till->areaNumber = area;
        *s.clerk = w.clerk;
        // A value its field cannot hold refuses the sale: it stays in the
        // buffer whole, and nothing of it is stored cut.
        const auto refuse = [&](const QString& what) {
            journalMain(QStringLiteral("FW_Sale, %1 does not fit its field, Till ID %2, Sale ID %3")
                            .arg(what)
                            .arg(tillId)
                            .arg(sale.saleNumber));
            if (sale.refused) *sale.refused = true;
            return false;
        };
        if (const QString what = unfitMemberValue(w); !what.isEmpty()) return refuse(what);

        const QByteArray firstRecord = w.blocks[0].mid(int(bufferedblock::BlockOffset + saleblock::RecordsOffset), 8);
        const bool stamped = BufferedSaleBlock(platform::ByteView(w.blocks[0])).block().record(0).code() ==
                             salerecord::TimeStamp;
        // A time stamp the walk left as the buffer held it names the file the
        // posting's key names (any other record names today's, asked again).
        const QByteArrayView bufferedFirst(buffered.constData() + bufferedblock::BlockOffset + saleblock::RecordsOffset,
                                           firstRecord.size());
        fileName = stamped && firstRecord == bufferedFirst
                       ? dailyName
                       : SalesFileNameForRecord(reinterpret_cast<const uint8_t*>(firstRecord.constData()));
        if (sale.nameBuffer) *sale.nameBuffer = fileName;
        QByteArray madeStamp(int(salerecord::Size), '\0');
        if (!stamped) {
            // The store's own stamp: the current minute, seconds 0.
            tillstore::GetCurrentDateRecord(w.date);
            tillstore::GetCurrentTimeRecord(w.time);
            w.time.second = 0;
            SaleRecord::encodeTimeStamp(platform::ByteView(madeStamp), w.time, w.date);
        }
        const QByteArray memberPoints = memberPointsRecordDue(w.memberNumber)
                                            ? MakeMemberPointsRecord(w.pointsBase, w.redeemTotal)
                                            : QByteArray();

        // The journal text, block by block, on the walk's copy of the blocks
        // (a foreign currency tender goes to the daily file as media 1).
        QByteArray text;
        SaleJournal sj([&text](const QByteArray& line) {
            text += line;
            return true;
        });
        SaleJournalCarry carry;
        const uint32_t header = uint32_t(tillId % 65535) | (uint32_t(area) << 16);
        QByteArray headerRecord, noRecord(int(salerecord::Size), '\0');
        appendRecord(headerRecord, salerecord::SaleHeader,
                     BufferedSaleBlock(platform::ByteView(w.blocks[0])).block().saleNumber(), int32_t(header));
        QByteArray pointsArg = memberPoints.isEmpty() ? noRecord : memberPoints;
        const JournalDayRange range = JournalDayRange::WholeDayOf(w.date);
        for (size_t k = 0; k < w.blocks.size(); ++k) {
            QByteArray none = noRecord;
            const SaleBlock block = BufferedSaleBlock(platform::ByteView(w.blocks[k])).block();
            const SaleBlock next = BufferedSaleBlock(platform::ByteView(w.blocks[std::min(k + 1, w.blocks.size() - 1)])).block();
            if (!sj.JournalMake(SaleRecord(platform::ByteView(k == 0 ? headerRecord : none)),
                                SaleRecord(platform::ByteView(k == 0 && !stamped ? madeStamp : none)),
                                SaleRecord(platform::ByteView(pointsArg)), block,
                                k + 1 < w.blocks.size() ? &next : nullptr, range, carry)) {
                platform::postJournalOnly(QStringLiteral("FW_Sale, Journal Make"));
                return false;
            }
        }
        if (carry.accountLinePending) {
            SaleJournal::CompleteAccountLine(carry);
            text += carry.accountLine;
        }
        if (carry.member != 0) text += FormatLine("%c, %li\n", 'M', long(carry.member));
        text.replace("\n", "\r\n");

        DailySaleRecordsInput records;
        records.walk = &w;
        records.tillId = tillId;
        records.area = area;
        records.tillKnown = tillRecord != nullptr;
        records.tillPriceLevel = tillPriceLevelBefore;
        records.loyaltyEntries = in.loyaltyEntries;
        records.memberPointsRecord = memberPoints;
        const QByteArray stream = BuildDailySaleRecords(records);

        // Every file is held from its placement to its write, so the offset
        // the posting records is where the append lands. The day's sales
        // file stays open with its lock from sale to sale (no other writer
        // opens it); the audit journals stay open too, but locked only while
        // a sale writes them, as other journal writers open them for their
        // own exclusive use between sales.
        // A file with appends of held sales is written through their
        // handle, after them.
        std::map<QString, QByteArray> appends;
        std::map<QString, KeptFiles*> keptAs;
        const auto placeAfterHeld = [&](const QString& path, int kind, const QByteArray& bytes) {
            const auto h = heldFiles_.find(path);
            if (h == heldFiles_.end()) return false;
            placed.push_back({{0, kind, path, h->second.end, bytes, {}}, AppendFile()});
            return true;
        };
        const QString dailyPath = platform::programPath(fileName);
        appends[dailyPath] += stream;
        keptAs[dailyPath] = &keptSalesFiles_;
        for (const QString& path : tillstore::AuditJournalPathsAt(w.time, w.date, areaName))
            if (!path.isEmpty()) {
                appends[path] += text;
                keptAs.emplace(path, &keptJournals_);
                journalPaths.insert(path);
            }
        for (const FileAppend& a : w.fileAppends) appends[platform::programPath(a.name)] += a.bytes;
        for (const auto& [path, bytes] : appends) {
            if (placeAfterHeld(path, AppendNow, bytes)) continue;
            const auto kept = keptAs.find(path);
            AppendFile out = OpenAppend(path, kept != keptAs.end() ? kept->second : nullptr);
            if (!out.valid()) {
                platform::postJournalOnly(QStringLiteral("FW_Sale, %1 cannot be opened").arg(path));
                return false;
            }
            const qint64 size = out.size();
            placed.push_back({{0, AppendNow, path, size, bytes, {}}, std::move(out)});
        }
        QByteArray charges;
        for (const AccountCharge& c : sj.charges()) charges += AccountChargeLine(c);
        if (!charges.isEmpty()) {
            const QString path = platform::programPath(QString::fromLatin1(accountcharge::FileName));
            const bool waiting = std::any_of(pending_.begin(), pending_.end(), [&](const Work& p) { return p.path == path; });
            AppendFile out = waiting || heldFiles_.count(path) ? AppendFile() : OpenAppend(path);
            if (!waiting && placeAfterHeld(path, AppendMayWait, charges)) {
                // placed after the held sales' lines
            } else if (out.valid()) {
                const qint64 size = out.size();
                placed.push_back({{0, AppendMayWait, path, size,
                                   (size == 0 ? QByteArray(accountcharge::Header) : QByteArray()) + charges, {}},
                                  std::move(out)});
            } else {
                journalMain(QStringLiteral("FW_Sale, %1 not open, Till ID %2, Sale ID %3: its lines are kept for "
                                           "the next sale")
                                .arg(QString::fromLatin1(accountcharge::FileName))
                                .arg(tillId)
                                .arg(sale.saleNumber));
                deferred.push_back({0, AppendMayWait, path, -1, charges, QByteArray(accountcharge::Header)});
            }
        }

        QString unfitBalance;
        steps = planSteps(w, area, tillId, &unfitBalance);
        if (!unfitBalance.isEmpty()) return refuse(unfitBalance);
        StoreSaleInLocalTables(*db, queries(*db).general, queries(*db).general2, w, area, tillId);

        if (w.clerk != clerkClaimed)
            db->exec(QStringLiteral("update tblSalePostings set Clerk = ? where ID = ?"), {w.clerk, posting});
        for (const Step& step : steps) deferred.push_back({0, BalanceStep, QString(), -1, encodeStep(step), {}});
        std::vector<Work*> work;
        for (Placed& p : placed) work.push_back(&p.work);
        for (Work& d : deferred) work.push_back(&d);
        addWork(*db, posting, work);
        // Work already done is forgotten: balance steps at once, appends in
        // batches once the sync worker has synced their files.
        for (qint64 id : TakeSyncedAppends()) forgetAppends_.push_back(id);
        for (qint64 id : doneSteps_) db->exec(QStringLiteral("delete from tblSalePostingWork where ID = ?"), {id});
        for (qint64 id : forgetAppends_) db->exec(QStringLiteral("delete from tblSalePostingWork where ID = ?"), {id});
        tx.commit();
        ++commits_;
        doneSteps_.clear();
        forgetAppends_.clear();
    } catch (const std::exception& e) {
        platform::postJournalOnly(QStringLiteral("FW_Sale, local tables: %1").arg(QString::fromLocal8Bit(e.what())));
        return false;
    }

    // Committed: from here the posting completes what this sale does not.
    // Its work waits until the commit is on disk; its files stay lent (and
    // locked) until its appends are written.
    HeldPosting p;
    p.seq = commits_;
    for (Placed& pl : placed) {
        auto h = heldFiles_.find(pl.work.path);
        if (h == heldFiles_.end()) {
            HeldFile f;
            f.journal = journalPaths.count(pl.work.path) != 0;
            f.file = std::move(pl.file);
            if (f.journal) tillstore::HoldJournal();
            h = heldFiles_.emplace(pl.work.path, std::move(f)).first;
        }
        h->second.end = pl.work.offset + pl.work.bytes.size();
        ++h->second.appends;
        p.appends.push_back(pl.work);
    }
    placed.clear();
    p.deferred = std::move(deferred);
    for (const Step& step : steps) {
        p.members.push_back(step.member);
        heldMembers_.insert(step.member);
    }
    const SaleBlock last = BufferedSaleBlock(platform::ByteView(w.blocks.back())).block();
    const QString summary = QLatin1String("W_Sales ") + QString::number(tillId) + QLatin1Char(' ') +
                            QString::number(last.saleNumber()) + QLatin1String(" | ") + QString::number(area) +
                            QLatin1Char(' ') + areaName;
    p.summary = [summary] { journalMain(summary); };
    p.afterCommit = std::move(w.afterCommit);
    QString line;
    if (!in.showSaleLines) {
        const QString symbol = tillstore::CurrencySymbol();
        line = QString::asprintf("%s%d, %.2hu:%.2hu, %.2hu-%.2hu-%.4hu %s %s (%s%.2lf)", "Sale#", int(last.saleNumber()),
                                 w.time.hour, w.time.minute, w.date.day, w.date.month, w.date.year,
                                 in.tillName.toLocal8Bit().constData(), areaName.toLocal8Bit().constData(),
                                 symbol.toLocal8Bit().constData(), (-w.saleTotal).toDouble());
    }
    const int32_t member = w.memberNumber;
    const int64_t roomAmount = tillstore::RoundHalfUp(-w.memberCreditDebit.centsAsDouble());
    const int64_t counted = (-w.saleTotal).cents(platform::Rounding::TowardZero);
    p.tail = [tillId, member, roomAmount, line, counted] {
        if (member != 0 && roomQueue()) {
            uint8_t* tillRecord = nullptr;
            tillstore::FindTillRecord(tillRecord, tillId);
            const platform::ByteView till =
                tillRecord ? platform::ByteView(tillRecord, tillstore::TillStruct::Size) : platform::ByteView();
            roomQueue()(till, QString(), roomAmount, member);
        }
        shown(line);
        links::CountPostedSale(counted);
    };
    if (holding) {
        p.done = sale.whenDone;
        held_.push_back(std::move(p));
        *sale.held = true;
        if (Probe(PostingStep::Committed)) WantLogSync(*db, commits_);
        return true;
    }
    held_.push_back(std::move(p));
    if (!syncedRelaxed_) return ReleaseHeld(*db, commits_);  // the commit was synced
    return FlushHeld(*db);
}

void FileModeSaleStore::SetPostingProbe(PostingProbe probe) {
    std::lock_guard lock(syncMutex_);
    probe_ = std::move(probe);
}

bool FileModeSaleStore::Probe(PostingStep step) {
    PostingProbe probe;
    {
        std::lock_guard lock(syncMutex_);
        if (stopped_) return false;
        probe = probe_;
    }
    if (!probe || probe(step)) return true;
    std::lock_guard lock(syncMutex_);
    stopped_ = true;
    return false;
}

void FileModeSaleStore::WantLogSync(platform::LocalDatabase& db, uint64_t seq) {
    std::lock_guard lock(syncMutex_);
    if (syncStop_ || stopped_) return;
    syncDb_ = &db;
    logWanted_ = std::max(logWanted_, seq);
    StartSyncWorker();
    syncWake_.notify_all();
}

bool FileModeSaleStore::FlushHeld(platform::LocalDatabase& db) {
    if (held_.empty()) return true;
    bool synced = false;
    try {
        synced = platform::SyncLocalLog(db);
    } catch (const std::exception&) {
    }
    if (!synced) {
        platform::postJournalOnly(QStringLiteral("FW_Sale, local tables' log not synced"));
        WantLogSync(db, commits_);
        return false;
    }
    return ReleaseHeld(db, commits_);
}

bool FileModeSaleStore::ReleaseHeld(platform::LocalDatabase& db, uint64_t seq) {
    durable_ = std::max(durable_, seq);
    bool ok = true;
    while (!held_.empty() && held_.front().seq <= seq) {
        {
            std::lock_guard lock(syncMutex_);
            if (stopped_) return false;
        }
        HeldPosting p = std::move(held_.front());
        held_.pop_front();
        ok = RunHeld(db, p);
        if (!Probe(PostingStep::AppendsDone)) {
            // Stopped before its caller heard of it: the end of the run tells it.
            held_.push_front(HeldPosting{p.seq, {}, {}, {}, {}, {}, {}, std::move(p.done)});
            return false;
        }
        if (p.done) p.done(ok);
    }
    return ok;
}

// One held sale's work, in the order a sale's work has always been done.
bool FileModeSaleStore::RunHeld(platform::LocalDatabase& db, HeldPosting& p) {
    bool written = true;
    for (Work& a : p.appends) {
        const auto h = heldFiles_.find(a.path);
        // An append behind one that failed on its file waits with it.
        const bool behind =
            std::any_of(pending_.begin(), pending_.end(), [&](const Work& q) { return q.path == a.path; });
        const bool ok = h != heldFiles_.end() && !behind && !h->second.failed &&
                        platform::writeExactAt(h->second.file.get(), a.bytes.constData(), a.bytes.size(), a.offset);
        if (ok) {
            doneAppends_.push_back({a.id, a.path});
        } else {
            platform::postJournalOnly(QStringLiteral("FW_Sale, %1 not written").arg(a.path));
            if (h != heldFiles_.end()) h->second.failed = true;
            pending_.push_back(a);
            if (a.kind == AppendNow) written = false;
        }
        if (h != heldFiles_.end() && --h->second.appends == 0) {
            h->second.file.release(!h->second.failed);
            if (h->second.journal) tillstore::ReleaseJournal();
            heldFiles_.erase(h);
        }
    }
    HandDoneAppends(db);
    for (uint32_t m : p.members) {
        const auto it = heldMembers_.find(m);
        if (it != heldMembers_.end()) heldMembers_.erase(it);
    }
    std::vector<Work> balance;
    for (Work& d : p.deferred) (d.kind == BalanceStep ? balance : pending_).push_back(d);
    if (!written) {
        // The balance steps wait with the appends for the next try.
        for (Work& b : balance) pending_.push_back(b);
        return false;
    }
    if (p.summary) p.summary();
    p.afterCommit.run();
    for (Work& b : balance) {
        if (DoWork(db, b))
            doneSteps_.push_back(b.id);
        else
            pending_.push_back(b);
    }
    if (p.tail) p.tail();
    return true;
}

} // namespace sales
