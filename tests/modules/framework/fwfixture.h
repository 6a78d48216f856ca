#pragma once
// Shared pieces of the module framework tests: a prompter that records
// every box and answers questions as told, a fresh program folder (its
// user settings store included), and a business object with a name.

#include <QApplication>
#include <QStringList>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "framework/bo/bobject.h"
#include "framework/common/prompter.h"
#include "framework/db/dbservices.h"
#include "platform/settings.h"
#include "tests/support/tempfolder.h"

namespace fwtest {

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

class Named : public framework::bo::TBASEObject {
public:
    explicit Named(const QString& n) : name(n) {}
    QString DisplayString() const override { return name; }
    QString name;
};

class FrameworkTest : public ::testing::Test {
protected:
    // The boxes of the business layer (no application manager here) come
    // to the same recorder.
    FrameworkTest() : scoped(&prompter) {
        platform::SettingsStore::reset();
        auto& s = framework::db::DbServices();
        s.Show = [this](const QString& text, int) { prompter.shown << text; };
        s.ShowAndConfirm = [this](const QString& text) { return prompter.confirm(text, framework::ConfirmButtons::OkCancel); };
    }
    ~FrameworkTest() override {
        framework::db::ResetDbServices();
        platform::SettingsStore::reset();
    }
    QString user(const QString& key, const QString& name) const {
        return platform::SettingsStore::user().readString(key, name).value_or(QStringLiteral("<none>"));
    }
    testsupport::TempProgramFolder folder;
    RecordingPrompter prompter;
    framework::ScopedPrompter scoped;
};

// Runs `step` once the event loop is back (a modal dialog is up by then).
template <class F>
void Later(F step, int ms = 0) {
    QTimer::singleShot(ms, qApp, step);
}

} // namespace fwtest
