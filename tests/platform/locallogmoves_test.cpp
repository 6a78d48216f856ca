// The local database's log moves taken off a connection (LocalLogHandOff)
// and made through another (LocalLogMover): the handed connection moves
// nothing itself, is told when a move is due at the page count it had, keeps
// a page count set meanwhile for the end of the hand-off, and a connection
// that closes under a hand-off ends it with itself.

#include <gtest/gtest.h>

#include <vector>
#include <QFileInfo>
#include "platform/locallog.h"
#include "platform/localtables.h"
#include "tests/support/tempfolder.h"

using namespace platform;

namespace {

class LocalLogHandOffTest : public ::testing::Test {
protected:
    LocalLogHandOffTest() : db(QStringLiteral("moves"), home.path()) {
        db.exec(QStringLiteral("create table t (id integer primary key, v text)"));
    }
    ~LocalLogHandOffTest() override { db.closeThreadConnection(); }
    int autoMovePages() {
        QVariantList row;
        if (!db.statement(QStringLiteral("PRAGMA wal_autocheckpoint")).firstRow(row)) return -1;
        return row.value(0).toInt();
    }
    // One commit of rows that fill about `pages` pages of the log.
    void commitPages(int pages) {
        LocalTransaction tx(db);
        for (int i = 0; i < pages; ++i)
            db.exec(QStringLiteral("insert into t (v) values (?1)"), {QString(4000, QChar('a' + i % 26))});
        tx.commit();
    }
    testsupport::TempProgramFolder home;
    LocalDatabase db;
};

} // namespace

TEST_F(LocalLogHandOffTest, TheHandedConnectionMovesNothingAndIsToldWhenAMoveIsDue) {
    SetLocalLogPages(db, 40);
    std::vector<int> due;
    {
        LocalLogHandOff off(db, [&](int frames) { due.push_back(frames); });
        ASSERT_TRUE(off.handing());
        EXPECT_EQ(autoMovePages(), 0) << "the connection's own moves are off";
        commitPages(10);
        EXPECT_TRUE(due.empty()) << "short of the page count";
        commitPages(40);
        ASSERT_EQ(due.size(), 1u);
        EXPECT_GE(due[0], 40);
        LocalLogMover mover(db.filePath());
        const LocalLogMover::Moved m = mover.move();
        EXPECT_TRUE(m.done);
        EXPECT_EQ(m.movedFrames, m.logFrames) << "nothing else holds the log";
        EXPECT_GE(m.logFrames, due[0]) << "the connection moved none of it itself";

        // A page count set during the hand-off is when it is told, and what
        // the connection has after it.
        SetLocalLogPages(db, 200);
        EXPECT_EQ(autoMovePages(), 0);
        commitPages(60);
        EXPECT_EQ(due.size(), 1u);
        LocalLogHandOff second(db, [](int) {});
        EXPECT_FALSE(second.handing()) << "one hand-off at a time";
    }
    EXPECT_EQ(autoMovePages(), 200);
}

TEST_F(LocalLogHandOffTest, AConnectionClosedUnderAHandOffEndsIt) {
    SetLocalLogPages(db, 40);
    std::vector<int> due;
    {
        LocalLogHandOff off(db, [&](int frames) { due.push_back(frames); });
        ASSERT_TRUE(off.handing());
        db.closeThreadConnection();
        // The connection opened anew moves its own log, as the engine does.
        EXPECT_EQ(autoMovePages(), 1000);
        commitPages(60);
        EXPECT_TRUE(due.empty());
        LocalLogHandOff next(db, [](int) {});
        EXPECT_TRUE(next.handing()) << "the closed connection's hand-off is over";
    }
    EXPECT_EQ(autoMovePages(), 1000);
}

TEST(LocalLogMover, AFileThatIsNoDatabaseMovesNothing) {
    testsupport::TempProgramFolder home;
    LocalLogMover mover(home.file(QStringLiteral("missing.db")));
    EXPECT_FALSE(mover.move().done);
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("missing.db")))) << "the mover makes no file";
}
