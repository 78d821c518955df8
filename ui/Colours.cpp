/*
 * Maps a change's edge and an inversion's outcome to the shared text colours; whatever is not
 * singled out becomes lime.
 */
#include "ui/Colours.h"

namespace orvanel {

QColor edgeColour(Edge edge)
{
    return edge == Edge::On ? kRed : kLime;
}

QColor inversionColour(InversionOutcome outcome)
{
    switch (outcome) {
    case InversionOutcome::Unchanged:
        return kYellow;
    case InversionOutcome::NowOn:
        return kRed;
    case InversionOutcome::NowOff:
        break;
    }
    return kLime;
}

} // namespace orvanel
