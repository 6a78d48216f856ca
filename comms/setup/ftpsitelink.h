#pragma once
// What the FTP page of the communications setup needs of the main window's
// FTP client and the FTP exchange runs. The communications setup's install
// fills it with the exchange's own; while a member is empty the page says so in the
// activity window instead of acting ("FTP: Error " + the reason).
//
// FtpConnect is the one way a site is connected, by the page and by the
// minute schedule alike: false when the client is connected already.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <QString>

namespace comms::setup {

struct FtpSiteLink {
    // The client exists and is connected; the site number it serves
    // (UserData, 0 none) and its host name.
    std::function<bool()> connected;
    std::function<uint16_t()> servedSite;
    std::function<QString()> hostName;
    // Serving nobody any more and the session ended (FtpSessionEnd(0)).
    std::function<void()> endSession;
    // FtpConnect(site record of the program's FTP site store).
    std::function<bool(uint8_t* site)> connect;
    // The hand-started runs of a connected permanent site.
    std::function<void()> runUpdatesNow, runSalesNow;
};
FtpSiteLink& FtpSite();

} // namespace comms::setup
