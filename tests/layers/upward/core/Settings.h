#pragma once

#include "core/Errors.h"
#include "ui/TForm4.h"
