/*
 * Keeps the program's settings in one fixed-size byte block, fills in defaults, and reads and
 * writes that block as a file. Loading starts from the defaults, reads over them, checks the
 * values and then either takes the result or stays on the defaults. When a file cannot be read, or
 * cannot be copied aside before being given up, its path is held and SaveSystemSettings refuses to
 * write there. Load before saving, because loading is what sets this hold. The mutex covers the
 * price level sink alone, not the block or the load state.
 */
#include "tillstore/systemsettings.h"

namespace tillstore {

// Built on first use and shared by the whole process. SetDefaults calls this function, so the
// block's constructor must not call SetDefaults: entering the initialisation of a static again
// while it runs is undefined.
SystemSettingsStruct& SystemSettings() {
    static SystemSettingsStruct block;
    return block;
}

} // namespace tillstore

// ---- fields, defaults and the settings file

#include <mutex>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/activity.h"
#include "platform/files.h"
#include "platform/programfolder.h"
#include "platform/settings.h"
#include "tillstore/filehelpers.h"
#include "tillstore/programvalues.h"

namespace tillstore {

namespace {
// Guards priceLevelSink, which is copied under the lock and called outside it.
std::mutex sinkMutex;
PriceLevelNameSink priceLevelSink;

QString defaultPriceLevelName(int level) {
    if (level == 0) return QStringLiteral("Zero");
    if (level == 11) return QStringLiteral("Open");
    return QStringLiteral("Price Level %1").arg(level);
}
} // namespace

void setPriceLevelNameSink(PriceLevelNameSink sink) {
    std::lock_guard lk(sinkMutex);
    priceLevelSink = std::move(sink);
}

// The names lie in two runs of 21-byte fields, with two single ones between. Level 3 is at 102 +
// 42 = 144 and level 7 at 502 + 42 = 544. Level 4 ends at 186, where level 11 starts, followed by
// level 0 at 207.
std::optional<size_t> SystemSettingsStruct::PriceLevelNameOffset(int level) {
    if (level == 0) return 207;
    if (level >= 1 && level <= 4) return 102 + 21 * size_t(level - 1);
    if (level >= 5 && level <= 10) return 502 + 21 * size_t(level - 5);
    if (level == 11) return 186;
    return std::nullopt;
}

// Points into the block itself, at a field of 21 bytes including the end byte; null for a level
// outside 0 to 11. Writing through it does not inform the sink.
uint8_t* SystemSettingsStruct::PriceLevelName(int level) {
    const auto off = PriceLevelNameOffset(level);
    return off ? bytes_.data() + *off : nullptr;
}

QString SystemSettingsStruct::priceLevelName(int level) const {
    const auto off = PriceLevelNameOffset(level);
    return off ? cv().text(*off, 21) : QString();
}

// Puts the default name back, for one level or, when level is negative, for levels 1 to 10, then
// 11, then 0. A level above 11 does nothing. The sink gets 0 as its last argument in the full run
// and -1 for a single level.
void SystemSettingsStruct::SetPriceLevelName(int level) {
    PriceLevelNameSink sink;
    {
        std::lock_guard lk(sinkMutex);
        // The copy lets the sink run without the lock, so it may call setPriceLevelNameSink itself
        // without a deadlock.
        sink = priceLevelSink;
    }
    auto write = [&](int l, int alias) {
        const QString name = defaultPriceLevelName(l);
        // The offset can be used unchecked because the calls below pass just 0 to 11.
        cv().setTextZ(*PriceLevelNameOffset(l), 21, name);
        if (sink) sink(l, name, alias);
    };
    if (level < 0) {
        for (int l = 1; l <= 10; ++l) write(l, 0);
        write(11, 0);
        write(0, 0);
    } else if (level <= 11) {
        write(level, -1);
    }
}

// Writes field by field and does not wipe the block first, so a byte that is not set here keeps
// its old value.
void SystemSettingsStruct::SetDefaults() {
    const platform::ByteView v = cv();
    for (size_t i = 0; i < 5; ++i) v.setU16(1748 + 2 * i, 0);
    for (int n = 1; n <= PortSlotCount; ++n) portSlot(n).SetDefaults(n);
    // Ten entries of eight bytes: a flag byte at the start and a 32-bit value four bytes in.
    for (size_t i = 0; i < 10; ++i) {
        v.setU8(316 + 8 * i, 1);
        v.setI32(316 + 8 * i + 4, 0);
    }
    setReservedFloat(1.0f);
    setTillSideMemberPoints(0);
    setAccountInterfaceOff(1);
    setRoomInterfacePort(1);
    v.setTextZ(7, 20, QString());
    setDrinkDefault(10);
    setDrinkingAgeLimit(21);
    setRefuseUnknownClockOnOff(0);
    setRoomInterfaceBaudIndex(3);
    v.setTextZ(29, 21, QString());
    setMemberLink1SendAdjustments(0);
    setLoyaltyDialogChoice(0);
    v.setTextZ(52, 21, QString());
    setMemberLink0SendAdjustments(0);
    setPriceLevelRecording(1);
    v.setTextZ(75, 21, QString());
    v.setU8(96, 7);
    setDollarEntryMode(1);
    setRoundingMode(2);
    setRoundingAmount(5);
    // Written straight into the block, so the sink hears nothing, unlike with SetPriceLevelName.
    for (int l = 0; l <= 11; ++l) v.setTextZ(*PriceLevelNameOffset(l), 21, defaultPriceLevelName(l));
    setNoneText(QStringLiteral(" <None>"));
    setUpdatePassCursor(0);
    setUpdateOptions(255);
    v.setU16(254, 0);
    // -1 is the one value outside the minutes of a day that the check on loading accepts.
    for (int g = 1; g <= 4; ++g) setUpdateTime(g, -1);
    setDetailedReceipts(1);
    setSiteNumber(0);
    SetDayFirstDates(true);
    v.setU8(498, 0);
    v.setU8(499, 0);
    setYearFirstFileNames(0);
    v.setU8(501, 0);
    setGroupAutoSort(0);
    setGroupAutoInsert(0);
    setSalesIntake(1);
    setTableCoversPLU(0);
    setTableIndexing(1);
    setLocationHoldRecall(1);
    v.setU16(686, 0);
    v.setU16(688, 12);
    setLanguageName(QStringLiteral("English"));
    for (size_t i = 0; i < 4; ++i) v.setTextZ(1779 + 21 * i, 21, QString());
    setOpenDrawerOnSplitPayment(0);
    v.fill(1872, 10, 0);
    v.setU16(1946, 0);
    v.setI32(1948, 999);
    v.setU16(1952, 0);
    modem().SetDefaults();
    setPointsRedemptionDivisor(250);
    for (int n = 1; n <= 10; ++n) setSecurityLevelName(n, QStringLiteral("Security %1").arg(n));
    setSentWithSystemSettings(0);
    v.fill(2297, 2, 0);
    setMemberLink1On(0);
    setCardApprovalDelay(30);
    setCardRequestFile(QString());
    setCardTypeChoice(0);
    setCardAuthorisationChoice(0);
    setCardExpiryChoice(0);
    setCardBatchPath(QString());
    v.setTextZ(2836, 104, QStringLiteral("TERM1"));
    setEthernetPortSlot(0);
    setCardItemText(QStringLiteral("SALE"));
    setCardItemCode(1);
    setCardNumberMask(QStringLiteral("____****____****"));
    setMemberLink1Path(QString());
    v.setI32(3296, 30);
    setCardSoftwareChoice(0);
    setCardMerchantNumber(0);
    setCardPaymentFile(QString());
    setTillTestMessageSize(10);
    setTillTestSizeIncrement(10);
    setLinkVersion(110);
    setForceKeypadUpdates(0);
    for (int n = 1; n <= 8; ++n) setAccessLevelName(n, QStringLiteral("Access Level %1").arg(n));
    v.setI32(3844, 0);
    setMemberData(1);
    setMemberLink0Path(QString());
    setMemberLink0On(0);
    setCardTipsChoice(0);
    setPluPromoMinimum(1.0);
    // Read after the edition bytes above: the live block's own mode decides.
    setToolbarCaptionsBelow(SystemSettings().sqlMode() ? 0 : 1);
    setEuroFont(0);
    setSaleTimeSeconds(0);
    setExclusiveUpdateSelection(0);
    setTimeFormat24(0);
    setMaximumTender(10000);
    setRoomInterfaceAmountLimit(0);
    setMaximumTableNumber(50000);
    setSeatPLU(0);
}

// Worked out anew on each call, so the path can change when the folder setting does. The folder
// and the name are joined without a separator, so SystemDirectory has to end with one.
QString SystemSettingsPath() {
    const QString name = BaseName() + QStringLiteral(".sys");
    if (SettingsInSystemFolder() && !SystemDirectory().isEmpty()) return SystemDirectory() + name;
    return platform::programPath(name);
}

// Returns the number of bytes taken. A bad handle or a failed seek gives 0 and leaves the block
// alone, while an empty file gives 0 and the defaults.
int ReadSystemSettings(SystemSettingsStruct& block, int handle) {
    if (handle < 0) return 0;
    platform::FileLayer& fl = platform::files();
    if (fl.seek(handle, 0) != 0) return 0;
    std::array<uint8_t, SystemSettingsStruct::Size> buf;
    qint64 n = 0;
    // A read may deliver fewer bytes than asked for, so it is repeated until the block is full or
    // nothing more comes.
    while (n < qint64(buf.size())) {
        const qint64 got = fl.read(handle, buf.data() + n, qint64(buf.size()) - n);
        if (got <= 0) break;
        n += got;
    }
    if (n == 0) {
        block.SetDefaults();
        return 0;
    }
    // Just the bytes that were read are replaced. The rest keeps what the caller put there, which
    // is why LoadSystemSettings passes in a block of defaults.
    std::copy(buf.begin(), buf.begin() + n, block.data());
    if (n == qint64(SystemSettingsStruct::Size)) return int(n);
    const platform::ByteView v = block.view();
    // Has to run after the copy, as it moves bytes that have just arrived: 36 from 272 to 632 and
    // four from 308 to 668. The seven from 672 on are then set to 0.
    if (n < 675) {
        // The oldest layout kept these two fields lower down.
        v.setRawText(632, 36, v.rawText(272, 36));
        v.setU32(668, v.u32(308));
        v.fill(672, 7, 0);
    }
    // A file this short has its update options and times replaced by the values from SetDefaults.
    if (n <= 1368) {
        block.setUpdateOptions(255);
        for (int g = 1; g <= 4; ++g) block.setUpdateTime(g, -1);
    }
    return int(n);
}

namespace {
// The settings file that start-up could not read: never saved over.
QString heldSettingsPath;
// How much of the block the last load took from the file.
size_t bytesLoaded = 0;

// Values the program never writes into a block: a block holding them was
// not written as one (random bytes, damage, another file under this name).
// Answers what is wrong, empty for a block that may be used.
// A block of another size (an older layout, or one with more after it) is
// checked for the mode bytes only: its other bytes are read as they were.
QString implausible(const SystemSettingsStruct& block, bool wholeBlock) {
    // The limits below have to follow the setters: if the program starts storing a new value in
    // one of these bytes, it must be allowed here too, or the next load gives up the file.
    const uint8_t* b = block.data();
    const auto byteAbove = [&](size_t at, unsigned most) -> QString {
        return b[at] > most ? QStringLiteral("byte %1 is %2").arg(at).arg(b[at]) : QString();
    };
    for (const auto& [at, most] : {std::pair<size_t, unsigned>{1874, 1}, {1881, 1},
                                   {SystemSettingsStruct::DayFirstDatesOffset, 1}})
        if (QString why = byteAbove(at, most); !why.isEmpty()) return why;
    if (!wholeBlock) return {};
    for (const auto& [at, most] : {std::pair<size_t, unsigned>{98, 2}, {500, 1}, {4136, 1}})
        if (QString why = byteAbove(at, most); !why.isEmpty()) return why;
    if (block.roundingAmount() > 100) return QStringLiteral("rounding amount %1").arg(block.roundingAmount());
    // A time is a minute of the day, 0 to 1439, or -1.
    for (int g = 1; g <= 4; ++g)
        if (const int16_t t = block.updateTime(g); t < -1 || t >= 24 * 60)
            return QStringLiteral("update time %1 is %2").arg(g).arg(t);
    if (b[628] != 0 && b[628] != 1 && b[628] != 3) return QStringLiteral("group auto sort is %1").arg(b[628]);
    // Texts end within their fields.
    std::vector<std::pair<size_t, size_t>> texts = {{7, 20}, {29, 21}, {52, 21}, {75, 21}, {186, 21}, {207, 21}, {228, 21}};
    // Price levels 1 to 4 and then 5 to 10, at the offsets PriceLevelNameOffset gives; levels 11
    // and 0 are the 186 and 207 in the list above.
    for (size_t i = 0; i < 4; ++i) texts.push_back({102 + 21 * i, 21});
    for (size_t i = 0; i < 6; ++i) texts.push_back({502 + 21 * i, 21});
    // The language, security and access level names, the card files and
    // texts and the member link programs: every writer keeps their end byte.
    texts.push_back({1758, 21});
    for (size_t i = 0; i < 10; ++i) texts.push_back({2086 + 21 * i, 21});
    for (const auto& field : {std::pair<size_t, size_t>{2304, 260}, {2576, 260}, {2944, 44}, {2992, 41},
                              {3033, 263}, {3308, 260}, {3849, 260}})
        texts.push_back(field);
    for (size_t i = 0; i < 8; ++i) texts.push_back({3580 + 33 * i, 33});
    // A text without a zero byte inside its field would run on into the next one when read as a C
    // string.
    for (const auto& [at, size] : texts)
        if (std::memchr(b + at, 0, size) == nullptr) return QStringLiteral("the text at %1 has no end").arg(at);
    return {};
}

void reportSettingsFile(const QString& text) { platform::postActivity(text, platform::MainListed); }
} // namespace

// Returns false without writing while the current path is the held one; another path, after a
// change of folder, can be written. The file is replaced as a whole and has the current block
// size, whatever size was loaded.
bool SaveSystemSettings(const SystemSettingsStruct& block) {
    const QString path = SystemSettingsPath();
    if (!heldSettingsPath.isEmpty() && heldSettingsPath == path) return false;
    return platform::replaceFileAtomic(
        path, QByteArray(reinterpret_cast<const char*>(block.data()), SystemSettingsStruct::Size));
}

void LoadSystemSettings(SystemSettingsStruct& block) {
    // Defaults come first, so every early return below leaves a usable block. The hold is dropped
    // as well, since this load decides anew.
    block.SetDefaults();
    heldSettingsPath.clear();
    bytesLoaded = 0;
    const QString path = SystemSettingsPath();
    platform::FileHandle file(platform::files().open(path, O_RDONLY, platform::ShareMode::DenyWrite));
    // Used where the file's content could not be secured: the defaults stay in use and saving to
    // this path is refused until a later load.
    const auto hold = [&](const QString& why) {
        heldSettingsPath = path;
        reportSettingsFile(QStringLiteral("Settings file %1 %2; running on the default settings, the file is not "
                                          "written")
                               .arg(path, why));
    };
    if (!file.valid()) {
        // A missing file is a first start and is created with the defaults; one that exists but
        // does not open is held, so the defaults cannot replace it.
        if (!platform::files().exists(path)) SaveSystemSettings(block);
        else hold(QStringLiteral("cannot be opened"));
        return;
    }
    const qint64 size = platform::files().size(file.get());
    // Reads at most twice the block size, so a huge file under this name does not fill the memory.
    QByteArray bytes(int(std::clamp<qint64>(size, 0, 2 * qint64(SystemSettingsStruct::Size))), '\0');
    if (size < 0 || !platform::readExact(file.get(), bytes.data(), bytes.size())) {
        hold(QStringLiteral("cannot be read"));
        return;
    }
    // Nothing can be lost here, so the path is not held and the next save may write it.
    if (size == 0) {
        reportSettingsFile(QStringLiteral("Settings file %1 is empty; the default settings are used").arg(path));
        return;
    }
    // Works on a copy, so block keeps the defaults if the values are refused. A short file finds
    // defaults in the bytes it does not reach.
    SystemSettingsStruct read = block;
    // Reads the file a second time; the function seeks to the start itself, so the position left
    // by readExact does not matter.
    ReadSystemSettings(read, file.get());
    const QString wrong = implausible(read, size == qint64(SystemSettingsStruct::Size));
    const bool impossible = !wrong.isEmpty();
    if (!impossible && size == qint64(SystemSettingsStruct::Size)) {
        block = read;
        bytesLoaded = SystemSettingsStruct::Size;
        return;
    }
    // Anything but a whole current block is about to be given up or
    // rewritten in the current size: its bytes are kept first.
    const QByteArray whole = size > bytes.size() ? platform::readWholeFile(path).value_or(bytes) : bytes;
    const QString aside = platform::keepCopyAside(path, whole);
    // Without a copy the file must stay as it is, so it is held even if its values were plausible.
    if (aside.isEmpty()) {
        hold(QStringLiteral("could not be read as a settings block and no copy of it could be kept"));
        return;
    }
    // The defaults stay, but the path is not held: with the copy kept, a later save may replace
    // the file.
    if (impossible) {
        reportSettingsFile(QStringLiteral("Settings file %1 (%2 bytes) holds values no settings block has (%4); it is "
                                          "kept as %3 and the default settings are used")
                               .arg(path)
                               .arg(size)
                               .arg(aside, wrong));
        return;
    }
    // The file itself is not rewritten here; it takes the current size at the next save.
    block = read;
    bytesLoaded = size_t(std::min<qint64>(size, qint64(SystemSettingsStruct::Size)));
    reportSettingsFile(QStringLiteral("Settings file %1 (%2 bytes) is %3; the original is kept as %4")
                           .arg(path)
                           .arg(size)
                           .arg(size > qint64(SystemSettingsStruct::Size)
                                    ? QStringLiteral("longer than a settings block and read up to its end")
                                    : QStringLiteral("read as an older layout"))
                           .arg(aside));
}

// 0 means that the block holds defaults; a value below the block size means that the fields beyond
// it did not come from the file.
size_t SettingsBytesLoaded() { return bytesLoaded; }

// Changes just the block in memory; saving it is left to the caller. The option function may be
// empty, and every number then takes its fallback.
void ApplyBackOfficeCardSettings(SystemSettingsStruct& block,
                                 const std::function<std::optional<QString>(int option)>& option) {
    auto number = [&](int id, int32_t fallback) {
        const auto v = option ? option(id) : std::nullopt;
        bool ok = false;
        const int32_t n = v ? v->trimmed().toInt(&ok) : 0;
        // Text that is not a whole number counts as missing: " 45 " gives 45, while "4x" gives the
        // fallback.
        return ok ? n : fallback;
    };
    block.setCardApprovalDelay(number(172, 30));
    block.setCardTypeChoice(number(146, 0));
    block.setCardAuthorisationChoice(number(147, 0));
    block.setCardExpiryChoice(number(148, 0));
    // A missing option empties the mask; the mask from SetDefaults is not kept.
    block.setCardNumberMask((option ? option(118) : std::nullopt).value_or(QString()));
    block.setCardTipsChoice(number(119, 0));
    const QString key = QStringLiteral("Software\\Kelvo POS\\Corvix\\System Settings");
    auto& reg = platform::SettingsStore::machine();
    // A missing registry value gives an empty path, replacing whatever the settings file held.
    block.setCardRequestFile(reg.readString(key, QStringLiteral("CC_CreditFile")).value_or(QString()));
    block.setCardBatchPath(reg.readString(key, QStringLiteral("CC_CreditBatch")).value_or(QString()));
}

} // namespace tillstore
