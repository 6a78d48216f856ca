/*
 * Carries the member and account questions of the tills to an outside program and turns its
 * answers into till messages. StartLoyaltyThread starts one worker per request; its run() writes
 * the request file, starts the program, polls for its end, then parses the answer line by line
 * into member entries. Depending on the request code, these are queued as lists, shown as a
 * display line or used to open a door. The worker keeps its own copy of the request and waits for
 * the main thread whenever it needs settings, records or the message queue.
 */
#include "comms/membernode.h"

#include <atomic>
#include <cmath>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include "dispatch/auditjournal.h"
#include "dispatch/localport.h"
#include "platform/clock.h"
#include "platform/activity.h"
#include "platform/mainthread.h"
#include "services/workers.h"
#include "tillstore/saleamounts.h"
#include "tillstore/staffrecords.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tillrecords.h"
#include "tillstore/tilltexts.h"
#include "updates/senders.h"
#include "updates/tillarea.h"
#include "updates/updateframe.h"

namespace comms {

namespace {

std::atomic<int> running{0};
// Shared by all requests of the process; the atomic increment in run() gives two workers different
// numbers even when they start together.
std::atomic<uint32_t> requestNumber{0};

constexpr int HeaderSize = 5, EntrySize = 28;

// The fields of one answer line: texts in double quotes (a doubled quote
// inside stands for one), the others as they stand, trimmed.
QList<QByteArray> fieldsOf(const QByteArray& line, QList<bool>& quoted) {
    QList<QByteArray> out;
    QByteArray f;
    bool inQuotes = false, wasQuoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (inQuotes) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                f += '"';
                ++i;
            } else if (c == '"') {
                inQuotes = false;
            } else {
                f += c;
            }
        } else if (c == '"') {
            inQuotes = wasQuoted = true;
        } else if (c == ',') {
            out << (wasQuoted ? f : f.trimmed());
            quoted << wasQuoted;
            f.clear();
            wasQuoted = false;
        } else {
            f += c;
        }
    }
    out << (wasQuoted ? f : f.trimmed());
    quoted << wasQuoted;
    return out;
}

bool unsignedField(const QByteArray& f, uint64_t limit, uint64_t& out) {
    bool ok = false;
    const qulonglong v = f.trimmed().toULongLong(&ok);
    if (!ok || v > limit) return false;
    out = v;
    return true;
}
bool amountField(const QByteArray& f, int32_t& out) {
    bool ok = false;
    const double v = f.trimmed().toDouble(&ok);
    // The bound keeps the hundredths within int32_t: 12.50 gives 1250, and amounts beyond
    // 9999999.99 are refused.
    if (!ok || std::fabs(v) * 100.0 > 999999999.0) return false;
    out = int32_t(tillstore::RoundHalfUp(v * 100.0));
    return true;
}
// Bad text gives 0.0 and no failure, so an unreadable points field does not make the entry
// invalid, as a bad amount would.
double decimalField(const QByteArray& f) {
    bool ok = false;
    const double v = f.trimmed().toDouble(&ok);
    return ok ? std::round(v * 1000.0) / 1000.0 : 0.0;
}

class Loyalty_Thread : public QThread {
public:
    explicit Loyalty_Thread(const MemberNodeRequest& r) : r_(r) {
        if (r_.till.size() < int(tillstore::TillStruct::Size)) r_.till.resize(int(tillstore::TillStruct::Size), '\0');
    }
    void run() override;

private:
    // A view on the bytes of r_.till, not a copy; r_.till must keep its size and storage while one
    // is in use.
    tillstore::TillStruct till() {
        return tillstore::TillStruct(platform::ByteView(reinterpret_cast<uint8_t*>(r_.till.data()), r_.till.size()));
    }
    bool writeRequest(const QString& path);
    void sendList(const QByteArray& header, const QByteArray& entries, int count);
    void send(const QByteArray& message, int priority);
    MemberNodeRequest r_;
};

void Loyalty_Thread::send(const QByteArray& message, int priority) {
    const tillstore::TillStruct t = till();
    const uint16_t tillId = t.tillId();
    const uint8_t deviceType = t.deviceType();
    const tillstore::SRMStruct ep = r_.endpoint;
    // The lambda captures locals by reference, which works because runOnMain returns only after
    // the call has run; sendList relies on the same when it reads perMessage.
    platform::runOnMain([&] {
        tillstore::QueueTillMessage(tillstore::LocalDataKind, 0, 0, tillId, int(message.size()),
                                    reinterpret_cast<const uint8_t*>(message.constData()), &ep, priority, deviceType);
    });
}

// In chunks of what one message holds; the rest, maybe the header alone,
// goes last.
void Loyalty_Thread::sendList(const QByteArray& header, const QByteArray& entries, int count) {
    int perMessage = 0;
    const tillstore::SRMStruct ep = r_.endpoint;
    platform::runOnMain([&] { perMessage = updates::MaxRecordsPerMessage(HeaderSize, EntrySize, &ep); });
    // With 0 the loop below would never advance.
    perMessage = std::max(1, perMessage);
    int at = 0;
    // With 7 entries and room for 3, this sends 3 and 3 and leaves 1 for the last send; with no
    // entries the header alone goes out.
    while (count - at > perMessage) {
        send(header + entries.mid(at * EntrySize, perMessage * EntrySize), 2);
        at += perMessage;
    }
    send(header + entries.mid(at * EntrySize, (count - at) * EntrySize), 2);
}

// Only a failed open is retried, up to 101 tries 10 ms apart, so a file held by another process
// for under a second does no harm. A short write returns false at once.
bool Loyalty_Thread::writeRequest(const QString& path) {
    const QByteArray lines = membernode::RequestLines(r_.code, r_.member, r_.layoutOrAmount, r_.range);
    for (int attempt = 0; attempt <= 100; ++attempt) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            const bool ok = f.write(lines) == lines.size();
            f.close();
            return ok;
        }
        if (f.error() != QFileDevice::OpenError && f.error() != QFileDevice::PermissionsError) break;
        if (isInterruptionRequested()) break;
        QThread::msleep(10);
    }
    return false;
}

void Loyalty_Thread::run() {
    const char letter = r_.code == 1 || r_.code == 4 ? 'A' : 'L';
    const tillstore::TillStruct t = till();
    const uint16_t tillId = t.tillId();
    const QString folder = QFileInfo(r_.program).absolutePath();
    const QString stem = QStringLiteral("%1%2_%3").arg(QChar(letter)).arg(tillId).arg(++requestNumber);
    const QString requestPath = QDir(folder).filePath(stem + QStringLiteral(".in"));
    const QString answerPath = QDir(folder).filePath(stem + QStringLiteral(".out"));

    std::vector<uint8_t> areaBytes(tillstore::AreaStruct::Size, 0);
    const tillstore::AreaStruct area(platform::ByteView(areaBytes.data(), areaBytes.size()));
    tillstore::PriceLevelSet levels;
    platform::runOnMain([&] { updates::GetTillAreaAndPriceLevels(t, area, levels); });

    if (!writeRequest(requestPath)) {
        platform::postJournalOnly(QStringLiteral("Couldn't write the request for the third party Member node: ") +
                                  requestPath);
        return;
    }
    // Request numbers start again with the process, so an answer left by an earlier run may lie
    // under this name and would be read as the reply.
    QFile::remove(answerPath);
    auto cleanUp = [&] {
        QFile::remove(requestPath);
        QFile::remove(answerPath);
    };
    QProcess node;
    node.setProgram(r_.program);
    node.setArguments({requestPath, answerPath});
    node.setWorkingDirectory(folder);
    node.start();
    if (!node.waitForStarted(10000)) {
        platform::postJournalOnly(QStringLiteral("Couldn't spawn third party Member node"));
        cleanUp();
        return;
    }
    // The time-out runs on the system's clock, so a test clock can carry it.
    bool ended = false;
    const uint32_t started = platform::tickCount();
    // Waits in slices of 100 ms to notice an interruption request. The state is checked too,
    // because waitForFinished returns false for a process that has already ended.
    while (platform::ticksSince(started) < uint32_t(membernode::TimeoutMs) && !isInterruptionRequested())
        if (node.waitForFinished(100) || node.state() == QProcess::NotRunning) {
            ended = true;
            break;
        }
    // Reached by the time-out and by an interruption alike; the kill comes before cleanUp, so the
    // program is stopped before its files are removed.
    if (!ended) {
        node.kill();
        node.waitForFinished(2000);
        platform::postJournalOnly(QStringLiteral("Timed-out while waiting for third party Member response"));
        cleanUp();
        return;
    }
    if (r_.code == 4 || r_.code == 5) {
        cleanUp();
        return;
    }
    QFile answer(answerPath);
    if (!answer.open(QIODevice::ReadOnly)) {
        cleanUp();
        return;
    }
    const int layout = r_.code == 1 ? 2 : int(r_.layoutOrAmount);
    // The length is given because the first byte is zero. The literal is split before the letter
    // a, which would otherwise be read as a further hex digit of the escape. fromRawData does not
    // copy, so detach() gives the arrays bytes of their own.
    QByteArray list1 = QByteArray::fromRawData("\x00\x55\x55" "a\x01", 5);
    QByteArray list2 = QByteArray::fromRawData("\x00\x55\x55" "a\x02", 5);
    list1.detach();
    list2.detach();
    // Room for ten entries, while at most MaxAnswerLines, nine, are read. The two bytes in front
    // are skipped by mid(2) when a list is sent.
    QByteArray entries1(10 * EntrySize + 2, '\0'), entries2(10 * EntrySize + 2, '\0');
    int count1 = 0, count2 = 0;
    uint16_t promoPlu = 0;
    double promoQuantity = 0;
    int32_t promoValue = 0;
    uint16_t ratio = 0;
    platform::runOnMain([&] { ratio = tillstore::SystemSettings().pointsRedemptionDivisor(); });

    for (int lineIndex = 0; lineIndex < membernode::MaxAnswerLines && !answer.atEnd(); ++lineIndex) {
        // A line over the limit is cut and its rest is read as the next line, which counts towards
        // MaxAnswerLines.
        QByteArray line = answer.readLine(501);
        while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
        QList<bool> quoted;
        const QList<QByteArray> f = fieldsOf(line, quoted);
        std::vector<uint8_t> c(tillstore::CustomerStruct::Size, 0);
        const tillstore::CustomerStruct entry(platform::ByteView(c.data(), c.size()));
        bool valid = true;
        uint64_t v = 0;
        // The number this line stands for if its own ID cannot be read: member 12 with '*' gives
        // 123 at lineIndex 3, in the order RequestLines wrote them.
        const uint32_t asked = r_.range == '*' ? r_.member * 10 + uint32_t(lineIndex) : r_.member;
        auto at = [&](int i) { return i < f.size() ? f[i] : QByteArray(); };
        if (unsignedField(at(0), 999999999, v))
            entry.setMemberID(uint32_t(v));
        else {
            valid = false;
            entry.setMemberID(asked);
        }
        // An empty name passes only when it was given in quotes.
        if (at(1).isEmpty() && !(1 < quoted.size() && quoted[1])) valid = false;
        entry.setName(QString::fromLatin1(at(1).left(16)));
        int32_t money = 0;
        if (layout == 2) {
            if (amountField(at(2), money)) entry.setAccountBalance(money); else valid = false;
            if (amountField(at(3), money)) entry.setAccountLimit(money); else valid = false;
        } else {
            if (unsignedField(at(2), 1000, v)) entry.setMemberType(uint16_t(v)); else valid = false;
            entry.setPointsBalance(decimalField(at(3)));
            if (unsignedField(at(4), 1000, v)) {
                // The ratio in the answer replaces the stored one, but settings are saved only
                // when it differs, so an unchanged answer writes nothing.
                if (uint16_t(v) != ratio) {
                    ratio = uint16_t(v);
                    platform::runOnMain([&] {
                        tillstore::SystemSettings().setPointsRedemptionDivisor(ratio);
                        tillstore::SaveSystemSettings(tillstore::SystemSettings());
                    });
                }
            } else {
                valid = false;
            }
            if (layout == 1 || layout == 3) {
                if (amountField(at(5), money)) entry.setAccountBalance(money); else valid = false;
                if (amountField(at(6), money)) entry.setAccountLimit(money); else valid = false;
            }
            if (layout == 3) {
                // The promotion fields are optional: an unreadable one keeps the value from before
                // and leaves valid alone. While promoPlu is 0, no promotion message is sent.
                if (unsignedField(at(7), 20000, v)) promoPlu = uint16_t(v);
                bool ok = false;
                const double q = at(8).trimmed().toDouble(&ok);
                if (ok) promoQuantity = q;
                if (amountField(at(9), money)) promoValue = money;
            }
        }
        // A line that failed a check is still passed on, marked by 0.
        entry.setNumber(valid ? 1 : 0);
        auto addList1 = [&] {
            platform::runOnMain([&] { updates::AddMemberEntry(reinterpret_cast<uint8_t*>(entries1.data()), entry, count1, t); });
        };
        if (r_.code == 1) addList1();
        if (r_.code == 2) {
            char text[64];
            if (valid)
                std::snprintf(text, sizeof text, " %-16s%16d", entry.name().toLatin1().constData(),
                              int(std::trunc(entry.pointsBalance())));
            else
                std::snprintf(text, sizeof text, " %-16s%16s", "Unknown Member", "");
            const QString shown = QString::fromLatin1(text);
            const tillstore::SRMStruct ep = r_.endpoint;
            platform::runOnMain([&] { dispatch::SendLocalPortLine(nullptr, tillId, ep, shown, t.deviceType(), 1); });
        } else if (r_.code == 3) {
            if (entry.memberType() != 0) {
                platform::runOnMain([&] {
                    std::vector<uint8_t> ab(tillstore::AreaStruct::Size, 0);
                    const tillstore::AreaStruct a(platform::ByteView(ab.data(), ab.size()));
                    // The door opens only if the till's area record is found and its entry for
                    // this member type equals 48.
                    if (!updates::GetTillAreaRecord(t, a) || a.memberTypePriceLevel(entry.memberType()) != 48) return;
                    dispatch::SendOpenDrawer(tillId, t.deviceType(), r_.endpoint);
                    dispatch::WriteAJLHeaderAndMoney(tillId, uint16_t(a.number()), entry.MemberID(), 0);
                    platform::postJournalOnly(QStringLiteral("Sent door command to ") + t.name() +
                                              QStringLiteral(", Loyalty# ") + QString::number(entry.MemberID()));
                });
            }
        } else {
            // Account requests fill the second list as well as the first; remaining() sends it.
            platform::runOnMain([&] {
                updates::AddMemberEntryWithPriceLevel(reinterpret_cast<uint8_t*>(entries2.data()), entry, false, count2,
                                                      t, levels, area, true);
            });
        }
        if (r_.code != 1) addList1();
    }
    answer.close();
    cleanUp();

    // Sends what accompanies the first list. The ratio travels low byte first: 300 goes out as the
    // hex bytes 2C 01.
    auto remaining = [&] {
        if (r_.code != 2 && r_.code != 3) {
            QByteArray notice("pO", 2);
            notice += char(ratio & 0xFF);
            notice += char(ratio >> 8);
            send(notice, 2);
            sendList(list2, entries2.mid(2), count2);
        }
        if (promoPlu != 0) {
            QByteArray m(14, '\0');
            platform::ByteView b(reinterpret_cast<uint8_t*>(m.data()), m.size());
            b.setU8(0, 's');
            b.setU16(3, 1);
            b.setU16(6, promoPlu);
            b.setU16(8, membernode::EncodePromoQuantity(promoQuantity));
            // The amount is negated for a negative quantity: quantity -2 with value 1.50 sends
            // -150.
            b.setI32(10, promoQuantity < 0 ? -promoValue : promoValue);
            send(m, 2);
        }
    };
    // Account answers send the first list before the rest; the other codes send it last, after
    // ratio, second list and promotion.
    if (r_.code == 1) {
        sendList(list1, entries1.mid(2), count1);
        remaining();
    } else {
        remaining();
        sendList(list1, entries1.mid(2), count1);
    }
}

} // namespace

namespace membernode {

// Packs the digits and the number of decimals into one value: decimals times 10000, plus the
// digits without the point. 0.125 has three decimals and gives 30125; 7 gives 7. fmod drops whole
// multiples of 10000, so 12003 is taken as 2003.
uint16_t EncodePromoQuantity(double quantity) {
    const double q = std::fmod(quantity, 10000.0);
    const int64_t t = tillstore::RoundHalfUp((q - std::trunc(q)) * 1000.0);
    const int d = t % 10 != 0 ? 3 : t % 100 != 0 ? 2 : t % 1000 != 0 ? 1 : 0;
    const int64_t value = std::llabs(tillstore::RoundHalfUp(q * std::pow(10.0, d) + d * 10000.0));
    return uint16_t(value & 0xFFFF);
}

// amount is used for codes 4 and 5 alone, in hundredths: member 12 with 1250 gives "eA, 12,
// 12.50". For the other codes the same request field holds the answer layout. With '*', member 12
// asks for 120 to 129.
QByteArray RequestLines(int code, uint32_t member, int64_t amount, char range) {
    QByteArray out;
    const int n = range == '*' ? 10 : 1;
    for (int i = 0; i < n; ++i) {
        const unsigned long number = range == '*' ? (unsigned long)member * 10 + unsigned(i) : member;
        char line[64];
        if (code == 4 || code == 5)
            std::snprintf(line, sizeof line, "eA, %lu, %.2f\r\n", number, double(amount) / 100.0);
        else
            std::snprintf(line, sizeof line, "%lu\r\n", number);
        out += line;
    }
    return out;
}

} // namespace membernode

bool StartLoyaltyThread(const MemberNodeRequest& request) {
    auto* thread = new Loyalty_Thread(request);
    // Counted before the start, and the finished handler is connected before it too, so a worker
    // that ends at once is still counted down.
    ++running;
    const int id = services::RegisterWorker(QStringLiteral("Loyalty_Thread"), thread);
    // The thread object is the context, so the handler runs in the thread that created it, not in
    // the worker. That thread needs a running event loop, or the worker is never unregistered,
    // counted down or deleted.
    QObject::connect(thread, &QThread::finished, thread, [thread, id] {
        services::UnregisterWorker(id);
        --running;
        thread->deleteLater();
    });
    thread->start();
    return true;
}

int RunningLoyaltyThreads() { return running.load(); }

} // namespace comms
