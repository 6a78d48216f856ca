#pragma once
// The program's help: the help file "CorvixHelp.chm" in the program folder,
// shown by the desktop's viewer for files. The viewer is bound once, on the
// first request to show help (the close-all at shutdown binds nothing): when
// the desktop has no viewer, that first request posts a line naming the
// program looked for (xdg-open) to the activity window, and every request of
// the run answers 0 and shows nothing. A request for a help file that is not there answers 0
// and posts a line naming the file.
//
// The commands the program uses:
//   HH_DISPLAY_TOPIC (0): file = HelpFileName() + "::/main.htm" (Help menu);
//   HH_DISPLAY_INDEX (2): file = HelpFileName(), data = the keyword;
//   HH_CLOSE_ALL (18): no file (the main window going); the desktop's viewer
//   runs on its own, so there is nothing to close: it answers 0 and posts
//   nothing.
//
// Main thread only.

#include <QString>

class QUrl;
class QWidget;

namespace components {

enum HelpCommand : int { HH_DISPLAY_TOPIC = 0, HH_DISPLAY_INDEX = 2, HH_CLOSE_ALL = 18 };

// The help file's full path; "CorvixHelp.chm" until start-up puts the
// program folder in front of it.
QString& HelpFileName();

// The desktop's viewer, replaceable by a test.
class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    // The program that opens files on this desktop; empty when there is none.
    virtual QString viewerPath();
    virtual bool open(const QUrl& file);
};
HelpViewer& helpViewer();
class ScopedHelpViewer {
public:
    explicit ScopedHelpViewer(HelpViewer* viewer);
    ~ScopedHelpViewer();
    ScopedHelpViewer(const ScopedHelpViewer&) = delete;
    ScopedHelpViewer& operator=(const ScopedHelpViewer&) = delete;
private:
    HelpViewer* previous_;
};

// The viewer's path; empty when none is installed or its file is gone.
QString GetHtmlHelpPath();
// Binds on the first call; 1 when the viewer was asked to show the file,
// else 0. "file" may carry a topic after "::".
int CallHtmlHelp(QWidget* window, const QString& file, int command, const QString& data);
// Forgets the binding (tests).
void ResetHtmlHelpBinding();

} // namespace components
