#pragma once
// Small services of the application manager: the compiled help file, the
// back-office set-up program, the splash screen's steps and label fillers,
// the program's autostart entry, and two base classes kept for descendants.
//
// The set-up program is this program's own set-up step (corvix
// --setup-back-office, framework/db/setupstep.h), started and waited for:
// " connection" (1) and " loyalty" (3) are waited for without a limit (the
// operator answers it); " kill" (2) is given KillWaitMs and then stopped.
// Each runs the set-up step with the mode named in --mode=; the step writes
// the connection settings and builds the back office whatever the mode.
// The wait blocks the calling thread: it is a start-up step, run before the
// main window stands.
//
// Main thread.

#include <memory>
#include <mutex>
#include <QString>
#include <QStringList>

#include "framework/app/appmgr.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace framework {

class THelpInterface : public TOwnedService {
public:
    explicit THelpInterface(const QString& helpFile = QString()) : HelpFile(helpFile) {}
    QString HelpFile;
    void SetCompiledHelpFile(const QString& helpFile) { HelpFile = helpFile; }
    // False, with "Could not find help file." and the path shown, when missing.
    bool HelpFileExists() const;
    // The desktop's viewer addresses no context or topic inside the file:
    // both open the file (at its default topic).
    void CallContext(int context) const;
    void CallTopic(const QString& topic) const;
};

class TSQLSetupInterface {
public:
    enum Kind { Connection = 1, Kill = 2, Loyalty = 3 };
    // The program the stand-in runs: this program's executable.
    QString Program;
    int KillWaitMs = 30000;
    TSQLSetupInterface();
    // True when the program ran; "Could not find Dunvale.exe" for 3 s when
    // it could not be started. Any other kind does nothing (false).
    bool Direct(int kind) const;
    static QString Parameter(int kind);
};

// What the splash reads of the login step.
class TLoginNameSource {
public:
    virtual ~TLoginNameSource() = default;
    virtual QString LastLoginName() const = 0;
};

class TddBASESplash : public TSplashSteps {
public:
    void SetLabelVersionString(QLabel* label) const;
    void SetLabelUserName(QLabel* label) const;
    void SetLabelLogin(QLabel* label) const;
    void SetEditLogin(QLineEdit* edit) const;
    void SetLabelAppName(QLabel*) const {}
    void SetLabelDatabaseName(QLabel*) const {}
    void SetEditDatabaseName(QLineEdit*) const {}
};

// The program's entry among the programs the desktop starts at log-in: an
// XDG autostart file named after the title ("<Title>.desktop" in the
// user's autostart folder).
class TApplicationAutoRun {
public:
    TApplicationAutoRun();
    QString Title;
    QString ExeName;
    bool SetAutorun(bool on) const;
    bool GetAutorun() const;
    QString EntryFile() const;
};

class THelpDirector {
public:
    explicit THelpDirector(const QString& helpFile) : HelpFile(helpFile) {}
    virtual ~THelpDirector();
    QString HelpFile;
    QString WindowType;
    virtual void Initialize() = 0;
    bool InitializeHelpFile();
    // Commands 8 (context popup) and 13 (popup position) are handled; the
    // rest are not, and no help program is called.
    bool ApplicationOnHelp(int command, intptr_t data) const;
    void InitHelpContext(QPushButton* button, int context);
    void SetWindowType(const QString& name) { WindowType = name.isEmpty() ? QString() : QLatin1Char('>') + name; }
    void DisplayContext(int) const {}
    void DisplayIndex() const {}
    void DisplayTOC() const {}
    void DisplaySearch() const {}
    void DisplayPopupText(const QString&) const {}
    void DisplayPopupCHM(int) const {}
    void CloseAllHelp() const {}
    void CreateWindowType() const {}
private:
    bool installed_ = false;
};

class TABSTRACTThreadCache {
public:
    void* GetAbstractThread() const { return nullptr; }
private:
    std::mutex mu_;
    QStringList list_;
};

// Shows a box through the manager's error handler (the prompter without one).
void ShowFrameworkError(const QString& text, int seconds = 0);

} // namespace framework
