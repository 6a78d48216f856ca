#pragma once
// TfrmDialog, the form every setup and tool dialog of the server derives
// from: the bottom bar with OK (the default button), Cancel and a disabled
// Apply; the window's position and state kept per user in the settings
// store; the captions of its controls put through TranslateText; OK (and an
// enabled Apply) switched off when the logged-on clerk may only read the
// dialog's access area; F1 opening the help index; and, when the form goes,
// the data objects hung on its list items freed; its text entries refuse
// what the record files cannot store (below).
//
// Qt has no "loaded" notification: a descendant builds its controls in its
// constructor (into body()) and then calls Loaded() once, last.
//
// A page of a tab control may be left unbuilt until it is needed
// (AddDemandPage, with the DemandPage and OnDemand pointers of ondemand.h):
// a form of many pages then builds, lays out and paints only the one it
// opens on.
//
// Main thread only.

#include <functional>
#include <optional>
#include <vector>
#include <QDialog>
#include <QString>

#include "components/captions.h"

class QFrame;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace components {

class DemandPage;

// The record files store text in Windows-1252. A character outside it typed,
// composed or pasted into a text entry of a setup dialog would be stored as
// "?" without a word, so the entry refuses it where it is typed and a hint
// at the entry names what was refused. One filter on the application covers
// every text entry of every setup dialog, the grids' cell editors and the
// pages built on demand among them; the first dialog installs it.

// The distinct characters of `text` that Windows-1252 cannot hold, in the
// order they first appear; empty when all of it can be stored.
QString UnstorableCharacters(const QString& text);

// The hint shown at an entry that refused `characters`.
QString UnstorableHint(const QString& characters);

// Installs the application's filter once; later calls do nothing.
void GuardCodePageEntries();

class TfrmDialog : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDialog(QWidget* owner = nullptr);
    // Saves the window state, then frees the items' data objects.
    ~TfrmDialog() override;

    // The form's tag: names its access area (0: none, caption untranslated).
    int Tag = 0;
    // Leave the pages of tab controls out of the caption walk.
    bool LoadLanguageToPageControl = false;

    // The settings restored, the captions translated, the access applied.
    void Loaded();

    // Where descendants put their controls (above the bottom bar).
    QWidget* body() const { return body_; }

    QWidget* pnlBottom = nullptr;
    QWidget* Panel2 = nullptr;
    QWidget* Panel3 = nullptr;
    QFrame* bvlSeperator = nullptr;
    QPushButton* cmbOK = nullptr;
    QPushButton* cmbCancel = nullptr;
    QPushButton* cmbApply = nullptr;

    // The settings key the window state lives under: the forms key and the
    // form's object name.
    QString FormStateKey() const;

    // The page `tab` of `tabs` is built by `build` when first needed: when
    // its tab is made current (before the handlers the form connects to the
    // tab control after this call run), when the form is shown with it
    // current, or when code asks for it (page.ensure(), or any OnDemand
    // pointer of the page). A page built after Loaded() has its captions
    // translated as Loaded() translates the form's, and its controls shown
    // as those of a page built with the form would be.
    void AddDemandPage(DemandPage& page, QTabWidget* tabs, QWidget* tab, std::function<void()> build);
    // Builds every registered page not built yet.
    void BuildAllPages();

protected:
    void keyReleaseEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    struct DemandEntry {
        DemandPage* page;
        QTabWidget* tabs;
        QWidget* tab;
    };
    void restoreFormState();
    void saveFormState();
    void ensureCurrentPages(QTabWidget* tabs);
    void finishDemandPage(QWidget* tab);
    QWidget* body_ = nullptr;
    bool loaded_ = false;
    std::vector<DemandEntry> demandPages_;
};

// The user settings key of the forms' window states.
inline constexpr const char* FormsKey = "Software\\Kelvo POS\\Corvix\\Forms";

// Translates the captions of a control's children: labels, group boxes,
// check boxes, radio buttons and push buttons, and the pages of tab
// controls (whose children are walked too) unless page controls are left
// out. Other controls keep their texts. Each caption translated is
// remembered with its English text: a caption the walk (or SetCaption) has
// already translated is left as it is when the walk meets it again.
void TranslateControlCaptions(QWidget* control, bool includePageControls);

// Frees the data object (TAttachedData) of every item of every list
// widget, combo box and tree widget under the component, clearing each
// item's reference, so that each object is freed exactly once.
void FreeListItemObjects(QObject* component);

// The access area a form tag names (keypads 59 -> 2, tills 62 -> 3,
// locations 96 -> 4, products 519 -> 5, clerks 211 -> 6, members 216 -> 7,
// system 140 -> 9, till manager 579 -> 12); none for any other tag.
std::optional<int> AccessAreaOfFormTag(int tag);

// The logged-on clerk's access level for an access area (0 full, 1 hide,
// 2 read-only; the area mapped as the mode needs); none while nobody is
// logged on. The program installs the logon's own; without one nobody is.
using LogonAccessLookup = std::function<std::optional<uint8_t>(int area)>;
void SetLogonAccessLookup(LogonAccessLookup lookup);

// True when a clerk is logged on whose access to the tag's area is
// read-only (level 2).
bool FormTagIsReadOnly(int tag);

} // namespace components
