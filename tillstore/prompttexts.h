#pragma once
// The 92 till prompt texts' defaults (sent to the tills as they stand) and
// the descriptions the system setup shows beside them. Prompt 85 has none.

#include <QString>

namespace tillstore {

constexpr int PromptCount = 92;

// The default text; "" for 85 and numbers outside 0 to 91.
QString DefaultPromptText(int prompt);
// The same under the name the setup code calls; the second argument is unused.
QString GetDefaultPromptText(int prompt, int unused = 0);
// True with the description written to out; false for 85 and numbers
// outside 0 to 91, out left as it was.
bool PromptDescription(int prompt, QString& out);

} // namespace tillstore
