// Till reports from the running program: a till's report request and the
// minute job's minors' check print their text on the till's printer port.

#include <gtest/gtest.h>
#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "platform/bytes.h"
#include "platform/datetime.h"
#include "platform/programfolder.h"
#include "platform/settings.h"
#include "tests/program/salesite.h"
#include "tests/support/mailserver.h"
#include "tillstore/clerkclock.h"
#include "tillstore/datedfiles.h"
#include "tillstore/saleamounts.h"
#include "tillstore/workrecords.h"

using namespace programtest;

namespace {

// The one till that both prints the reports and asks for them. SetUp stores it with a printer,
// request() sends its sales and printed() keeps only messages addressed to it, so the three must
// agree on this number.
constexpr uint16_t PrinterTill = 5;
const QString TimeAttendanceKey = QStringLiteral("Software\\Kelvo POS\\Corvix\\TimeAttendance");

// The fields run from the smallest unit up: day, month, year here, and second, minute, hour in
// timeOf. Milliseconds are dropped, so a stamp can lie up to a second before the moment it was
// made from.
tillstore::DateRecord dateOf(const QDateTime& t) {
    return {uint16_t(t.date().day()), uint16_t(t.date().month()), uint16_t(t.date().year())};
}
tillstore::TimeRecord timeOf(const QDateTime& t) {
    return {uint16_t(t.time().second()), uint16_t(t.time().minute()), uint16_t(t.time().hour())};
}
// The eight bytes are zeroed first and encodeTimeStamp then writes into them through the view,
// taking the time before the date.
QByteArray stampOf(const QDateTime& t) {
    QByteArray r(8, '\0');
    sales::SaleRecord::encodeTimeStamp(platform::ByteView(r), timeOf(t), dateOf(t));
    return r;
}

// Each test first writes its files, settings and rows into the site's folder, then calls start(),
// so the program finds them when it comes up. Requests go in as sale messages, and results are
// read back from the messages the simulated interface recorded for the till.
class ProgramTillReports : public SaleSite {
protected:
    // Till 5 of area 1 has its printer on its local port 2.
    void SetUp() override {
        SaleSite::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // looked for here before more is built on the site.
        if (HasFatalFailure() || IsSkipped()) return;
        const QString previous = platform::programFolder();
        platform::setProgramFolder(home.path());
        {
            // The stores live only inside this block, so they are gone before the earlier program
            // folder is put back.
            auto stores = tillstore::RecordStores::Create();
            tillstore::Record<tillstore::TillStruct> t;
            t.setTillId(PrinterTill);
            t.setName(QStringLiteral("Front"));
            t.setDeviceTypeByte(1);
            t.setAreaNumber(1);
            t.setDate(QDate::currentDate());
            t.port(0).setInUse(1);
            t.port(0).setPort(2);
            t.port(0).setDeviceKind(1);
            stores->tills().AddRecord(t.data(), t.data(), true);
        }
        platform::setProgramFolder(previous);
    }
    void sql(const QString& statement, const QVariantList& binds = {}) {
        {
            // The query and the connection object must both be destroyed before removeDatabase,
            // which Qt requires of a connection no longer in use; the inner block sees to that.
            // The path is joined without a separator, so home.path() has to end with one.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "reports-site");
            db.setDatabaseName(home.path() + "Corvix32DB/CorvixDB.db");
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.prepare(statement)) << statement.toStdString();
            // Values are bound by position, one for each question mark in the order given.
            for (const QVariant& v : binds) q.addBindValue(v);
            ASSERT_TRUE(q.exec()) << statement.toStdString();
        }
        QSqlDatabase::removeDatabase("reports-site");
    }
    // Whole numbers pick this overload too, so an 8 is stored as the double 8.0; only text goes to
    // the string one.
    void setting(const char* name, double value) {
        platform::SettingsStore::machine().writeDouble(TimeAttendanceKey, QLatin1String(name), value);
    }
    void setting(const char* name, const QString& value) {
        platform::SettingsStore::machine().writeString(TimeAttendanceKey, QLatin1String(name), value);
    }
    // The printer texts till 5 got on that sub-code so far.
    QList<QByteArray> printed(uint8_t subCode) {
        // Confirms before reading, so polling this also moves the exchange on. A text message is
        // 'D', the sub-code, then the text, and the first two bytes are cut off. Messages of
        // exactly 34 bytes are passed over, so a piece of 32 text bytes would not show up here.
        confirm();
        QList<QByteArray> out;
        for (const auto& r : sim->records())
            if (r.kind == 9 && r.tillId == PrinterTill && r.message.size() >= 2 && r.message[0] == 'D' &&
                uint8_t(r.message[1]) == subCode && r.message.size() != 34)
                out << r.message.mid(2);
        return out;
    }
    // Joins the pieces before searching, since the ending may be split across two messages. A
    // timeout is no failure in itself: whatever has arrived is returned and the caller judges it.
    // The text covers everything since the start of the test, not just the latest report.
    QByteArray printedText(uint8_t subCode, const QByteArray& ending,
                           int timeoutMs = testsupport::WaitLimitMs) {
        QByteArray text;
        testsupport::waitFor(
            [&] {
                text = printed(subCode).join();
                return text.contains(ending);
            },
            timeoutMs);
        return text;
    }
    // A sale of till 5 with that record, posted by the sale after it.
    void request(uint16_t sale, const QDateTime& at, const QByteArray& record) {
        // Takes two sale numbers: request(40, ...) sends 40 with the record and 41 to get it
        // posted, so the next request must start at 42. The stamp inside the block gives the
        // request its age.
        sendSale(PrinterTill, saleBlock(sale, 0, {stampOf(at), saleRecord(sales::salerecord::ClerkMember, 12, 0), record}));
        ASSERT_EQ(nextReply(PrinterTill).left(1), "A");
        sendSale(PrinterTill, itemSale(uint16_t(sale + 1), 0, 1));
        ASSERT_EQ(nextReply(PrinterTill).left(1), "A");
    }
};

QByteArray rec8(uint16_t code, uint16_t sub, int32_t value) { return saleRecord(code, sub, value); }

} // namespace

TEST_F(ProgramTillReports, MediaByClerkRequestPrintsOnTheTillsPrinterPort) {
    const QDateTime now = QDateTime::currentDateTime();
    // The sale an hour ago falls between clocking on two hours ago and clocking off half an hour
    // ago, so it belongs to a finished shift.
    const QDateTime on = now.addSecs(-2 * 3600), sale = now.addSecs(-3600), off = now.addSecs(-1800);
    std::map<QString, QByteArray> crs;
    // Grouped by file name because the shift may cross midnight: run at 01:00, it starts at 23:00
    // in yesterday's file and ends at 00:30 in today's. On the same day both entries are appended
    // to one file, on before off.
    for (const QDateTime& t : {on, off})
        crs[tillstore::FormatDatedFileName(dateOf(t), QStringLiteral("crs"))] +=
            tillstore::clerkfile::Encode(0, timeOf(t), dateOf(t), 12);
    for (const auto& [name, bytes] : crs) home.write(name, bytes);
    const QString sls = tillstore::FormatDailySalesFileName(dateOf(sale));
    home.write(sls, rec8(0xFFF3, 0, 1 << 16) + stampOf(sale) + rec8(0xFFF6, 12, 0) + rec8(17, 1, 1000) +
                        rec8(0xFFF0, 1, 2000));
    start();

    // Kind 1, previous shift, day start today, for clerk 12; one 181 s off first.
    request(40, now.addSecs(-181), rec8(sales::salerecord::Event, 65497, 12));
    // Waits the full four seconds when nothing comes. The text must be empty here, or the
    // startsWith check on the next report would meet leftovers.
    EXPECT_TRUE(printedText(3, "Total", 4000).isEmpty()) << "a stale request prints nothing";
    // Takes the clock afresh, because `now` is already several seconds old after the wait above.
    request(42, QDateTime::currentDateTime(), rec8(sales::salerecord::Event, 65497, 12));
    // The title line has only shorter runs of asterisks, so this unbroken row is not found until
    // the report goes on past it.
    const QByteArray text = printedText(3, "****************************************");
    EXPECT_TRUE(text.startsWith("*********** Media by Clerk *************\r\nType:  Previous shift\r\n"
                                "      (Default day start = Today)\r\n"))
        << text.toStdString();
    // The report's LF CR after the till line reaches the printer as the
    // printer text's own CR LF.
    EXPECT_TRUE(text.contains("Requested from till: Front(5)\r\nRequested by: Sam\r\n\r\nClerk: Sam\r\n\r\nSales:\r\n   2x "))
        << text.toStdString();
    // The 1000 in the sales file comes back as 10.00, right-aligned in eleven places: an amount of
    // six characters gets five blanks before it.
    const QByteArray total = (QStringLiteral("Total                 ") +
                              tillstore::FormatCurrency(10.0).rightJustified(11, QLatin1Char(' ')) +
                              QStringLiteral("\r\n\r\n"))
                                 .toLatin1();
    EXPECT_TRUE(text.contains(total)) << text.toStdString();
    for (const QByteArray& piece : printed(3)) EXPECT_LE(piece.size(), 250);
}

TEST_F(ProgramTillReports, ClockInClockOutRequestCostsTheShiftWithOvertime) {
    const QDateTime now = QDateTime::currentDateTime();
    // Exactly eleven hours, ending a minute ago so that the shift is over when the request is
    // made.
    const QDateTime in = now.addSecs(-11 * 3600 - 60), out = now.addSecs(-60);
    // The trading day starts twelve hours ago, so the shift lies in the period.
    const QDateTime dayStart = now.addSecs(-12 * 3600);
    tillstore::Record<tillstore::TradingDateStruct> trd;
    trd.setStartHour(uint16_t(dayStart.time().hour()));
    trd.setStartMinute(uint16_t(dayStart.time().minute()));
    // An existing trading date file is overwritten under its own name, so that no second one
    // appears beside it.
    const QStringList trdFiles = QDir(home.path()).entryList({"*.trd"}, QDir::Files);
    home.write(trdFiles.isEmpty() ? QStringLiteral("Corvix.trd") : trdFiles.first(),
               QByteArray(reinterpret_cast<const char*>(trd.data()), int(tillstore::TradingDateStruct::Size)));
    // With a rate of 10 an hour, the eleven hours cost 8 x 10 = 80, then 2 x 15 = 30 up to the
    // tenth hour, then 1 x 20 = 20: the 130.00 expected below.
    setting("OT_Hours", 8);
    setting("OT_Rate", 1.5);
    setting("OT_Hours2", 10);
    setting("OT_Rate2", 2);
    sql("insert into JobCode (ID, Name) values (3, 'Bar')");
    // Type 0 is the clock-in and 1 the clock-out; both rows carry the same job and rate.
    for (const auto& [type, at] : {std::pair{0, in}, std::pair{1, out}})
        sql("insert into tblClerkClockData (ClerkID, TillID, LocationID, Type, DateTime, JobTypeID, Rate) "
            "values (12, 5, 1, ?, ?, 3, 10)",
            {type, at.toString("yyyy-MM-dd HH:mm:ss")});
    start();

    request(50, QDateTime::currentDateTime(), rec8(sales::salerecord::Event, 0xFFD4, 12));
    const QByteArray text = printedText(3, "-------------- End Report --------------\r\n");
    // The line names the end date only if it differs from the date the trading day began. Run at
    // 02:00, the day starts at 14:00 yesterday and the shift ends at 01:59 today, so the date
    // appears; run at 15:00 it does not.
    const bool sameDay = out.date() == dayStart.date();
    const QByteArray line = QString::asprintf("  %.2d:%.2d - %.2d:%.2d", in.time().hour(), in.time().minute(),
                                              out.time().hour(), out.time().minute())
                                .toLatin1() +
                            (sameDay ? QByteArray(" OT Bar\r\n") : QByteArray(" ") + QLocale::system().toString(out.date(), "ddMMM").toLatin1() + "  OT Bar\r\n");
    EXPECT_TRUE(text.startsWith("--------- Clock In/Clock Out ----------\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Location: Bar(#1)\r\nRequested by: Sam\r\n\r\nSam(#12)\r\n" + line +
                              "Total: 11.00 hrs, Cost $130.00\r\n\r\nTotal Cost: $130.00\r\n"))
        << text.toStdString();
    for (const QByteArray& piece : printed(3)) EXPECT_LE(piece.size(), 250);
}

TEST_F(ProgramTillReports, MinutelyMinorsCheckPrintsTheAlertAndTheFillerAndMailsIt) {
    testsupport::MailServer mail;
    platform::SettingsStore::machine().writeString(QStringLiteral("Software\\Kelvo POS\\Corvix\\System Settings"),
                                                   QStringLiteral("SMTP Server"),
                                                   QStringLiteral("127.0.0.1:%1").arg(mail.port));
    setting("M_Email", QStringLiteral("manager@venue.example"));
    setting("TradingName", QStringLiteral("bar@venue.example"));
    const QDateTime now = QDateTime::currentDateTime();
    setting("M_Interval", 1);
    setting("M_Age1", 16);
    setting("M_Hours1", 20);
    // As fractions of a day these are about 23:59:51 and 23:59:59, which leaves a window of some
    // eight seconds.
    setting("M_Start1", 0.9999);   // every clock-in today is before it
    setting("M_Finish1", 0.99999);
    // The clerk turns 14 today, below the age of 16 set above. Clocking on a minute ago is later
    // than clocking off two hours ago, so the clerk counts as still at work.
    sql("update Clerks set DOB = ?, ClockOnLocation = 1, LastClockOnLocation = 1, TALastClockOn = ?, "
        "TALastClockOff = ? where ID = 12",
        {QDateTime(now.date().addYears(-14), QTime(0, 0)).toString("yyyy-MM-dd HH:mm:ss"),
         platform::toDateTimeValue(now.addSecs(-60)), platform::toDateTimeValue(now.addSecs(-7200))});
    start();
    // Till 5 comes online with its first sale.
    sendSale(PrinterTill, itemSale(60, 0, 1));
    ASSERT_EQ(nextReply(PrinterTill).left(1), "A");

    // The check runs on the minute, so up to a minute may pass before the usual waiting time even
    // begins.
    const QByteArray text = printedText(3, "-------------- End Report --------------\r\n",
                                           testsupport::WaitLimitAfter(60000));
    EXPECT_TRUE(text.startsWith("----------- Automatic Minor ------------\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Requested by: Auto\r\n\r\n************* MINOR ALERT **************\r\nSam(#12)\r\n"
                              "    is clocked in outside allowed times\r\n\r\n********* CLOCKOUT IMMEDIATELY *********\r\n"))
        << text.toStdString();
    QByteArray filler;
    // Twenty times ten digits, 200 bytes. It is compared with the first message alone, not with
    // joined text, so it has to arrive in one piece.
    for (int i = 0; i < 20; ++i) filler += "1234567890";
    ASSERT_TRUE(testsupport::waitFor([&] { return !printed(7).isEmpty(); }));
    EXPECT_EQ(printed(7).first(), filler);

    // The alert goes by mail too, the report's text as its body. Each run
    // of the check mails it: the program's first minute may have run the
    // check before till 5 came online, a mail without a printout.
    ASSERT_TRUE(testsupport::waitFor([&] { return mail.count() >= 1; }));
    // The first line is the sender, from TradingName, and the second the recipient, from M_Email.
    // Mails count from 1, so later runs of the check do not disturb this one.
    EXPECT_EQ(mail.envelope(1), "bar@venue.example\nmanager@venue.example\n");
    const QByteArray message = mail.message(1);
    EXPECT_TRUE(message.contains("Subject: Minor Alert\r\n")) << message.toStdString();
    // Dated as mail is, and no empty copy header.
    EXPECT_TRUE(message.startsWith("Date: ")) << message.toStdString();
    // The leading line break ties the match to the start of a header line.
    EXPECT_FALSE(message.contains("\r\nCc:")) << message.toStdString();
    EXPECT_TRUE(message.contains("************* MINOR ALERT **************\r\nSam(#12)\r\n")) << message.toStdString();
}
