#pragma once
// The interface-file lines of an RPL file (stock section):
//   TR  trading day start: hour, minute; written to the trading-date file
//       at once. A value above 24 or 60 leaves its field as it was; 24 or
//       60 themselves are no time of day and the line is refused.
//   AJ  additional audit journal: ID 1 to 10, extension (9 characters);
//       dAJ with a negative ID removes them all.
//   RD  rounding: mode (0 none, 1 up/down, 2 down), amount in cents (0 to
//       100); raises the system update at the end of the run.
//   FF  file-name date order: 0 day first, 1 year first.

#include "setup/rpl/rplimport.h"

namespace setup::rpl {

RplResult ImportRPLTradingTimes(RplLine& line);
RplResult ImportRPLAJL(RplLine& line);
RplResult ImportRPLRounding(RplLine& line);
RplResult ImportRPLFileFormat(RplLine& line);

} // namespace setup::rpl
