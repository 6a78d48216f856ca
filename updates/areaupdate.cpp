// The location series: data input mask, device parts, card PLUs, price
// level, option bytes, printer escapes, idle display, receipt texts and the
// drinking-age settings.
#include <algorithm>

#include "platform/localtables.h"
#include "updates/devicetypes.h"
#include "services/programhooks.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/receipttext.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilllookup.h"
#include "updates/backoffice.h"
#include "updates/senders.h"
#include "updates/settingreaders.h"
#include "updates/textconvert.h"

namespace updates {

namespace {
using devicetype::DoorOpener, devicetype::Rovane, devicetype::Vedevaz, devicetype::Ferrul;
constexpr int MaskWidth = 40;
// Type, sub-code, code, 16 description bytes and the width make the 20 header bytes; with 236 for
// records a message reaches 256.
constexpr int SeatHeader = 20;
constexpr int SeatRecordRoom = 236;
constexpr uint8_t PromotionMessage = 'k';
constexpr uint8_t PriceLevelMessage = 'L';

// A 'p' message carrying bytes behind its sub-code.
UpdateMessage settingBytes(uint8_t sub, const QByteArray& payload, int maxPayload = MessageCapacity - 2) {
    UpdateMessage m(TillSetting, sub);
    // A payload beyond maxPayload is cut; an empty one still gives a two-byte message.
    const qsizetype n = std::min<qsizetype>(payload.size(), maxPayload);
    m.v().copyIn(2, payload.constData(), size_t(n));
    m.setLength(int(2 + n));
    return m;
}

QByteArray escapeSequence(QByteArray raw) {
    tillstore::UnescapeHexText(raw);
    return ConvertEscapedNuls(raw);
}

// The configurations' range records, gathered into messages of the most
// records that fit.
bool sendSeatConfiguration(UpdateSeries& s, uint8_t type, const SeatConfiguration& c) {
    // A configuration without ranges or width counts as sent, so the caller goes on to the next
    // one.
    if (c.width <= 0 || c.ranges.empty()) return true;
    // Each record is two fields of w + 1 bytes. The cap of 117 lets one record of 2 x 118 = 236
    // bytes still fit, so perMessage never falls to 0. Width 3 gives 8-byte records, 29 to a
    // message.
    const int w = std::min(c.width, SeatRecordRoom / 2 - 1);
    const int recordSize = 2 * (w + 1);
    const int perMessage = SeatRecordRoom / recordSize;
    auto fresh = [&] {
        UpdateMessage m(type, 10);
        m.v().setU8(2, c.code);
        m.v().copyIn(3, c.description.left(16).leftJustified(16, '\0').constData(), 16);
        m.v().setU8(19, uint8_t(w));
        return m;
    };
    UpdateMessage m = fresh();
    int n = 0;
    for (const auto& [start, finish] : c.ranges) {
        // With width 3 the first record has its start at 20 and its finish at 24, and the second
        // record begins at 28. Texts are cut to w, so the last byte of each field stays zero.
        const size_t at = size_t(SeatHeader + n * recordSize);
        m.v().copyIn(at, start.left(w).constData(), size_t(start.left(w).size()));
        m.v().copyIn(at + size_t(w + 1), finish.left(w).constData(), size_t(finish.left(w).size()));
        if (++n == perMessage) {
            m.setLength(SeatHeader + n * recordSize);
            if (!s.Send(m)) return false;
            m = fresh();
            n = 0;
        }
    }
    if (n == 0) return true;
    m.setLength(SeatHeader + n * recordSize);
    return s.Send(m);
}

// File mode: the seat configuration tables of the local database. A
// database error ends the seat part; the update goes on.
std::vector<SeatConfiguration> localSeatConfigurations(int32_t seatId) {
    std::vector<SeatConfiguration> out;
    auto& window = services::MainServices();
    platform::LocalQuery* q = window.generalQuery ? window.generalQuery() : nullptr;
    if (!q) return out;
    try {
        q->Close();
        q->clear();
        q->add(QStringLiteral("select SCI.Description as SCIDesc, SCI.ID as SCI_ID, SC.ID as SC_ID from tblSeat S, "
                              "tblSeatConfigItems SCI, tblSeatConfig SC"));
        q->add(QStringLiteral("where S.ID = %1 and SC.SeatConfigID = S.ID and SC.Enabled > 0 and "
                              "SC.SeatConfigItemID = SCI.ID")
                   .arg(seatId));
        q->Prepare();
        q->Open();
        platform::LocalQuery ranges(q->database());
        while (!q->eof()) {
            SeatConfiguration c;
            c.code = uint8_t(q->field(QStringLiteral("SCI_ID")).toInt());
            c.description = q->field(QStringLiteral("SCIDesc")).toString().toLatin1();
            const int config = q->field(QStringLiteral("SC_ID")).toInt();
            const QString where = QStringLiteral("where SeatConfigID = %1").arg(config);
            ranges.Close();
            ranges.clear();
            ranges.add(QStringLiteral("select start as MaxStart, finish as MaxFinish from tblSeatConfigRanges"));
            ranges.add(where);
            ranges.Open();
            // The first pass only finds the longest start or finish text, which becomes the common
            // field width; the second collects the pairs. With width 0 no pairs are read and
            // sendSeatConfiguration skips the entry.
            for (; !ranges.eof(); ranges.Next())
                c.width = std::max({c.width, int(ranges.field(QStringLiteral("MaxStart")).toString().size()),
                                    int(ranges.field(QStringLiteral("MaxFinish")).toString().size())});
            ranges.Close();
            if (c.width != 0) {
                ranges.clear();
                ranges.add(QStringLiteral("select start, finish from tblSeatConfigRanges"));
                ranges.add(where);
                ranges.Open();
                for (; !ranges.eof(); ranges.Next())
                    c.ranges.emplace_back(ranges.field(0).toString().toLatin1(), ranges.field(1).toString().toLatin1());
                ranges.Close();
            }
            ranges.UnPrepare();
            // Added only once its ranges are complete, so an exception in between drops this
            // configuration and keeps the earlier ones.
            out.push_back(std::move(c));
            q->Next();
        }
    } catch (const std::exception&) {
        // The seat part ends here; the configurations read so far are sent.
    }
    q->Close();
    q->UnPrepare();
    return out;
}

bool sendSeatPart(UpdateSeries& s, uint8_t deviceType, const AreaStruct& a) {
    const uint8_t type = deviceType == Rovane ? 6 : 5;
    // A three-byte message with code 0 goes out ahead of the configurations, also when the area
    // names no seat configuration.
    UpdateMessage clear(type, 10);
    clear.setLength(3);
    if (!s.Send(clear)) return false;
    if (a.seatConfiguration() != 0) {
        std::vector<SeatConfiguration> configs;
        if (BackOfficeUpdateSource* src = ServingBackOffice()) {
            configs = src->SeatAssignment(s.thread(), a.seatConfiguration());
        } else {
            configs = localSeatConfigurations(a.seatConfiguration());
        }
        for (const SeatConfiguration& c : configs)
            if (!sendSeatConfiguration(s, type, c)) return false;
    }
    if (deviceType == Vedevaz) {
        UpdateMessage end(5, 0);
        if (!s.Send(end)) return false;
    }
    return true;
}

UpdateMessage cardPLUs(uint16_t v, uint8_t tipMode, uint8_t deviceType) {
    const tillstore::SystemSettingsStruct& ss = tillstore::SystemSettings();
    const uint16_t card = uint16_t(ss.cardTypeChoice()), auth = uint16_t(ss.cardAuthorisationChoice()),
                   expiry = uint16_t(ss.cardExpiryChoice()), tips = uint16_t(ss.cardTipsChoice());
    uint16_t w[4];
    // From 585 on the first two words are swapped and the tip mode is told apart more finely. Tip
    // mode 2 gives the tips PLU below 585; from 585 on it gives 20001 on a Vedevaz and 0 on other
    // types, for which SendAreaUpdate sends 1 in setting 96.
    if (v < 585) {
        w[0] = expiry, w[1] = card, w[2] = auth, w[3] = tipMode != 0 ? tips : 0;
    } else {
        w[0] = card, w[1] = expiry, w[2] = auth;
        w[3] = tipMode == 1 ? tips : (tipMode == 2 && deviceType == Vedevaz ? 20001 : 0);
    }
    UpdateMessage m(TillSetting, 101);
    for (int i = 0; i < 4; ++i) m.v().setU16(2 + 2 * size_t(i), w[i]);
    m.setLength(10);
    return m;
}

UpdateMessage promotion(uint16_t number) {
    UpdateMessage m(PromotionMessage);
    m.v().setU8(33, 5);
    m.setLength(38);
    auto* rs = tillstore::RecordStores::instance();
    // Number 0, missing stores or an unknown number leave rec null; the message then keeps its 38
    // bytes with an empty PLU set, both words zero and the 5 at byte 33.
    const uint8_t* rec = rs && number ? rs->store(tillstore::StoreKind::PLUPromo).FindRecord(number) : nullptr;
    if (rec) {
        const tillstore::PLUPromoStruct p(platform::ByteView(const_cast<uint8_t*>(rec), tillstore::PLUPromoStruct::Size));
        if (p.number() != 0) {
            m.v().copyIn(1, rec + tillstore::PLUPromoStruct::PLUSet, 32);
            m.v().setU16(34, uint16_t(p.long60()));
            m.v().setU16(36, uint16_t(p.long64()));
        }
    }
    return m;
}

// The receipt trailer in one or two messages: the first 254 bytes in 'p' 1,
// the rest in 'p' 202.
bool sendTrailer(UpdateSeries& s, const AreaStruct& a, bool monitor) {
    QByteArray t = a.receiptTrailerBytes();
    tillstore::UnescapeHexText(t);
    // The monitor prefix is added after unescaping, so its bytes skip that step but pass through
    // the token and printer conversions like the trailer's own.
    if (monitor) t = (QByteArray("~K\x1b~2\r\n", 7) + t).left(512);
    tillstore::TranslateReceiptTokens(t, 508);
    const QByteArray work = ConvertPrinterText(t, 508).left(508);
    // 300 converted bytes go as 254 and 46. A trailer of 254 or less still sends setting 202, with
    // no payload.
    const qsizetype p = std::min<qsizetype>(work.size(), 254);
    return s.Send(settingBytes(1, work.left(p))) && s.Send(settingBytes(202, work.mid(p)));
}
} // namespace

// Sends the settings as one series in a fixed order and returns false at the first failed send,
// with the rest unsent and s.Close() not reached. The version v decides which messages a till
// gets: setting 59, for one, only from 519 on. recordChanged is raised but never lowered, so the
// caller sets it to false beforehand.
bool SendAreaUpdate(UpdateThread* thread, const AreaStruct& callerArea, int tag2, uint16_t tillId, int deviceType,
                    uint16_t v, const PriceLevelSet& levels, const SRMStruct* endpoint, bool& recordChanged) {
    // Worked on as a copy because the door-opener branch overwrites fields that must not change in
    // the caller's record.
    tillstore::Record<AreaStruct> area;
    area.bytes().copyIn(0, callerArea.data(), AreaStruct::Size);
    const AreaStruct& a = area;
    UpdateSeries s(thread, tillstore::ukArea, tag2, tillId, endpoint, deviceType);
    const bool monitor = TillHasMonitorPort(thread, tillId);
    const uint8_t dt = uint8_t(deviceType);

    // At most 40 bytes of the stored field are taken and a shorter mask is filled with dashes: 12
    // characters get 28.
    QByteArray mask = a.bytes().rawText(916, 41).left(MaskWidth);
    if (!s.Send(settingBytes(19, mask.leftJustified(MaskWidth, '-')))) return false;

    if (dt == Ferrul) return s.Close();
    // These overrides must come before inputMode is read and settings 17 and 32 are built. The
    // open delay travels in the master-till field, which setting 32 sends unless the family number
    // is 256.
    if (dt == DoorOpener) {
        a.setDataInputMode(2);
        a.setMemberLookupMode(3);
        a.setMasterTill(uint16_t(GetTillOpenDelay(thread, tillId)));
    }
    if ((dt == Rovane || dt == Vedevaz) && !sendSeatPart(s, dt, a)) return false;

    auto byte = [&](uint8_t sub, uint8_t value) { return s.Send(TillSettingByte(sub, value)); };
    const uint8_t inputMode = a.dataInputMode();
    if (v >= 585 && !byte(96, a.tipMode() == 2 && dt != Vedevaz ? 1 : 0)) return false;
    if (!s.Send(cardPLUs(v, a.tipMode(), dt))) return false;
    // Only a till whose level reads -1 gets the area's default. The message carries the mapped
    // level, while SetTillLastPriceLevel is given the unmapped one; its true answer raises
    // recordChanged.
    if (GetTillPriceLevel(thread, tillId) == -1) {
        UpdateMessage l(PriceLevelMessage);
        l.v().setU8(1, MapPriceLevelToTill(int8_t(a.defaultPriceLevel()), levels));
        l.setLength(2);
        if (!s.Send(l)) return false;
        if (SetTillLastPriceLevel(thread, tillId, a.defaultPriceLevel())) recordChanged = true;
    }
    if (!byte(91, uint8_t(a.number())) || !byte(18, inputMode)) return false;
    if (!byte(28, a.compulsoryLevel() ? 2 : (GetSystemOption139(thread) ? 1 : 0))) return false;
    const uint8_t memberData =
        a.useGlobalMemberSettings() ? tillstore::SystemSettings().memberData() : a.memberData();
    if (!byte(45, memberData)) return false;
    if (v >= 452 && !s.Send(TillSettingWord(32, a.familyNumber() == 256 ? 2 : a.masterTill()))) return false;
    if (v >= 586 && !s.Send(promotion(a.pluPromoNumber()))) return false;
    if (v >= 500) {
        // A monitor port forces bit 0 on whatever the area says, so a 0 goes out as 1; the other
        // bits stay.
        if (!byte(70, uint8_t(a.groupHeaders() | (monitor ? 1 : 0)))) return false;
        if (!s.Send(settingBytes(39, escapeSequence(a.instructionEscapeBytes())))) return false;
        if (!byte(64, a.sleepMode() ? 0 : 1)) return false;
        if (!s.Send(settingBytes(40, escapeSequence(a.normalEscapeBytes())))) return false;
    }
    // Setting 31 is 1 for input modes 0 and 4 and 2 for the rest, the door opener's mode 2
    // included.
    if (!byte(18, inputMode) || !byte(31, inputMode == 0 || inputMode == 4 ? 1 : 2) || !byte(15, a.clerkMode()))
        return false;
    UpdateMessage idle(TillSetting, 3);
    idle.v().setU8(2, uint8_t(a.idleDelay()));
    idle.v().setU8(3, uint8_t(a.scrollRate()));
    idle.v().setU8(4, a.scrollMode());
    idle.setLength(6);  // the sixth byte carries nothing: zero
    if (!s.Send(idle) || !byte(5, a.displayMode())) return false;

    // Tokens are translated before the hex escapes here, but after them in the header and trailer,
    // so swapping the calls would change which text can count as a token.
    QByteArray idleText = a.idleTextBytes();
    tillstore::TranslateReceiptTokens(idleText, 255);
    tillstore::UnescapeHexText(idleText);
    if (!s.Send(settingBytes(2, FormatIdleText(idleText)))) return false;
    if (!byte(12, uint8_t(a.printPLUNumbers() | (monitor ? 1 : 0)))) return false;

    QByteArray header = a.receiptHeaderBytes();
    tillstore::UnescapeHexText(header);
    tillstore::TranslateReceiptTokens(header, 255);
    UpdateMessage h = settingBytes(0, ConvertPrinterText(header, 254));
    // A header that fills the message ends in a NUL.
    h.v().setU8(255, 0);
    if (!s.Send(h) || !sendTrailer(s, a, monitor)) return false;

    if (!byte(26, a.runningSubtotal()) || !byte(17, a.memberLookupMode())) return false;
    if (v >= 519) {
        UpdateMessage cash(TillSetting, 59);
        cash.v().setI32(2, a.cashWarning());
        cash.setLength(6);
        if (!s.Send(cash)) return false;
    }
    if (v >= 500 && !byte(61, a.itemOverride() ? 1 : 0)) return false;
    // Option 192 at 0 turns the check off: settings 97, 107 and 105 go out as 0, 255 and 0. With
    // the option set and area mode 0 the limit is still 255; otherwise the area's sale limit is
    // sent.
    const int32_t ageCheck = GetSystemOption192(thread);
    const uint8_t ageMode = a.ageVerificationMode();
    if (!byte(97, ageCheck == 0 ? 0 : ageMode) || !byte(107, ageCheck == 0 || ageMode == 0 ? 255 : a.ageSaleLimit()) ||
        !byte(105, uint8_t(ageCheck)))
        return false;
    return s.Close();
}

bool SendTillAreaUpdate(const TillStruct& till, const PriceLevelSet& levels, const SRMStruct* endpoint,
                        bool& recordChanged) {
    tillstore::Record<AreaStruct> area;
    // A till without an area record is still updated, from a cleared one.
    if (!GetTillAreaRecord(till, area)) area.Clear();
    // The till's copy is adjusted below even when a later send fails, since the level was already
    // stored by then.
    const bool ok = SendAreaUpdate(nullptr, area, 0, till.tillId(), till.deviceType(), till.codeVersion(), levels,
                                   endpoint, recordChanged);
    // The step's copy of the record follows the stored one.
    if (recordChanged) till.setLastPriceLevel(area.defaultPriceLevel());
    return ok;
}

} // namespace updates
