#pragma once
// The location module's back-office tests: the business-object fixture on
// SQLite and PostgreSQL with the module's tables, the venue kinds (system
// options, tab availability), a prompter that records boxes and answers
// questions as told, and helpers that seed locations, location types and
// their links.

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "framework/common/prompter.h"
#include "modules/location/locationdata.h"
#include "tests/framework/bo/bofixture.h"

namespace loctest {

class RecordingPrompter : public framework::Prompter {
public:
    void show(framework::BoxKind, const QString& text, int) override { shown << text; }
    bool confirm(const QString& text, framework::ConfirmButtons) override {
        asked << text;
        return answer;
    }
    QStringList shown, asked;
    bool answer = true;
};

class LocationTest : public botest::BoTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A location row; returns its ID.
    qint32 location(qint32 logicalID, const QString& description, qint32 copiedLogicalID = 0, bool deleted = false,
                    double lastSale = 0);
    qint32 locationType(qint32 logicalID, const QString& description, qint32 fromLocation = 0);
    // A link of the location to the type and the type's member row.
    void link(qint32 locationID, qint32 typeID, bool defaultAdded);
    qint64 count(const QString& sql) { return Raw(sql).toLongLong(); }
    QString text(const QString& sql) { return Raw(sql).toString(); }
    // The error handler's boxes.
    QStringList& errors() { return handler().boxes; }

    RecordingPrompter prompter;
    std::unique_ptr<framework::ScopedPrompter> scoped;
};

// Runs `step` once the event loop is back (a modal dialog is up by then).
template <class F>
void Later(F step, int ms = 0) {
    QTimer::singleShot(ms, qApp, step);
}

} // namespace loctest
