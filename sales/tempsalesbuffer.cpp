#include "sales/tempsalesbuffer.h"

#include <algorithm>
#include <cerrno>
#include <QDateTime>
#include <QSet>
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/programfolder.h"
#include "sales/keptfiles.h"
#include "sales/saleintake.h"
#include "sales/salerecords.h"
#include "sales/sharedsyncs.h"
#include "tillstore/datedfiles.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/tilllookup.h"

namespace sales {

using namespace salesbuffer;

namespace {

struct Header {
    uint32_t count = 0;
    uint8_t complete = 0;
};

qint64 slotOffset(uint32_t k) { return qint64(FirstSlotOffset) + qint64(bufferedblock::Size) * qint64(k); }

// The tills' buffers stay open from call to call, each with its exclusive
// lock (nothing but these calls opens a buffer), so a block costs no open,
// lock or close of its buffer; one call at a time holds a buffer.
KeptFiles& keptBuffers() {
    static KeptFiles kept(KeptFiles::Lock::Held);
    return kept;
}

// The buffers whose stored sale's posting is held until it is on disk: they
// take nothing until the posting's work is done (main thread only). Never
// destroyed: a store that goes at the program's end tells it of the sales
// it still holds.
QSet<QString>& heldBuffers() {
    static QSet<QString>* held = new QSet<QString>;
    return *held;
}

// The buffer file of one call: every transfer is whole or the call fails.
// Header and slots are read and written at their offsets (one call each, no
// seek); the file position is left for the posting, which reads on from it.
// A failed transfer gives the kept handle up: the next call opens the file
// afresh.
class BufferFile {
    static Header decodeHeader(uint8_t* b) {
        const platform::ByteView v(b, HeaderSize);
        return Header{v.u32(BlockCountOffset), v.u8(SaleCompleteOffset)};
    }
    static void encodeHeader(const Header& h, uint8_t* b) {
        const platform::ByteView v(b, HeaderSize);
        v.setU32(BlockCountOffset, h.count);
        v.setU8(SaleCompleteOffset, h.complete);
    }

public:
    BufferFile(const QString& path, int fd) : path_(path), fd_(fd) {}
    ~BufferFile() { release(); }
    BufferFile(const BufferFile&) = delete;
    BufferFile& operator=(const BufferFile&) = delete;
    int fd() const { return fd_; }
    // The buffer is about to be set aside: its handle is closed now.
    void discard() {
        failed_ = true;
        release();
    }
    bool readHeader(Header& h) {
        uint8_t b[HeaderSize];
        if (!ok(platform::readExactAt(fd(), b, HeaderSize, 0))) return false;
        h = decodeHeader(b);
        return true;
    }
    bool writeHeader(const Header& h) {
        uint8_t b[HeaderSize] = {};
        encodeHeader(h, b);
        return ok(platform::writeExactAt(fd(), b, HeaderSize, 0));
    }
    // The header and the first slot, which follows it, in one write.
    bool writeHeaderAndFirstSlot(const Header& h, const QByteArray& slot) {
        static_assert(FirstSlotOffset == HeaderSize);
        QByteArray b(int(HeaderSize), '\0');
        encodeHeader(h, reinterpret_cast<uint8_t*>(b.data()));
        b += slot;
        return ok(platform::writeExactAt(fd(), b.constData(), b.size(), 0));
    }
    // The header and the first slot in one read, for a file that holds both.
    // A failed read marks nothing: the caller then reads them one by one and
    // those reads decide, as they would have alone.
    bool readHeaderAndFirstSlot(Header& h, QByteArray& slot) {
        uint8_t b[FirstSlotOffset + bufferedblock::Size];
        if (!platform::readExactAt(fd(), b, qint64(sizeof b), 0)) return false;
        h = decodeHeader(b);
        slot = QByteArray(reinterpret_cast<const char*>(b) + FirstSlotOffset, int(bufferedblock::Size));
        return true;
    }
    bool readSlot(uint32_t k, QByteArray& slot) {
        slot = QByteArray(int(bufferedblock::Size), '\0');
        return ok(platform::readExactAt(fd(), slot.data(), slot.size(), slotOffset(k)));
    }
    bool writeSlot(uint32_t k, const QByteArray& slot) {
        return ok(platform::writeExactAt(fd(), slot.constData(), slot.size(), slotOffset(k)));
    }
    // Zeros over slots [from, to): a sale that left the buffer leaves none
    // of its bytes (card numbers among them) in it.
    bool clearSlots(uint32_t from, uint32_t to) {
        if (to <= from) return true;
        const QByteArray zeros(int(qsizetype(to - from) * qsizetype(bufferedblock::Size)), '\0');
        return ok(platform::writeExactAt(fd(), zeros.constData(), zeros.size(), slotOffset(from)));
    }
    bool at(qint64 off) { return ok(platform::files().seek(fd(), off, SEEK_SET) == off); }
    bool sync() { return ok(platform::files().sync(fd())); }
    // A block's write is on disk before its answer leaves: synced here, or
    // joined to the shared syncs, which hold the answer until its round is
    // synced.
    bool settle() {
        if (SharedSaleSyncs* shared = InstalledSharedSaleSyncs())
            if (shared->Join(path_, fd_)) return true;
        return sync();
    }

private:
    bool ok(bool done) {
        if (!done) failed_ = true;
        return done;
    }
    void release() {
        if (fd_ >= 0) keptBuffers().give(path_, !failed_);
        fd_ = -1;
    }
    QString path_;
    int fd_;
    bool failed_ = false;
};

// The stored sale is replaced by the new block: the header that counts it
// and the block in slot 0 go in one write at the file's start, so a crash
// leaves the buffer as it was (the till sends the unacknowledged block again)
// or as the new block made it, never the old header over the new slot. Both
// lie in the file's first sector, which the disk writes whole. The slots
// after the first that the stored sale filled (storedCount) are zeroed
// after that write, when the header no longer counts them.
bool startWith(BufferFile& f, const QByteArray& slot, const Header& h, uint32_t storedCount = 0) {
    return f.writeHeaderAndFirstSlot(h, slot) && f.clearSlots(std::max<uint32_t>(h.count, 1), storedCount) &&
           f.settle();
}

// "W_SBuffer <till> | <stored sale> <count> <complete> | <sale> <count>
// <complete>", one line a block: built in one pass, where a chain of arg()
// would copy the text again at each value.
void changeLine(uint32_t msgTill, uint16_t b, const Header& old, uint16_t n, const Header& h) {
    QString line;
    line.reserve(48);
    const auto part = [&line](uint16_t sale, const Header& header) {
        line += QString::number(sale);
        line += QLatin1Char(' ');
        line += QString::number(header.count);
        line += QLatin1Char(' ');
        line += QString::number(header.complete);
    };
    line += QLatin1String("W_SBuffer ");
    line += QString::number(uint16_t(msgTill));
    line += QLatin1String(" | ");
    part(b, old);
    line += QLatin1String(" | ");
    part(n, h);
    platform::postJournalOnly(line);
}

void startLine(uint32_t msgTill, uint16_t n, const Header& h) { changeLine(msgTill, 0, Header{}, n, h); }

// The buffer as it stands, header and the slots its header counts (as many
// as the file holds).
QByteArray bufferBytes(BufferFile& f, const Header& h) {
    QByteArray copy(int(HeaderSize), '\0');
    const platform::ByteView v(copy);
    v.setU32(BlockCountOffset, h.count);
    v.setU8(SaleCompleteOffset, h.complete);
    for (uint32_t i = 0; i < h.count; ++i) {
        QByteArray slot;
        if (!f.readSlot(i, slot)) break;
        copy += slot;
    }
    return copy;
}

// Copies the stored sale, header as read and its slots, to the ".cps" file
// (replacing one of the same name whole).
bool writeIncompleteCopy(BufferFile& f, const Header& h, uint16_t storedTill, uint16_t storedSale) {
    platform::postJournalOnly(
        QStringLiteral("Incomplete temp sales buffer, Till ID %1, Sale ID %2").arg(storedTill).arg(storedSale));
    const QByteArray copy = bufferBytes(f, h);
    const QString name = IncompleteSaleCopyName(storedTill, storedSale);
    if (platform::replaceFileAtomic(platform::programPath(name), copy)) return true;
    platform::postJournalOnly(QStringLiteral("Incomplete sale copy %1 not written").arg(name));
    return false;
}

// Posts the stored sale with the handle at its first slot. first: slot 0
// as read already; the slots after it are read here in one go when the file
// (size bytes) holds them all, and the store takes the sale's slots from
// memory. Otherwise it reads them from the handle itself (and says what it
// could not read).
bool postStored(BufferFile& f, uint16_t storedTill, uint16_t storedSale, uint32_t count, const QByteArray& first,
                qint64 size, const TillContext& till, bool* refused, std::function<void(bool)> whenDone = {},
                bool* held = nullptr) {
    if (!f.at(qint64(FirstSlotOffset))) return false;
    QByteArray whole = first;
    bool read = count >= 1 && first.size() == qsizetype(bufferedblock::Size);
    if (read && count > 1) {
        if (size < slotOffset(count)) {
            read = false;
        } else {
            whole.resize(qsizetype(count) * qsizetype(bufferedblock::Size));
            read = platform::readExactAt(f.fd(), whole.data() + bufferedblock::Size,
                                         whole.size() - qsizetype(bufferedblock::Size), slotOffset(1));
        }
    }
    QString name;
    SaleToPost sale;
    sale.tillId = storedTill;
    sale.saleNumber = storedSale;
    sale.blockCount = count;
    sale.bufferHandle = f.fd();
    if (read) sale.readSlots = &whole;
    sale.nameBuffer = &name;
    sale.till = &till;
    sale.refused = refused;
    if (whenDone && held) {
        sale.whenDone = std::move(whenDone);
        sale.held = held;
    }
    return PostTillSale(sale);
}

// A sale the store refused for good leaves the buffer for its dated copy, so
// that it does not hold the till's later sales back. False when the copy
// cannot be written: the sale stays where it is.
bool keepRefusedSale(BufferFile& f, const Header& h, uint16_t storedTill, uint16_t storedSale) {
    const QString name = RefusedSaleCopyName(storedTill, storedSale, platform::clock().now());
    if (!platform::replaceFileAtomic(platform::programPath(name), bufferBytes(f, h))) {
        platform::postJournalOnly(QStringLiteral("Refused sale copy %1 not written, buffer kept").arg(name));
        return false;
    }
    tillstore::PostActivityLine(QStringLiteral("Refused sale kept as %1, Till ID %2, Sale ID %3: the till's next "
                                               "sales are taken")
                                    .arg(name)
                                    .arg(storedTill)
                                    .arg(storedSale),
                                platform::OrdinaryMain);
    return true;
}

// Posts the complete stored sale; one refused for good is kept aside
// instead. True when the buffer may take the next sale.
bool postOrKeepAside(BufferFile& f, uint16_t storedTill, uint16_t storedSale, const Header& h,
                     const QByteArray& first, qint64 size, const TillContext& till,
                     std::function<void(bool)> whenDone = {}, bool* held = nullptr) {
    bool refused = false;
    if (postStored(f, storedTill, storedSale, h.count, first, size, till, &refused, std::move(whenDone), held))
        return true;
    return refused && keepRefusedSale(f, h, storedTill, storedSale);
}

// A buffer whose header cannot be read whole is kept aside, not written over.
void setAside(const QString& path) {
    const QString aside = path + QStringLiteral(".unreadable");
    platform::files().remove(aside);
    platform::files().rename(path, aside);
    platform::postJournalOnly(QStringLiteral("Temp sales buffer %1 unreadable, kept as %2").arg(path, aside));
}

// The till's buffer, read-write and exclusive, with its size; created when
// missing (and `create` says so).
int openBuffer(const QString& path, bool create, bool& created, qint64& size) {
    created = false;
    return keptBuffers().take(
        path,
        [&] {
            int fd = platform::files().open(path, O_RDWR, platform::ShareMode::Exclusive);
            if (fd >= 0 || !create || platform::files().exists(path)) return fd;
            created = true;
            return platform::files().open(path, O_RDWR | O_CREAT | O_TRUNC, platform::ShareMode::Exclusive, 0600);
        },
        &size);
}

// The end of a posting held until it was done: the buffer takes blocks
// again. One that failed journals `failed` and leaves the buffer as it is;
// one that was done gets `then` on a handle of this moment (none when the
// buffer cannot be opened: the till's block goes unanswered and comes again).
void endHold(const QString& path, bool ok, const QString& failed, const std::function<void(BufferFile&)>& then) {
    heldBuffers().remove(path);
    if (!ok) {
        platform::postJournalOnly(failed);
        return;
    }
    bool made = false;
    qint64 length = 0;
    const int handle = openBuffer(path, false, made, length);
    if (handle < 0) return;
    BufferFile buffer(path, handle);
    then(buffer);
}

} // namespace

QString TempSalesBufferName(uint16_t tillId) { return tillstore::FormatTillSalesFileName(tillId); }

QString IncompleteSaleCopyName(uint16_t tillId, uint16_t saleNumber) {
    return QStringLiteral("%1_%2.cps").arg(tillId).arg(saleNumber);
}

QString LostSaleCopyName(uint16_t tillId, uint16_t saleNumber, const QDateTime& when) {
    return QStringLiteral("%1_%2_%3.lost").arg(tillId).arg(saleNumber).arg(when.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

QString RefusedSaleCopyName(uint16_t tillId, uint16_t saleNumber, const QDateTime& when) {
    return QStringLiteral("%1_%2_%3.refused")
        .arg(tillId)
        .arg(saleNumber)
        .arg(when.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

bool BufferSalePart(uint32_t messageTillId, const QByteArray& block, const TillContext& till,
                    std::optional<uint32_t>* records, LaterAnswer* later) {
    const QByteArray slot = MakeBufferedSaleBlock(uint16_t(messageTillId), block);
    QByteArray slotCopy = slot;
    const SaleBlock incoming = BufferedSaleBlock(platform::ByteView(slotCopy)).block();
    const uint8_t p = incoming.partNumber();
    const uint16_t n = incoming.saleNumber();

    const QString path = platform::programPath(TempSalesBufferName(uint16_t(messageTillId)));
    if (heldBuffers().contains(path)) return false;
    bool created = false;
    qint64 size = 0;
    const int fd = openBuffer(path, true, created, size);
    if (fd < 0) return false;
    BufferFile f(path, fd);

    // The buffer is held exclusively from its first open (no one else opens
    // it), so what is read here is what it holds until this call writes it:
    // the header and slot 0 are read once, and the store gets the stored
    // sale's slots from memory.
    Header h;
    QByteArray stored;
    bool haveStored = false;
    if (!created && size > 0) {
        haveStored = size >= slotOffset(1) && f.readHeaderAndFirstSlot(h, stored);
        if (!haveStored && !f.readHeader(h)) {
            f.discard();
            setAside(path);
            return false;
        }
    }

    if (h.count == 0) {
        h.count = p <= 1 ? 1 : 0;
        h.complete = p == 0 ? 1 : 0;
        if (!startWith(f, slot, h)) return false;
        if (records && h.count == 1) *records = incoming.recordCountByte();
        startLine(messageTillId, n, h);
        return h.count != 0;
    }

    if (!haveStored && !f.readSlot(0, stored)) return false;
    const BufferedSaleBlock storedBlock{platform::ByteView(stored)};
    const uint16_t storedTill = storedBlock.tillId();
    const uint16_t b = storedBlock.block().saleNumber();
    const Header old = h;

    if (n != b && h.complete == 0) {  // 1 and 8: the stored sale never completed
        writeIncompleteCopy(f, h, storedTill, b);
        h = p != 0 ? Header{uint32_t(p == 1 ? 1 : 0), 0} : Header{1, 1};
        if (!startWith(f, slot, h, old.count)) return false;
        if (records && h.count == 1) *records = incoming.recordCountByte();
        startLine(messageTillId, n, h);
        return h.count != 0;
    }
    if (n != b) {  // 2 and 7: post the complete stored sale
        // The header as read above: the buffer has been held since.
        const Header again = h;
        const Header next = p != 0 ? Header{uint32_t(p == 1 ? 1 : 0), 0} : Header{1, 1};
        std::function<void(bool)> whenDone;
        bool held = false;
        const QString failed =
            QStringLiteral("FW_Sale %1 %2 %3 %4").arg(uint16_t(messageTillId)).arg(b).arg(again.count).arg(p != 0 ? 0 : 1);
        if (later && later->answer) {
            // The block goes in once the stored sale is on disk, on a handle
            // of that moment (this call's is given back before then).
            whenDone = [path, slot, next, old, messageTillId, b, n, failed, answer = later->answer](bool ok) {
                endHold(path, ok, failed, [&](BufferFile& buffer) {
                    if (!startWith(buffer, slot, next, old.count)) return;
                    changeLine(messageTillId, b, old, n, next);
                    std::optional<uint32_t> counted;
                    if (next.count == 1) {
                        QByteArray copy = slot;
                        counted = BufferedSaleBlock(platform::ByteView(copy)).block().recordCountByte();
                    }
                    answer(counted);
                });
            };
        }
        if (!postOrKeepAside(f, storedTill, b, again, stored, size, till, std::move(whenDone), &held)) {
            platform::postJournalOnly(failed);
            return false;
        }
        if (held) {
            heldBuffers().insert(path);
            later->held = true;
            return false;
        }
        h = next;
        if (!startWith(f, slot, h, old.count)) return false;
        if (records && h.count == 1) *records = incoming.recordCountByte();
        changeLine(messageTillId, b, old, n, h);
        return true;
    }
    if (p != 0) {
        if (h.complete == 0) {  // 3: the next block, or one sent again
            if (p > h.count + 1) return false;
            if (!f.writeSlot(p - 1, slot)) return false;
            if (p == h.count + 1) {
                h.count = p;
                if (!f.writeHeader(h)) return false;
            }
        } else if (!f.writeSlot(p - 1, slot)) {  // 4: a block of the complete sale again
            return false;
        }
        if (!f.settle()) return false;
        changeLine(messageTillId, b, old, n, h);
        return true;
    }
    if (h.complete == 1) {  // 5: the last block sent again
        if (!f.writeHeader(h) || !f.writeSlot(h.count - 1, slot) || !f.settle()) return false;
    } else {  // 6: the last block
        h.complete = 1;
        if (!f.writeSlot(h.count, slot)) return false;
        h.count += 1;
        if (!f.writeHeader(h) || !f.settle()) return false;
    }
    changeLine(messageTillId, b, old, n, h);
    return true;
}

void CountBufferedSaleRecords(uint32_t& total, uint16_t tillId, uint16_t saleNumber) {
    const QString path = platform::programPath(TempSalesBufferName(tillId));
    if (heldBuffers().contains(path)) return;
    bool created = false;
    qint64 size = 0;
    const int fd = openBuffer(path, false, created, size);
    if (fd < 0) return;
    BufferFile f(path, fd);
    Header h;
    if (!f.readHeader(h)) return;
    for (uint32_t i = 0; i < h.count; ++i) {
        QByteArray slot;
        if (!f.readSlot(i, slot)) return;
        const SaleBlock block = BufferedSaleBlock(platform::ByteView(slot)).block();
        if (block.saleNumber() != saleNumber) return;
        total += block.recordCountByte();
    }
}

bool ClearTillSaleBuffer(uint16_t tillId, const TillContext& till) {
    const QString path = platform::programPath(TempSalesBufferName(tillId));
    // A buffer whose stored sale is not on disk yet cannot be cleared now.
    if (heldBuffers().contains(path)) return false;
    // A buffer another opener holds is not ours to clear now.
    bool created = false;
    qint64 size = 0;
    const int fd = openBuffer(path, false, created, size);
    if (fd < 0) return true;
    BufferFile f(path, fd);
    Header h;
    if (size == 0) return true;
    // Held since its open: header and slot 0 are read once (as above).
    QByteArray stored;
    const bool haveStored = size >= slotOffset(1) && f.readHeaderAndFirstSlot(h, stored);
    if (!haveStored && !f.readHeader(h)) {
        f.discard();
        setAside(path);
        return false;
    }
    if (h.count == 0) return true;
    if (!haveStored && !f.readSlot(0, stored)) return false;
    const BufferedSaleBlock storedBlock{platform::ByteView(stored)};
    const uint16_t b = storedBlock.block().saleNumber();
    const QString values = QStringLiteral("%1 %2 %3 %4").arg(tillId).arg(b).arg(h.count).arg(h.complete);
    if (h.complete != 0) {
        // In SQL mode the posting may be held until the back office answers:
        // the buffer is emptied then, and until then it takes nothing.
        std::function<void(bool)> whenDone;
        bool held = false;
        if (tillstore::SqlModeActive())
            whenDone = [path, values, count = h.count](bool ok) {
                endHold(path, ok, QStringLiteral("FW_Sale ") + values, [&](BufferFile& buffer) {
                    if (!buffer.writeHeader(Header{}) || !buffer.clearSlots(0, count) || !buffer.sync())
                        platform::postJournalOnly(
                            QStringLiteral("Temp sales buffer %1 not emptied after its sale was posted").arg(path));
                });
            };
        if (!postOrKeepAside(f, storedBlock.tillId(), b, h, stored, size, till, std::move(whenDone), &held)) {
            platform::postJournalOnly(QStringLiteral("FW_Sale ") + values);
            return false;
        }
        if (held) {
            heldBuffers().insert(path);
            return false;
        }
    } else {
        platform::postJournalOnly(QStringLiteral("FW_LostSale ") + values);
        // The abandoned sale is kept before the buffer is emptied; a copy
        // that cannot be written leaves the buffer as it is.
        const QString name = LostSaleCopyName(tillId, b, platform::clock().now());
        if (!platform::replaceFileAtomic(platform::programPath(name), bufferBytes(f, h))) {
            platform::postJournalOnly(QStringLiteral("Lost sale copy %1 not written, buffer kept").arg(name));
            return false;
        }
        platform::postJournalOnly(QStringLiteral("Lost sale kept as %1").arg(name));
    }
    return f.writeHeader(Header{}) && f.clearSlots(0, h.count) && f.sync();
}

} // namespace sales
