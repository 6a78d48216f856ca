#pragma once
// The launch command: how another program asks the running main program to
// open one of its dialogs. The dialog launcher library writes exactly this and
// the main window's launch commands read it; see platform/localipc.h for the
// frame and the endpoint's safety.
//
//   endpoint   the local endpoint of window class "TfrmMain" (same user only:
//              a private folder, socket mode 0600 and a peer-uid check)
//   frame      uint32 LE kind = 0x8065, uint32 LE payload length = 8
//   payload    offset 0  int32 LE  first parameter: the launch command
//              offset 4  int32 LE  second parameter: the command's data
//
// Any thread; nothing here keeps state.

#include <cstdint>
#include <QByteArray>

namespace services {

constexpr uint32_t WM_APP = 0x8000;
constexpr uint32_t WM_LAUNCH_DIALOG = WM_APP + 101;  // 0x8065

inline constexpr const char* kMainWindowClass = "TfrmMain";

namespace launchmessage {
constexpr int kCommand = 0;
constexpr int kData = 4;
constexpr int kSize = 8;
} // namespace launchmessage

QByteArray EncodeLaunchDialog(int32_t command, int32_t data);
// False when the payload is not exactly one launch command.
bool DecodeLaunchDialog(const QByteArray& payload, int32_t& command, int32_t& data);
// Writes one launch command to the running main program. False when none
// answers or the write did not complete within timeoutMs.
bool SendLaunchDialog(int32_t command, int32_t data, int timeoutMs = 2000);

} // namespace services
