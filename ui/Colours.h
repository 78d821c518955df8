#pragma once

#include "monitor/Inversion.h"
#include "monitor/MonitorCycle.h"

#include <QColor>

namespace orvanel {

// Every colour the windows use, in one place.
inline const QColor kLime { 0, 255, 0 };
inline const QColor kRed { 255, 0, 0 };
inline const QColor kYellow { 255, 255, 0 };
inline const QColor kOrange { 255, 165, 0 };
inline const QColor kSilver { 192, 192, 192 };
inline const QColor kGrey { 128, 128, 128 };
inline const QColor kHeartbeatGreen { 0, 128, 0 };
inline const QColor kBlack { 0, 0, 0 };
inline const QColor kWhite { 255, 255, 255 };
inline const QColor kBlue { 0, 0, 255 };

// The last change's digits and its ON/OFF: red for ON, lime for OFF.
QColor edgeColour(Edge edge);

// The selected relay's digits after an inversion: red now ON, lime now OFF, yellow when
// the PLC program holds the relay.
QColor inversionColour(InversionOutcome outcome);

} // namespace orvanel
