#pragma once
// Keypads (tblKeypad) and their keys (tblKeypadKey): the key layouts the
// tills show. A keypad saved with TillUpdatePending queues a keypad update
// for every till whose keypad it is. The data-access library's row kind of
// tblKeypad (tillkinds.h) reads the same table; its columns are kept.
//
// Key passwords keep their stored form (the tills need it) and never reach
// a log or a list text.
//
// A key holds its key type and its picture by their IDs and makes each at
// first use (ownedonuse.h): the type, at Get(), from the key types'
// reference; a loaded key whose row names a picture holds that picture as
// the load read it.

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"
#include "objects/venue/keymatrix.h"
#include "objects/venue/keypadparts.h"
#include "objects/venue/ownedonuse.h"
#include "objects/venue/terminaltype.h"

namespace objects::venue {

inline const QString kKeypadTable = QStringLiteral("tblKeypad");
inline const QString kKeypadKeyTable = QStringLiteral("tblKeypadKey");

enum TTermColourType {
    tcWAQUA, tcWBLACK, tcWBLUE, tcWDKGRAY, tcWFUCHSIA, tcWGRAY, tcWGREEN, tcWLIME, tcWLTGRAY,
    tcWMAROON, tcWNAVY, tcWOLIVE, tcWPURPLE, tcWRED, tcWSILVER, tcWTEAL, tcWWHITE, tcWYELLOW
};

// Key types the look-ups know.
inline constexpr qint32 kMediaKeyType = 4;
inline constexpr qint32 kMediaKeyType2 = 25;

class TKeypad;
class TKeypadKey;

class TKeypadKeyDB : public framework::bo::TKindDB<TKeypadKey> {
public:
    using TKindDB::TKindDB;
    // Refuses a discount amount that is not a number.
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void LoadObject(framework::db::TBASEQuery& query) override;
    // Reads the key types and the pictures once before the keys.
    void GetSelectSQL(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    // The picture the key's row names, as the list's load read it.
    static void ReadGraphic(TKeypadKey& key, const framework::db::TFieldValue& field);

protected:
    // The list's keypad and pictures.
    void ListRowAdded(TKeypadKey& key) override;

private:
    std::shared_ptr<TmgrKeypadGraphic> graphics_;
};

class TKeypadKey : public framework::bo::TKindObject<TKeypadKey, TKeypadKeyDB> {
public:
    static const framework::bo::TKindDecl<TKeypadKey>& Kind();
    TKeypadKey();
    TKeypad* Keypad = nullptr; // not owned
    qint32 LogicalID = 0;
    QString Code; // in memory only
    QString Description;
    QString TillDescription;
    TOwnedOnUse<TKeyType> KeyType;
    double DiscountAmount = 0;
    qint32 Spare = 0;
    qint32 Data = 0;
    bool HasPassword = false;
    QString PasswordText;
    qint32 FontSize = 0;
    bool FontBold = false;
    TTermColourType FontColour = tcWAQUA; // tcWBLACK after Clear
    qint32 Security = 0;
    TOwnedOnUse<TKeypadGraphic> KeypadGraphic;
    qint32 KeySize = 0;

    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;

    QString GetLogicalIDAsString() const { return QString::number(LogicalID); }
    void SetLogicalIDAsString(const QString& text);
    bool LogicalIDExistsInIDList(const QString& list) const;
    int GetFontColourAsInteger() const { return int(FontColour); }
    // An ordinal outside 0 to 17 gives tcWBLACK.
    void SetFontColourAsInteger(int value);
    void GetKeyPosition(int& row, int& column, int& level, int terminalTypeID) const {
        KeyPosition(LogicalID, terminalTypeID, row, column, level);
    }

protected:
    void AssignRest(const TKeypadKey& source) override { Code = source.Code; }
    void ClearRest() override;
};

class TfltKeypadKey : public framework::bo::TObjectFilter {
public:
    QString LogicalIDList;
    void Clear() { LogicalIDList.clear(); }
};

class TmgrKeypadKey : public framework::bo::TKindManager<TKeypadKey, TKeypadKeyDB> {
public:
    TmgrKeypadKey();
    TfltKeypadKey Filter;
    TKeypad* Keypad = nullptr; // not owned
    TKeypadKey* ObjectByLogicalID(qint32 logicalID);
    TKeypadKey* ObjectByCode(const QString& code);

protected:
    bool Matches(const TKeypadKey& k) const override;
};

class TKeypadDB : public framework::bo::TKindDB<TKeypad> {
public:
    using TKindDB::TKindDB;
    // By number when MatchByKey is on and the keypad has one.
    void GetWhereSQL(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TKeypad : public framework::bo::TKindObject<TKeypad, TKeypadDB> {
public:
    static const framework::bo::TKindDecl<TKeypad>& Kind();
    TKeypad();
    ~TKeypad() override;
    qint32 LogicalID = 0;
    QString Description;
    TTerminalType TerminalType;
    TKeypadKey FastClerkKey;
    bool Sticky = false;
    bool KeypadEntry = false;
    bool Voids = false;
    bool CS = false;
    bool TillUpdatePending = false; // in memory only
    qint32 DefaultFinaliser = 0;
    std::unique_ptr<TmgrKeypadKey> Keys;

    // The row and its keys, then the till update when one is pending; the
    // pending mark is cleared in every case.
    void Save() override;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;
    void CreateSubjects() override;
    void DestroySubjects() override;
    void LoadSubjects() override;
    void AssignSubjects(const framework::bo::TBASEObject* source) override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;

    QString GetLogicalIDAsString() const { return QString::number(LogicalID); }
    void SetLogicalIDAsString(const QString& text);
    bool LogicalIDExistsInIDList(const QString& list) const;
    // The lowest number from 1 to 65535 no keypad uses; false, the number
    // unchanged, when the query fails.
    bool GenerateLogicalID();
    TTerminalType& GetTerminalType();
    void SetTerminalType(const TTerminalType& type) { TerminalType.Assign(&type); }
    // Fills the fast-clerk key from Keys by its number (new or changed key
    // only); false when no key has it, the key left as it was.
    bool SetFastClerkKey();
    // Every current key removed, a new copy of each source key appended.
    void ReconcileNewKeys(const TmgrKeypadKey& source);
    // Queues the keypad update for the keypad's tills when it is pending.
    void Save_TillUpdate();

protected:
    void AssignRest(const TKeypad& source) override { TillUpdatePending = source.TillUpdatePending; }
    void ClearRest() override { TillUpdatePending = false; }
};

class TfltKeypad : public framework::bo::TObjectFilter {
public:
    QString TermTypeIDList;
    QString LogicalIDList;
    // A part of the description, letter case ignored; % and _ are plain
    // characters.
    QString Description;
    void Clear() {
        TermTypeIDList.clear();
        LogicalIDList.clear();
        Description.clear();
    }
};

class TmgrKeypad : public framework::bo::TKindManager<TKeypad, TKeypadDB> {
public:
    TmgrKeypad();
    TfltKeypad Filter;
    TKeypad* ObjectByLogicalID(qint32 logicalID);
    // Description equal ignoring case, outer blanks and runs of blanks.
    TKeypad* ObjectByCode(const QString& code);

protected:
    bool Matches(const TKeypad& k) const override;
};

extern TmgrKeypad* KeypadRef;

bool KeypadNameExists(qint32 id, const QString& name);
bool KeypadLogicalIDExists(qint32 id, qint32 logicalID);
// The number of the media key for that media on the till's keypad; 0 when
// there is none.
qint32 KeypadKeyLogicalIDFromTillMedia(qint32 tillLogicalID, qint32 media);
// The media a key of the till's keypad stands for (65533 for type 35, 65535
// for type 40); 0 when none.
qint32 TillMediaLogicalIDFromKeypadKey(qint32 tillLogicalID, qint32 keyLogicalID);

void InstallKeypadKinds();
void RemoveKeypadKinds();

} // namespace objects::venue
