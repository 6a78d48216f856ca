#pragma once
// The line kinds this folder's files put in the RPL dispatch table; the
// table calls them once, before its first use. The export sections are
// registered the same way, before the first export.

class QByteArray;

namespace setup::rpl {

void RegisterCommandLineKinds();    // U F V KP DM B S Q H I O (rplcommands.cpp)
void RegisterInterfaceLineKinds();  // TR AJ RD FF (rplinterface.cpp)
void RegisterPromptLineKind();      // N (rplprompts.cpp)
void RegisterCategoryLineKinds();   // X Y J G GC (rplcategories.cpp)
void RegisterProductLineKind();     // P (rplproducts.cpp)
void RegisterClerkLineKind();       // C (rplclerks.cpp)
void RegisterMemberLineKinds();     // A M MA ML (rplmembers.cpp)
void RegisterTaxLineKinds();        // T TT TP L (rpltax.cpp)
void RegisterLocationLineKinds();   // R RP (rpllocations.cpp)
void RegisterTillLineKind();        // Z (rpltills.cpp)
void RegisterSystemLineKinds();     // DT CT MT ME ER PL LR PN LG (rplsystem.cpp)
void RegisterKeypadLineKinds();     // K KC KL D E W WC WK WM WD (rplkeypads.cpp)
void RegisterFamilyLineKinds();     // SF FI (rplfamilies.cpp)

void RegisterInterfaceExportSection();  // rplinterfaceexport.cpp
void RegisterCategoryExportSection();   // rplcategories.cpp
void RegisterProductExportSection();    // rplproducts.cpp
void RegisterClerkExportSection();      // rplclerks.cpp
void RegisterMemberExportSection();     // rplmembers.cpp
void RegisterTaxExportSection();        // rpltax.cpp
void RegisterLocationExportSection();   // rpllocations.cpp
void RegisterTillExportSection();       // rpltills.cpp
void RegisterSystemExportSection();     // rplsystem.cpp
void RegisterKeypadExportSection();     // rplkeypads.cpp

// The family and family-item lines of the Category section (rplfamilies.cpp).
void AppendRPLFamilyLines(QByteArray& out);

} // namespace setup::rpl
