#pragma once
// TfrmFloatSite: the small tool window that holds the main window's activity
// panel while it floats. Closing it saves where the panel floated (user
// settings, "MainProperties", place name "Activity") and docks the panel,
// window and all, back into the main window's site.
//
// Main thread only.

#include <QWidget>

namespace platform {
class SettingsStore;
}

namespace components {

// Alignment codes of the main window's panels.
enum class PanelAlign { None = 0, Top = 1, Bottom = 2, Left = 3, Right = 4, Client = 5 };

inline constexpr const char* kMainPropertiesKey = "Software\\Kelvo POS\\Corvix\\MainProperties";

// What the float site needs of the main window (frmMain). The defaults act on
// a panel's floating host as the main window's own routines do; the main
// window may replace them.
class FloatSiteHost {
public:
    virtual ~FloatSiteHost() = default;
    virtual QWidget* activityPanel() = 0;  // pnlActivity
    virtual QWidget* activitySite() = 0;   // pnlActivitySite
    // Writes name + "_Floating", "_Left", "_Top", "_Width", "_Height" of the
    // control's floating host; false when a write failed.
    virtual bool SaveControlPosition(platform::SettingsStore& store, const QString& key, QWidget* control,
                                     const QString& name);
    virtual void SetPanelAlign(QWidget* panel, PanelAlign align);
    virtual bool DockPanel(QWidget* panel, QWidget* target, PanelAlign align);
};

// The process-wide main window, null until it exists and after it is gone.
FloatSiteHost* frmMain();
void setFrmMain(FloatSiteHost* host);

class TfrmFloatSite : public QWidget {
    Q_OBJECT
public:
    explicit TfrmFloatSite(QWidget* owner = nullptr);

    // The control the window holds, or null.
    QWidget* dockedControl() const;
    // A control dropped into the window sizes its client area and fills it.
    void FormDockDrop(QWidget* control);
    // An empty window closes itself when it loses the focus.
    void FormDeactivate();
    // Returns whether the window may close; with a control in it, saves the
    // activity panel's place and docks it back first.
    bool FormCloseQuery();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
};

// The form a panel floats in, or the panel itself when it does not float.
QWidget* FloatingHostOf(QWidget* panel);
// The alignment given to a panel or float site (None when never given).
PanelAlign PanelAlignment(const QWidget* widget);
void SetPanelAlignment(QWidget* widget, PanelAlign align);

} // namespace components
