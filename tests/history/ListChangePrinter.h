#pragma once

#include "history/ListRevision.h"

#include <ostream>

namespace orvanel {

// A list's change in GoogleTest's messages: "端子変更 501 -1 X1-4 -> X1-5".
inline void PrintTo(const ListChange &change, std::ostream *out)
{
    *out << changeKindText(change.kind).toStdString() << ' ' << change.relay << ' ' << change.from << ' '
         << change.before.toStdString() << " -> " << change.after.toStdString();
}

} // namespace orvanel
