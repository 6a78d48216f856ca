/*
 * Opens a main window on fresh settings and records the questions and warnings it raises. A test
 * that needs more callbacks takes host(), adds them, calls close() and then open() with the
 * result.
 */
#pragma once
// A main window with its controls in a fresh program folder.

#include <memory>
#include <QMainWindow>

#include "platform/settings.h"
#include "shell/fMainUi.h"
#include "tests/support/tempfolder.h"
#include "tillstore/systemsettings.h"

namespace mainuitest {

struct MainUiFixture {
    testsupport::TempProgramFolder folder;
    std::unique_ptr<QMainWindow> window;
    shell::TfrmMainUi* ui = nullptr;
    QStringList questions, warnings;
    bool answer = true;

    explicit MainUiFixture(bool sqlMode = false) {
        platform::SettingsStore::reset();
        tillstore::SystemSettings().SetDefaults();
        // Set after SetDefaults, which could overwrite it, and before open(), so the window is
        // built in this mode.
        tillstore::SystemSettings().setSqlMode(sqlMode ? 1 : 0);
        open();
    }
    shell::MainUiHost host() {
        shell::MainUiHost h;
        h.confirm = [this](const QString& text, const QString&) {
            questions << text;
            // Read when the question is asked, so a test can change it while the window is open.
            return answer;
        };
        h.warn = [this](const QString& text, const QString&) { warnings << text; };
        return h;
    }
    void open(shell::MainUiHost h) {
        window = std::make_unique<QMainWindow>();
        window->setObjectName(QStringLiteral("frmMain"));
        ui = new shell::TfrmMainUi(window.get(), std::move(h));
    }
    void open() { open(host()); }
    void close() {
        window.reset();
        // Cleared along with the window, as ui belongs to the one just closed.
        ui = nullptr;
    }
    QAction* item(const char* name) const { return ui->item(QLatin1String(name)); }
};

} // namespace mainuitest
