#pragma once
// The language editor: the language module's own window, in which an
// operator picks a language, sees every default string beside its
// translation, filters the list, edits translations, adds default strings
// and languages, and then writes the pending changes (OK) or throws them
// away (Cancel, which also deletes the languages added since the last OK or
// Cancel). Translations are written only through SetLanguageString; the
// editor writes LanguagesTable itself only to add and delete languages.
//
// The rows are held in plain lists (the full list of the loaded language,
// the visible filtered list, the pending changes); the form shows the
// visible list and records a finished cell edit as a pending change.
//
// Created once by DialogInvokeHandleClerk, prepared and shown modeless on
// every call, freed at library unload. User-interface thread only; it calls
// into the module under the module lock.

#include <QList>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace language {

class TAddStringDialog;
class TAddLanguageDialog;

class TLanguageEditorDialog : public QWidget {
    Q_OBJECT
public:
    // One row of the lists, by the lists' column order.
    struct Row {
        QString DefaultString;
        QString TranslatedString;
        int ID = 0;
        int LanguageID = 0;
        int DefaultPos = 0;
        int TranslatedPos = 0;
    };
    // One recorded change: TempLanguageID 0 is a change of the default text.
    struct Pending {
        int TempID = 0;
        QString TempString;
        int TempLanguageID = 0;
        QString TempLanguage;
    };

    TLanguageEditorDialog();
    ~TLanguageEditorDialog() override;

    void PrepareDialog();
    void FillLanguageList();
    void PopulateGrid();
    void FilterGrid();
    // Records the visible row's change when a change flag is set.
    void NodeEdited(int visibleRow);
    void SaveChanges();
    void CancelChanges();
    void AddRecord();
    void AddLanguageRecord();
    void TestGetString();
    // A default string from the add-string dialog (trimmed, not empty).
    void AddDefaultString(const QString& text);
    // A language from the add-language dialog; false with the error shown
    // when the name is too long.
    bool AddLanguage(const QString& name, bool limitLength = true);
    void NewLanguage();

    const QList<Row>& fullList() const { return all_; }
    const QList<Row>& visibleList() const { return visible_; }
    const QList<Pending>& pendingList() const { return pending_; }
    const QStringList& addedLanguages() const { return AddedLanguages; }
    int currentLanguageID() const { return CurrentLanguageID; }

    bool TranslatedChanged = false;
    bool DefaultChanged = false;

private:
    void showVisible();
    void cellChanged(QTreeWidgetItem* item, int column);
    void showError(const QString& text);
    int nextNewStringID();

    QStringList AddedLanguages;
    int CurrentLanguageID = -1;
    QList<Row> all_;      // the full list of the loaded language
    QList<Row> visible_;  // the filtered list, sorted by default string
    QList<Pending> pending_;
    bool showing_ = false;

    QTabWidget* pagLanguageEditor = nullptr;
    QComboBox* cmbGetLanguage = nullptr;
    QLineEdit* edtGetString = nullptr;
    QTreeWidget* griResults = nullptr;
    QPushButton* btnAddString = nullptr;
    QPushButton* btnAddLanguage = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QLineEdit* edtTotalRecords = nullptr;
    QLineEdit* edtTotalTime = nullptr;
    QLineEdit* edtAverageTime = nullptr;
    QStatusBar* staTiming = nullptr;
    TAddStringDialog* addString_ = nullptr;
    TAddLanguageDialog* addLanguage_ = nullptr;
};

// "Add New Default String": modeless, owned by the editor.
class TAddStringDialog : public QWidget {
    Q_OBJECT
public:
    explicit TAddStringDialog(TLanguageEditorDialog& editor);
    void OKString();
    void CancelString();

private:
    TLanguageEditorDialog& editor_;
    QLineEdit* edtString = nullptr;
};

// "Add New Language": modeless, owned by the editor.
class TAddLanguageDialog : public QWidget {
    Q_OBJECT
public:
    explicit TAddLanguageDialog(TLanguageEditorDialog& editor);
    void OKLanguage();
    void CancelLanguage();

private:
    TLanguageEditorDialog& editor_;
    QLineEdit* edtLanguage = nullptr;
};

// The module entry: creates the editor once, prepares and shows it.
void DialogInvokeHandleClerk(uintptr_t window, int32_t clerk);
// The editor when it exists (tests, the exported globals).
TLanguageEditorDialog* LanguageEditor();
// Library unload: frees the editor while the application still exists.
void FreeLanguageEditor();

} // namespace language
