#pragma once
// The venue kinds on a fresh back office of either engine: their tables
// made by the set-up step, their global references fresh for each test.

#include <mutex>

#include <QStringList>

#include "framework/app/appmgr.h"
#include "framework/db/dbservices.h"
#include "tests/framework/bo/bofixture.h"

namespace venuetest {

class VenueTest : public botest::BoTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs a statement on the test's own connection (set-up rows, checks).
    void Exec(const QString& sql) { Raw(sql); }
    QString Text(const QString& sql) { return Raw(sql).toString(); }
    qint64 Number(const QString& sql) { return Raw(sql).toLongLong(); }
};

// Every line the database layer logs while it lives (statements as shown,
// secrets masked), whatever the log setting; the services are put back after.
class StatementLog {
public:
    StatementLog() : old_(framework::db::DbServices()) {
        auto& s = framework::db::DbServices();
        s.Logging = [] { return true; };
        s.Log = [this](const QString& kind, const QString& text) {
            std::lock_guard<std::mutex> g(mu_);
            lines_ << kind + QLatin1Char('|') + text;
        };
    }
    ~StatementLog() {
        auto& s = framework::db::DbServices();
        s.Log = old_.Log;
        s.Logging = old_.Logging;
    }
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;
    QStringList Lines() {
        std::lock_guard<std::mutex> g(mu_);
        return lines_;
    }
    void Clear() {
        std::lock_guard<std::mutex> g(mu_);
        lines_.clear();
    }

private:
    framework::db::TDbServices old_;
    std::mutex mu_;
    QStringList lines_;
};

// The application type for one test.
class ScopedApplicationType {
public:
    explicit ScopedApplicationType(framework::TApplicationType t) : before_(framework::AppMgr->ApplicationType) {
        framework::AppMgr->ApplicationType = t;
    }
    ~ScopedApplicationType() { framework::AppMgr->ApplicationType = before_; }

private:
    framework::TApplicationType before_;
};

// A list's companion of kind DB that names its columns backwards, in small
// letters (a loader must read each result's own column order).
template <class DB>
class TBackwardColumnsDB : public DB {
public:
    using DB::DB;
    void SetFieldStrings(framework::bo::TSQLStrings& lines) override {
        framework::bo::TSQLStrings forward;
        DB::SetFieldStrings(forward);
        for (auto it = forward.Lines.rbegin(); it != forward.Lines.rend(); ++it)
            lines.Add(it->toLower());
    }
};

} // namespace venuetest
