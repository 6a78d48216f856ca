// The module frame as a host sees it: initialise and finalise, the result
// convention and its message buffer, failures that never cross the C
// boundary, bad arguments, and calls from several threads.
#include <cmath>
#include <cstring>
#include <optional>
#include <thread>

#include "tests/dataaccess/hostfixture.h"

namespace hosttest {
namespace {

class Frame : public HostTest {};

TEST_P(Frame, InitialiseTwiceAndFinaliseTwiceAnswerTheirOwnResults) {
    EXPECT_FALSE(q().Initialize());
    EXPECT_EQ(Id(), 1002);
    EXPECT_EQ(Message(), QStringLiteral("DataAccessModule : Already Initialized."));
    // The first initialisation still serves.
    q().MovementOpen(1, 1, Day(0.5));
    EXPECT_EQ(Id(), 0) << Message().toStdString();

    q().Finalize();
    EXPECT_EQ(Id(), 0);
    q().Finalize();
    EXPECT_EQ(Id(), 1092);
    // Without a module the text has no prefix, and a call needing the back
    // office fails clearly.
    EXPECT_EQ(Message(), QStringLiteral("Already Finalized."));
    q().MovementOpen(1, 1, Day(0.5));
    EXPECT_EQ(Id(), 1001);
    EXPECT_EQ(Message(), QStringLiteral("MovementOpen Failed - the data-access module is not initialized."));
    initialized_ = false;
}

// The host's last call before it lets the library go finalises the module,
// its update timer off; once finalised there is nothing more to do.
TEST_P(Frame, TheCallBeforeTheLibraryGoesFinalisesTheModule) {
    q().UpdateTimer(1);
    ASSERT_EQ(q().UpdateTimerActive(), 1);
    q().PerformBeforeDLLDestroy();
    EXPECT_EQ(Id(), 0);
    EXPECT_EQ(Message(), QStringLiteral("Finalized"));
    EXPECT_EQ(q().UpdateTimerActive(), 0);
    q().PerformBeforeDLLDestroy();
    EXPECT_EQ(Id(), 0);
    EXPECT_EQ(Message(), QStringLiteral("PerformBeforeDLLDestroy OK.")) << "nothing to finalise: done, as every call says";
    q().Finalize();
    EXPECT_EQ(Id(), 1092);
    initialized_ = false;
}

TEST_P(Frame, AFailedStartAnswers1001AndLeavesTheModuleFreeToTryAgain) {
    q().Finalize();
    initialized_ = false;
    Exec(QStringLiteral("delete from tblPROPERTIES"));
    EXPECT_FALSE(q().Initialize()) << "no database version: no connection";
    EXPECT_EQ(Id(), 1001);
    EXPECT_EQ(Message(), QStringLiteral("DataAccessModule : Initialization Failed."));
    q().MovementOpen(1, 1, Day(0.5));
    EXPECT_EQ(Id(), 1001) << "nothing is served";
    Exec(QStringLiteral("insert into tblPROPERTIES (ID, Description, Value) values (1, 'Version', '2.4.0')"));
    EXPECT_TRUE(q().Initialize()) << Message().toStdString();
    initialized_ = true;
}

TEST_P(Frame, ResultMessageIsALengthByteAndAtMost255Characters) {
    q().MovementOpen(42, 1, Day(0.5));
    EXPECT_EQ(Id(), 1005);
    EXPECT_EQ(Message(), QStringLiteral("DataAccessModule : MovementOpen Failed - Invalid Till ID (42)"));

    // A failed read quotes its statement: the message is long, the buffer
    // holds 255 of it after the length byte.
    q().MovementOpen(1, 1, Day(0.5));
    ASSERT_EQ(Id(), 0);
    Exec(QStringLiteral("drop table tblStock"));
    q().MovementAddStock(100, 1);
    EXPECT_EQ(Id(), 1010);
    char buffer[300];
    std::memset(buffer, 0x55, sizeof buffer);
    q().ResultMessage(buffer);
    const int length = uint8_t(buffer[0]);
    EXPECT_EQ(length, 255) << QString::fromLatin1(buffer + 1, length).toStdString();
    EXPECT_EQ(buffer[256], 0x55) << "nothing written past the 256 bytes";
    EXPECT_TRUE(QString::fromLatin1(buffer + 1, length).startsWith(QStringLiteral("DataAccessModule : MovementAddStock Failed - tblStock could not be read: select ID, Code")));
    q().ResultMessage(nullptr); // left alone
}

TEST_P(Frame, LostBackOfficeInsideOpenAnswers1010AndLeavesNoMovementOpen) {
    std::optional<LostServer> lost;
    if (backend() == framework::db::TBackend::PostgreSQL)
        lost.emplace(*this);
    else
        Exec(QStringLiteral("drop table tblTill"));
    q().MovementOpen(1, 1, Day(0.5));
    EXPECT_EQ(Id(), 1010) << Message().toStdString();
    q().MovementAddStock(100, 1);
    EXPECT_EQ(Id(), 1008) << Message().toStdString();
}

TEST_P(Frame, NotANumberIsRefusedBeforeAnyStatement) {
    q().MovementOpen(1, 1, Day(0.5));
    ASSERT_EQ(Id(), 0);
    for (double bad : {std::nan(""), double(INFINITY), -double(INFINITY)}) {
        q().MovementAddStock(100, bad);
        EXPECT_EQ(Id(), 1010);
        EXPECT_EQ(Message(), QStringLiteral("DataAccessModule : MovementAddStock Failed - a date or quantity is not a number."));
        q().MovementOpen(1, 1, bad);
        EXPECT_EQ(Id(), 1010);
    }
    // The open movement is untouched by the refused calls.
    q().MovementOpen(1, 1, Day(0.5));
    q().MovementAddStock(100, 1);
    EXPECT_EQ(q().MovementClose(), 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblLocationStockMovement")), 1);
}

TEST_P(Frame, EightThreadsEachReadTheirOwnResult) {
    std::vector<std::thread> threads;
    std::vector<QString> seen(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            for (int n = 0; n < 5; ++n) {
                q().MovementOpen(1000 + i, 1, Day(0.5));
                seen[size_t(i)] = QString::number(q().ResultID()) + QLatin1Char(' ') + Message();
            }
        });
    for (auto& t : threads)
        t.join();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(seen[size_t(i)],
                  QStringLiteral("1005 DataAccessModule : MovementOpen Failed - Invalid Till ID (%1)").arg(1000 + i));
}

INSTANTIATE_TEST_SUITE_P(Engines, Frame, DB_ENGINES);

} // namespace
} // namespace hosttest
