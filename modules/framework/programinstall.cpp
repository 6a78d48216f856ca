/*
 * Puts a function behind the framework's error list hook that fills a new box with the lines and
 * items and answers true only for mrOK.
 */
#include "modules/framework/programinstall.h"

#include "framework/common/prompter.h"
#include "framework/bo/directors.h"
#include "modules/framework/smalldialogs.h"

namespace modules::framework {

void InstallIntoProgram() {
    ::framework::ErrorListBox() = [](const QStringList& lines, const QStringList& items) {
        TddErrorListBox box;
        for (const QString& line : lines) box.SetErrorMessage(line);
        for (const QString& item : items) box.AddString(item);
        return box.Direct() == ::framework::bo::mrOK;
    };
}

} // namespace modules::framework
