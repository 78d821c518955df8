#include "monitor/RelayNumbers.h"
#include "plc/PlcAccess.h"
