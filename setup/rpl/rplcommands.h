#pragma once
// The RPL command lines: they act at once and no section gates them.
//   U   update flag on or off (the word the run puts back at its end)
//   F   force update of every till
//   V   a text to a till port (till 0: every online till)
//   KP  a key press on a till
//   DM  a till's DM buffer on or off
//   B   a record appended to the button update file
//   S   the site number
//   Q   end the program after the run (the program-folder file only)
//   H, I, O  accepted and ignored
// Each reader takes the line after its letters (RplLine) and answers as the
// dispatch table expects.

#include <QByteArray>

#include "setup/rpl/rplimport.h"

namespace setup::rpl {

RplResult SetRPLUpdateFlag(RplLine& line);
RplResult FlagForceUpdate(RplLine& line);
RplResult SendRPLPortMessage(RplLine& line);
RplResult SendKP(RplLine& line);
RplResult SetDMBuffer(RplLine& line);
RplResult SetButtonUpdate(RplLine& line);
RplResult SetSiteNumber(RplLine& line);
RplResult RequestQuit(RplLine& line);

// The till messages of the key press and DM buffer lines.
QByteArray KeyPressPayload(uint16_t key);
QByteArray DMBufferPayload(uint8_t flag);

// Writes the settings file as it will stand after the run: the run's saved
// update word in place of the 0 it holds meanwhile.
void SaveSettingsAsAfterRun(const RplRunState& run);

} // namespace setup::rpl
