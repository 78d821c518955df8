#pragma once

#include "monitor/MonitorCycle.h"
#include "remote/RemotePort.h"
