#include "sales/exceptions.h"

#include <QDateTime>
#include <QProcess>
#include <vector>

#include "dispatch/families.h"
#include "dispatch/localport.h"
#include "localdb/localdata.h"
#include "localdb/programinstall.h"
#include "localdb/writers.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/translate.h"
#include "sales/pager.h"
#include "sales/plunotes.h"
#include "tillstore/activetills.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/receipttext.h"
#include "tillstore/saleamounts.h"
#include "tillstore/recordstores.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/staffrecords.h"
#include "tillstore/storeiterators.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tillrecords.h"

namespace sales {

namespace {

using tillstore::SRMStruct;
using tillstore::TillStruct;

constexpr int DisplayNameWidth = 32;
constexpr int MemberNameWidth = 16;
constexpr int PrintDeviceType = 1;   // the till type printer texts go to by default
constexpr char MemberNodeSelector = 32;
constexpr int MemberBalanceRequest = 2;

bool onlineEndpoint(uint16_t tillId, SRMStruct& ep) {
    tillstore::TActiveTills* online = tillstore::OnlineTills();
    return online && online->FindTill(tillId, ep);
}

tillstore::ListStruct* storeOf(tillstore::StoreKind kind) {
    tillstore::RecordStores* stores = tillstore::RecordStores::instance();
    return stores ? &stores->store(kind) : nullptr;
}

// The requesting till's record, or a default one named after its number.
struct RequestingTill {
    explicit RequestingTill(uint16_t tillId) {
        uint8_t* p = nullptr;
        if (tillstore::ProcessTillStore()) tillstore::FindTillRecord(p, tillId);
        if (p) {
            record = TillStruct(platform::ByteView(p, TillStruct::Size));
            return;
        }
        scratch.assign(TillStruct::Size, 0);
        record = TillStruct(platform::ByteView(scratch.data(), scratch.size()));
        record.SetDefaults();
        record.setName(QStringLiteral("%1 %2").arg(platform::TranslateText(QStringLiteral("Till"))).arg(record.tillId()));
    }
    std::vector<uint8_t> scratch;
    TillStruct record;
};

// The stored customer record of the member, or an empty view.
tillstore::CustomerStruct memberOf(uint32_t member) {
    uint8_t* c = member ? tillstore::FindMemberByID(member) : nullptr;
    return c ? tillstore::CustomerStruct(platform::ByteView(c, tillstore::CustomerStruct::Size))
             : tillstore::CustomerStruct();
}

void sendPrintText(const TTillPriorityMessage& def, const SRMStruct& ep, const QString& text) {
    dispatch::SendLocalPortText(nullptr, def.Till, ep, text, uint8_t(def.PortNumber + 1), PrintDeviceType, 1);
}

QString receiptHeader(const TillStruct& till) {
    return tillstore::ExpandReceiptHeader(uint16_t(till.areaNumber()), till.tillId());
}

void runProgram(const TTillPriorityMessage& def, uint16_t number) {
    const QString commandLine = def.StringData + QLatin1Char(' ') + QString::number(number);
    // Started as its own process, with arguments and no shell, and not waited for.
    QStringList args = QProcess::splitCommand(commandLine);
    const QString program = args.isEmpty() ? QString() : args.takeFirst();
    const bool started = !program.isEmpty() && QProcess::startDetached(program, args);
    platform::postOrdinary(
        (started ? QStringLiteral("Priority execute ") : QStringLiteral("failed priority execute ")) + commandLine);
}

void printRequest(const TTillPriorityMessage& def, const ExceptionRequest& req, const SRMStruct& ep) {
    const RequestingTill till(req.Till);
    const tillstore::CustomerStruct member = memberOf(till.record.memberSessionNumber());
    QString text;
    if (member.data())
        text = platform::TranslateText(QStringLiteral("Requested by")) + QLatin1Char(' ') + member.name() +
               QLatin1Char(' ') + platform::TranslateText(QStringLiteral("at")) + QLatin1Char(' ');
    else
        text = platform::TranslateText(QStringLiteral("Requested from")) + QLatin1Char(' ');
    text += till.record.name() + QStringLiteral("\r\n");
    text += platform::fromCp1252(req.Text.value_or(QByteArray())) + QLatin1Char(' ') + def.Message + QStringLiteral("\r\n");
    text += receiptHeader(till.record);
    sendPrintText(def, ep, text);
}

void printPluNotes(const TTillPriorityMessage& def, const ExceptionRequest& req, const SRMStruct& ep) {
    const RequestingTill till(req.Till);
    const QByteArray asGiven = req.Text.value_or(QByteArray());
    bool isNumber = false;
    const int plu = asGiven.trimmed().toInt(&isNumber);
    const uint32_t number = isNumber ? uint32_t(plu) : 0;
    QString text = def.Message + QStringLiteral("\r\n");
    tillstore::ListStruct* plus = storeOf(tillstore::StoreKind::PLU);
    uint8_t* p = plus && number <= 0xFFFF ? tillstore::FindRecordByNumber(uint16_t(number), *plus) : nullptr;
    if (p)
        text += tillstore::ProdStruct(platform::ByteView(p, tillstore::ProdStruct::Size)).description() +
                QStringLiteral(": \r\n");
    else
        text += QStringLiteral("PLU # ") + platform::fromCp1252(asGiven) + QStringLiteral(": \r\n");
    text += PluNotesText(number) + QStringLiteral("\r\n");
    text += receiptHeader(till.record);
    sendPrintText(def, ep, text);
}

void openDrawer(const TTillPriorityMessage& def) {
    SRMStruct ep;
    if (!onlineEndpoint(def.Till, ep)) return;
    uint8_t* p = nullptr;
    if (tillstore::ProcessTillStore()) tillstore::FindTillRecord(p, def.Till);
    const uint8_t type = p ? TillStruct(platform::ByteView(p, TillStruct::Size)).deviceType() : PrintDeviceType;
    dispatch::SendOpenDrawer(def.Till, type, ep);
}

void memberBalance(const ExceptionRequest& req, const SRMStruct& ep) {
    uint8_t* p = nullptr;
    if (tillstore::ProcessTillStore()) tillstore::FindTillRecord(p, req.Till);
    if (!p) return;
    const TillStruct till(platform::ByteView(p, TillStruct::Size));
    const uint32_t memberId = till.memberSessionNumber();
    if (till.tillId() == 0 || memberId == 0) return;

    // The member node of the system, unless the till's area has its own.
    const tillstore::SystemSettingsStruct& sys = tillstore::SystemSettings();
    bool nodeOn = sys.memberLink1On() != 0;
    QString program = sys.memberLink1Path();
    uint8_t option = sys.loyaltyDialogChoice();
    tillstore::ListStruct* areas = storeOf(tillstore::StoreKind::Area);
    if (uint8_t* a = areas ? tillstore::FindRecordByNumber(uint16_t(till.areaNumber()), *areas) : nullptr) {
        const tillstore::AreaStruct area(platform::ByteView(a, tillstore::AreaStruct::Size));
        if (area.number() != 0 && area.useGlobalMemberSettings() == 0) {
            nodeOn = area.memberLink1On() != 0;
            program = area.memberLink1Path();
            option = area.loyaltyLineFormat();
        }
    }
    if (nodeOn) {
        dispatch::MemberServices* m = dispatch::Members();
        if (!m || !m->StartMemberNodeRequest(MemberBalanceRequest, memberId, program, option, till, MemberNodeSelector, ep))
            platform::postJournalOnly(
                QStringLiteral("Member balance of member %1 not answered: no member node service, Till %2")
                    .arg(memberId)
                    .arg(req.Till));
        return;
    }
    const tillstore::CustomerStruct member = memberOf(memberId);
    QString line;
    if (member.data()) {
        const int64_t now = platform::clock().now().toSecsSinceEpoch();
        const int64_t signedOn = till.memberSessionStart();
        const int64_t minutes = signedOn != 0 && signedOn < now ? (now - signedOn) / 60 : 0;
        // The rate per minute of the member's time at the till.
        const double balance = member.pointsBalance() + double(minutes) * sys.timeChargeRate();
        line = QStringLiteral(" %1%2").arg(member.name().left(MemberNameWidth).leftJustified(MemberNameWidth, ' '),
                                            tillstore::FormatFixed(balance, 2).rightJustified(MemberNameWidth, ' '));
    } else {
        line = QStringLiteral(" %1%2").arg(QStringLiteral("Unknown Member").leftJustified(MemberNameWidth, ' '),
                                            QString::number(memberId).rightJustified(MemberNameWidth, ' '));
    }
    dispatch::SendLocalPortLine(nullptr, req.Till, ep, line, till.deviceType(), 1);
}

void logException(const ExceptionRequest& req) {
    localdb::LocalData* data = localdb::ProgramLocalData();
    if (!data) return;
    tillstore::TimeRecord time;
    tillstore::DateRecord date;
    if (req.Time) time = *req.Time; else tillstore::GetCurrentTimeRecord(time);
    if (req.Date) date = *req.Date; else tillstore::GetCurrentDateRecord(date);
    platform::LocalQuery q(data->Database1);
    const bool ok = localdb::Writer(q, [&] {
        localdb::InsertRow(q, QStringLiteral("Exceptions"),
                           {{QStringLiteral("Type"), int(req.Number)},
                            {QStringLiteral("LoggedTime"), QTime(time.hour, time.minute, 0)},
                            {QStringLiteral("LoggedDate"), QDate(date.year, date.month, date.day)},
                            {QStringLiteral("LoggedTill"), int(req.Till)},
                            {QStringLiteral("Handled"), false}});
        return true;
    });
    if (!ok)
        platform::postJournalOnly(QStringLiteral("Exception %1 of till %2 not logged").arg(req.Number).arg(req.Till));
}

} // namespace

bool LoadPriorityMessage(int32_t number, TTillPriorityMessage& out) {
    // The back office's definitions are not reachable from here.
    if (tillstore::SqlModeActive()) return false;
    localdb::LocalData* data = localdb::ProgramLocalData();
    if (!data) return false;
    try {
        platform::LocalQuery q(data->Database1);
        q.add(QStringLiteral("select Name, Path, Msg, Type, PagerPort, Pager, PrinterTill, PrinterPort "
                             "from ExceptionTypes where ID = :id"));
        q.bind(QStringLiteral("id"), number);
        q.Open();
        if (q.eof()) {
            q.Close();
            return false;
        }
        out = TTillPriorityMessage{};
        out.LogicalID = number;
        out.Description = q.field(0).toString();
        out.ActionKind = q.field(3).toInt();
        out.Till = uint16_t(q.field(6).toInt());
        const bool page = out.ActionKind == ActionPage;
        out.PortNumber = page ? q.field(4).toInt() : q.field(7).toInt();
        out.StringData = page ? q.field(5).toString() : q.field(1).toString();
        out.Message = q.field(2).toString();
        q.Close();
        return true;
    } catch (const std::exception&) {
        platform::postJournalOnly(
            QStringLiteral("Exception types cannot be read, exception %1 not carried out").arg(number));
        return false;
    }
}

void ProcessPriorityMessage(const ExceptionRequest& req) {
    TTillPriorityMessage def;
    if (!LoadPriorityMessage(req.Number, def)) return;

    SRMStruct ep;
    const bool online = onlineEndpoint(req.Till, ep);
    if (online)
        dispatch::SendLocalPortLine(nullptr, req.Till, ep,
                                    QLatin1Char(' ') + def.Description.leftJustified(DisplayNameWidth, ' '), 0, 1);

    switch (def.ActionKind) {
    case ActionRunProgram:
        runProgram(def, req.Number);
        break;
    case ActionPrintRequest:
        if (online) printRequest(def, req, ep);
        break;
    case ActionPage:
        PageStaff(def.PortNumber, def.StringData, def.Message, req.Location, req.Clerk);
        break;
    case ActionPrintPLUNotes:
        if (online) printPluNotes(def, req, ep);
        break;
    case ActionShowMessage:
        platform::postOrdinary(QStringLiteral("Priority Message(#%1): ").arg(req.Number) + def.Message);
        break;
    case ActionOpenDrawer:
        openDrawer(def);
        break;
    case ActionSerialText:
        SendDeviceText(def.PortNumber, def.StringData, req.Text.value_or(QByteArray()));
        break;
    case ActionMemberBalance:
        if (online) memberBalance(req, ep);
        break;
    default:
        break;
    }

    // Password protection (the settings block's byte 1872) keeps the log.
    if (tillstore::SystemSettings().clerkLogonAtServer() != 0) logException(req);
}

} // namespace sales
