#pragma once
// The till prompt line N of an RPL file (system section) and its export.
//   eN, number (0 to 92), "text" (16 characters, the export's "\xx"
//   escapes decoded): writes the entry of the till text file and flags
//   every till for the prompt update. A missing text keeps the entry; ""
//   empties it.
//   dN, number: a negative number puts back every default text (0 to 91),
//   any other number up to 65535 that entry's.

#include <QByteArray>

#include "setup/rpl/rplimport.h"

namespace setup::rpl {

RplResult ImportRPLPrompt(RplLine& line);

// The prompt lines of the export, each a CR LF followed by
// 'eN,%5hu, "text"', for every entry of the file but 85, texts escaped
// (EscapeRPLText). A handle of -1 opens the file itself (no lines when it
// cannot); an import run passes its own.
QByteArray ExportRPLPromptLines(int handle = -1);

} // namespace setup::rpl
