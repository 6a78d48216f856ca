#include "components/htmlhelp.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include "platform/activity.h"

namespace components {

namespace {
HelpViewer realViewer;
HelpViewer* viewer = &realViewer;
bool bound = false;      // the first call has bound, or failed to
bool available = false;  // the viewer was there
} // namespace

QString& HelpFileName() {
    static QString name = QStringLiteral("CorvixHelp.chm");
    return name;
}

namespace {
// The desktop's program that opens a file with the program it belongs to.
constexpr const char* kViewerProgram = "xdg-open";

void postHelpLine(const QString& text) { platform::postActivity(text, platform::MainListed); }
} // namespace

QString HelpViewer::viewerPath() { return QStandardPaths::findExecutable(QLatin1String(kViewerProgram)); }
bool HelpViewer::open(const QUrl& file) { return QDesktopServices::openUrl(file); }

HelpViewer& helpViewer() { return *viewer; }
ScopedHelpViewer::ScopedHelpViewer(HelpViewer* v) : previous_(viewer) { viewer = v; }
ScopedHelpViewer::~ScopedHelpViewer() { viewer = previous_; }

QString GetHtmlHelpPath() {
    const QString path = helpViewer().viewerPath();
    if (!path.isEmpty() && !QFileInfo::exists(path)) return {};
    return path;
}

void ResetHtmlHelpBinding() { bound = available = false; }

int CallHtmlHelp(QWidget*, const QString& file, int command, const QString&) {
    // The desktop's viewer runs on its own: the close-all at shutdown has
    // nothing to close, and is no request for help to bind (or to report a
    // missing viewer) for.
    if (command == HH_CLOSE_ALL) return 0;
    if (!bound) {
        bound = true;
        const QString path = GetHtmlHelpPath();
        available = !path.isEmpty();
        if (!available)
            postHelpLine(QStringLiteral("Help cannot be shown: the program that opens help files (") +
                         QLatin1String(kViewerProgram) + QStringLiteral(") is not installed"));
    }
    if (!available) return 0;
    switch (command) {
    case HH_DISPLAY_TOPIC:
    case HH_DISPLAY_INDEX: {
        // The viewer shows the file; a topic inside it is not addressable.
        const QString path = file.section(QStringLiteral("::"), 0, 0);
        if (path.isEmpty()) return 0;
        if (!QFileInfo(path).isFile()) {
            postHelpLine(QStringLiteral("Help cannot be shown: the help file ") + path + QStringLiteral(" is missing"));
            return 0;
        }
        return helpViewer().open(QUrl::fromLocalFile(path)) ? 1 : 0;
    }
    default: return 0;
    }
}

} // namespace components
