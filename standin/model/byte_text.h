// Bytes as the stand-in shows them in its texts: the traces, the tool's
// messages and reports. One form everywhere, so that a byte reads alike in a
// trace and in a message about it.
#pragma once

#include <string>

namespace standin {

// Bytes as the stand-in shows them in its texts (traces, the tool's
// messages): printable ASCII as it is, the others as \n \t \0 and \xHH
// (upper-case digits, so a byte-order mark reads \xEF\xBB\xBF); with
// `quoteMarks`, " and \ get a backslash too, as in a script's "text".
std::string escapeBytes(const std::string& bytes, bool quoteMarks);

}  // namespace standin
