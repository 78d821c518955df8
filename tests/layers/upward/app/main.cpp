#include "core/Errors.h"
#include "plc/PlcAccess.h"
#include "ui/TForm4.h"
