#pragma once
// Per-user state of the module dialogs and their context menus.
//
// Everything lives in the user settings store under one key (the module's
// "Software\Kelvo POS\Palomir\<Module>\<Dialog>\"):
//   "FormPlacement"            the form's placement: "x,y,width,height,state"
//                              (state 0 normal, 1 minimized, 2 maximized)
//   "<component>.<property>"   one chosen property of one component, as text
// TOrpheusFormStateDirector keeps the placement, TOrpheusComponentStateDirector
// the properties. Registered components are held by QPointer: one destroyed
// before Save is skipped and never touched. A key that holds nothing leaves
// the designed values; a placement that is garbage or lies off every screen
// is ignored.
//
// TPopupMenuDirector owns a context menu of one control; its items are
// QActions named by object name, found depth first. Main thread only.

#include <functional>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <vector>

class QAction;
#include <QMenu>
class QWidget;

namespace modules::framework {

inline constexpr const char* FormPlacementValue = "FormPlacement";
// "Software\Kelvo POS\Palomir\" in the user store, beside "...\Corvix\".
QString PalomirUserKey(const QString& subKey);

class TFormStateDirector {
public:
    virtual ~TFormStateDirector() = default;
    virtual void InitializeRegistry(const QString& key) = 0;
    virtual void Save() = 0;
    virtual void Load() = 0;
};

class TOrpheusFormStateDirector : public TFormStateDirector {
public:
    explicit TOrpheusFormStateDirector(QWidget* form) : form_(form) {}
    void InitializeRegistry(const QString& key) override { key_ = key; }
    void Save() override;
    void Load() override;
    QString Key() const { return key_; }

private:
    QPointer<QWidget> form_;
    QString key_;
};

class TComponentStateDirector {
public:
    virtual ~TComponentStateDirector() = default;
    virtual void InitializeRegistry(const QString& key) = 0;
    virtual void AddComponent(QObject* component, const QString& property) = 0;
    virtual void Save() = 0;
    virtual void Load() = 0;
};

class TOrpheusComponentStateDirector : public TComponentStateDirector {
public:
    explicit TOrpheusComponentStateDirector(QWidget* form) : form_(form) {}
    void InitializeRegistry(const QString& key) override { key_ = key; }
    void ClearComponents() { entries_.clear(); }
    // Duplicates are not checked.
    void AddComponent(QObject* component, const QString& property) override;
    bool ExistsComponent(QObject* component) const;
    // Drops, last to first, the entries whose component is gone.
    void StripInvalidComponents();
    void Load() override;
    void Save() override;
    // The entries, "<component>.<property>".
    QStringList StoredProperties() const;

private:
    struct Entry {
        QString name;
        QString property;
        QPointer<QObject> component;
    };
    QPointer<QWidget> form_;
    QString key_;
    std::vector<Entry> entries_;
};

class TPopupMenuDirector {
public:
    using Handler = std::function<void(QObject* sender)>;
    explicit TPopupMenuDirector(QWidget* control);
    ~TPopupMenuDirector();
    TPopupMenuDirector(const TPopupMenuDirector&) = delete;
    TPopupMenuDirector& operator=(const TPopupMenuDirector&) = delete;

    void AddComponentHook(QWidget* control);
    // A non-empty parent adds nothing. A name already in the menu is refused
    // with framework::Exception.
    void AddItem(const QString& name, const QString& caption, Handler onClick = {}, const QString& parent = {});
    QAction* CreateItem(const QString& name, const QString& caption, Handler onClick, QObject* owner);
    QAction* GetMenuItem(const QString& name) const;
    QAction* FindSubItem(QAction* item, const QString& name) const;
    bool GetItemCheck(const QString& name) const;
    void SetItemCheck(const QString& name, bool checked);
    void SetItemVisible(const QString& name, bool visible);
    void SetItemEnabled(const QString& name, bool enabled);
    void SetItemGroup(const QString& name, int group);
    void ToggleItemCheck(const QString& name) { SetItemCheck(name, !GetItemCheck(name)); }
    void Show(int x, int y);
    void Clear();
    QMenu* GetPopup() const { return popup_; }

private:
    QPointer<QMenu> popup_;
};

} // namespace modules::framework
